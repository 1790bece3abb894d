// The model's physical and mathematical constants. A body writes a constant
// where its formula has it, and each use enters the formula as a new number
// (brellan/shared/body.h): its double, within `error` units of 2^-53 of its
// value, on doubles; on multiprecision numbers its defining value at their
// precision (h, c, e, k_B and N_A exactly, hbar as h / 2 pi, the measured
// ones as their published decimals, pi, zeta values and the roots of Wien's
// law to every bit). A constant has no arithmetic of its own: H_PLANCK *
// C_LIGHT does not compile, since the runtime would never see it; one of
// the two is made a Term first, Term(H_PLANCK) * C_LIGHT. Its `value` is the
// double, for a test or a step that computes in plain doubles by design.
//
// The electron mass is M_ELECTRON: the C library's M_E is Euler's number.
#pragma once

#include <cstdint>
#include <numbers>

#include "engine/mp/mpfloat.h"

namespace brellan {

struct Constant {
  double value;
  // |value - defining value| <= error * 2^-53 * |defining value|.
  double error;
  // The defining value at `bits` bits, within a unit of its last place.
  ov::MpFloat (*exact)(std::uint64_t bits);
};

namespace constants {
// The defining values (brellan/shared/constants.cpp).
ov::MpFloat pi(std::uint64_t bits);
ov::MpFloat hbar(std::uint64_t bits);
ov::MpFloat k_b(std::uint64_t bits);
ov::MpFloat zeta_3_2(std::uint64_t bits);
ov::MpFloat h_planck(std::uint64_t bits);
ov::MpFloat c_light(std::uint64_t bits);
ov::MpFloat pi4_over_15(std::uint64_t bits);
ov::MpFloat sigma_sb(std::uint64_t bits);
ov::MpFloat r_inf(std::uint64_t bits);
ov::MpFloat a0(std::uint64_t bits);
ov::MpFloat ev(std::uint64_t bits);
ov::MpFloat alpha(std::uint64_t bits);
ov::MpFloat m_electron(std::uint64_t bits);
ov::MpFloat mev(std::uint64_t bits);
ov::MpFloat m_p(std::uint64_t bits);
ov::MpFloat r_gas(std::uint64_t bits);
ov::MpFloat n_a(std::uint64_t bits);
ov::MpFloat u_kg(std::uint64_t bits);
ov::MpFloat mu_b(std::uint64_t bits);
ov::MpFloat u_mev(std::uint64_t bits);
ov::MpFloat zeta_3(std::uint64_t bits);
ov::MpFloat wien_x_wavelength(std::uint64_t bits);
ov::MpFloat wien_x_frequency(std::uint64_t bits);
}  // namespace constants

namespace detail {
inline constexpr double kPi{std::numbers::pi};
inline constexpr double kHPlanck{6.62607015e-34};
inline constexpr double kEV{1.602176634e-19};
}  // namespace detail

// The errors are those of the doubles below, each checked against its
// defining value by a test (tests/brellan/constants_checks_test.cpp).
inline constexpr Constant PI{detail::kPi, 1, &constants::pi};
inline constexpr Constant HBAR{detail::kHPlanck / (2.0 * detail::kPi), 3, &constants::hbar};  // J s
inline constexpr Constant K_B{1.380649e-23, 1, &constants::k_b};                              // J/K
inline constexpr Constant ZETA_3_2{2.612375348685488, 1, &constants::zeta_3_2};               // zeta(3/2)
inline constexpr Constant H_PLANCK{detail::kHPlanck, 1, &constants::h_planck};                // J s
inline constexpr Constant C_LIGHT{299792458.0, 0, &constants::c_light};                        // m/s
inline constexpr Constant PI4_OVER_15{6.493939402266828, 1, &constants::pi4_over_15};         // pi^4 / 15
inline constexpr Constant SIGMA_SB{5.6703744191844314e-08, 2, &constants::sigma_sb};          // W m^-2 K^-4
inline constexpr Constant R_INF{10973731.568157, 1, &constants::r_inf};                       // 1/m
inline constexpr Constant A0{5.29177210544e-11, 1, &constants::a0};                           // m
inline constexpr Constant EV{detail::kEV, 1, &constants::ev};                                 // J per eV
inline constexpr Constant ALPHA{0.0072973525643, 1, &constants::alpha};                       // fine-structure constant
inline constexpr Constant M_ELECTRON{9.1093837139e-31, 1, &constants::m_electron};            // kg
inline constexpr Constant MEV{1e6 * detail::kEV, 2, &constants::mev};                         // J per MeV
inline constexpr Constant M_P{1.67262192595e-27, 1, &constants::m_p};                         // kg
inline constexpr Constant E_CHARGE{1.602176634e-19, 1, &constants::ev};                       // C
inline constexpr Constant R_GAS{8.31446261815324, 1, &constants::r_gas};                      // J/(mol K)
inline constexpr Constant N_A{6.02214076e+23, 1, &constants::n_a};                            // 1/mol
inline constexpr Constant U_KG{1.66053906892e-27, 1, &constants::u_kg};                       // kg per atomic mass unit
inline constexpr Constant MU_B{9.2740100657e-24, 1, &constants::mu_b};                        // J/T
inline constexpr Constant U_MEV{931.49410372, 1, &constants::u_mev};                          // MeV per atomic mass unit
inline constexpr Constant ZETA_3{1.2020569031595942, 1, &constants::zeta_3};                  // zeta(3)
inline constexpr Constant WIEN_X_WAVELENGTH{4.965114231744276, 1, &constants::wien_x_wavelength};  // x = 5 (1 - e^-x)
inline constexpr Constant WIEN_X_FREQUENCY{2.8214393721220787, 1, &constants::wien_x_frequency};   // x = 3 (1 - e^-x)

}  // namespace brellan
