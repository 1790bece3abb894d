// The model's physical and mathematical constants. Each getter returns a new
// Float value from a slot of the calling thread, created on the thread's
// first read; a getter never fails.
//
// This header removes the C library's M_E macro (Euler's number) so that the
// electron-mass getter can bear its own name; <cmath> is included first so
// that a later include cannot define the macro again.
#pragma once

#include <cmath>

#include "engine/script/value.h"

#undef M_E

namespace brellan {

ov::PyResult HBAR();               // J s, H_PLANCK / (2 pi) in double precision
ov::PyResult K_B();                // J/K
ov::PyResult ZETA_3_2();           // zeta(3/2)
ov::PyResult H_PLANCK();           // J s
ov::PyResult C_LIGHT();            // m/s
ov::PyResult PI4_OVER_15();        // pi^4 / 15 in double precision
ov::PyResult SIGMA_SB();           // W m^-2 K^-4, in double precision from its formula
ov::PyResult R_INF();              // 1/m
ov::PyResult A0();                 // m
ov::PyResult EV();                 // J per eV
ov::PyResult ALPHA();              // fine-structure constant
ov::PyResult M_E();                // kg
ov::PyResult MEV();                // J per MeV: 1e6 * EV in double precision
ov::PyResult M_P();                // kg
ov::PyResult E_CHARGE();           // C
ov::PyResult R_GAS();              // J/(mol K)
ov::PyResult N_A();                // 1/mol
ov::PyResult U_KG();               // kg per atomic mass unit
ov::PyResult MU_B();               // J/T
ov::PyResult U_MEV();              // MeV per atomic mass unit
ov::PyResult ZETA_3();             // zeta(3)
ov::PyResult WIEN_X_WAVELENGTH();  // root of x = 5 (1 - e^-x)
ov::PyResult WIEN_X_FREQUENCY();   // root of x = 3 (1 - e^-x)

}  // namespace brellan
