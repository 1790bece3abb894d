// The model's physical and mathematical constants. A body writes a constant
// where its formula has it, and each use enters the formula as a new Float
// (brellan/shared/body.h). A constant has no arithmetic of its own: H_PLANCK *
// C_LIGHT does not compile, since the runtime would never see it; one of
// the two is made a Term first, Term(H_PLANCK) * C_LIGHT. Its `value` is the
// double, for a test or a step that computes in plain doubles by design.
//
// The electron mass is M_ELECTRON: the C library's M_E is Euler's number.
#pragma once

#include <numbers>

namespace brellan {

struct Constant {
  double value;
};

namespace detail {
inline constexpr double kPi{std::numbers::pi};
inline constexpr double kHPlanck{6.62607015e-34};
inline constexpr double kEV{1.602176634e-19};
}  // namespace detail

inline constexpr Constant PI{detail::kPi};                                 // pi in double precision
inline constexpr Constant HBAR{detail::kHPlanck / (2.0 * detail::kPi)};  // J s, in double precision
inline constexpr Constant K_B{1.380649e-23};                             // J/K
inline constexpr Constant ZETA_3_2{2.612375348685488};                   // zeta(3/2)
inline constexpr Constant H_PLANCK{detail::kHPlanck};                    // J s
inline constexpr Constant C_LIGHT{299792458.0};                          // m/s
inline constexpr Constant PI4_OVER_15{6.493939402266828};                // pi^4 / 15 in double precision
inline constexpr Constant SIGMA_SB{5.6703744191844314e-08};              // W m^-2 K^-4, from its formula
inline constexpr Constant R_INF{10973731.568157};                        // 1/m
inline constexpr Constant A0{5.29177210544e-11};                         // m
inline constexpr Constant EV{detail::kEV};                               // J per eV
inline constexpr Constant ALPHA{0.0072973525643};                        // fine-structure constant
inline constexpr Constant M_ELECTRON{9.1093837139e-31};                  // kg
inline constexpr Constant MEV{1e6 * detail::kEV};                        // J per MeV, in double precision
inline constexpr Constant M_P{1.67262192595e-27};                        // kg
inline constexpr Constant E_CHARGE{1.602176634e-19};                     // C
inline constexpr Constant R_GAS{8.31446261815324};                       // J/(mol K)
inline constexpr Constant N_A{6.02214076e+23};                           // 1/mol
inline constexpr Constant U_KG{1.66053906892e-27};                       // kg per atomic mass unit
inline constexpr Constant MU_B{9.2740100657e-24};                        // J/T
inline constexpr Constant U_MEV{931.49410372};                           // MeV per atomic mass unit
inline constexpr Constant ZETA_3{1.2020569031595942};                    // zeta(3)
inline constexpr Constant WIEN_X_WAVELENGTH{4.965114231744276};          // root of x = 5 (1 - e^-x)
inline constexpr Constant WIEN_X_FREQUENCY{2.8214393721220787};          // root of x = 3 (1 - e^-x)

}  // namespace brellan
