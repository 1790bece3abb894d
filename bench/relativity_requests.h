// The worked-example requests of the special-relativity capabilities, for the
// benchmarks that time them: RELATIVITY_WORKED(X) calls X(name, request) once
// per capability.
#pragma once

// Calls X once per row with a bare identifier, which X can paste or turn into a string, and a JSON
// request. Each request is one raw string literal, so its commas do not split the macro's
// arguments. Nothing stands between the calls, so X must bring its own semicolon or comma. Every
// row but the last needs its trailing backslash, and a // comment inside the list would swallow
// the rows after it. Many inputs give round results: 0.6 c makes the Lorentz factor 1.25.
#define RELATIVITY_WORKED(X) \
  X(lorentz_factor, R"({"key":"lorentz_factor","inputs":{"v":"179875474.79999998 m/s"}})") \
  X(time_dilation, R"({"key":"time_dilation","inputs":{"t0":"1 s","v":"179875474.79999998 m/s"}})") \
  X(length_contraction, R"({"key":"length_contraction","inputs":{"L0":"100 m","v":"179875474.79999998 m/s"}})") \
  X(rest_energy, R"({"key":"rest_energy","inputs":{"m":"9.1093837139e-31 kg"}})") \
  X(relativistic_momentum_energy, \
    R"({"key":"relativistic_momentum_energy","inputs":{"m":"9.1093837139e-31 kg","v":"179875474.79999998 m/s"}})") \
  X(relativistic_energy_from_momentum, \
    R"({"key":"relativistic_energy_from_momentum","inputs":{"m":"1 kg","p":"224844343.5 kg*m/s"}})") \
  X(relativistic_speed_from_kinetic_energy, \
    R"({"key":"relativistic_speed_from_kinetic_energy","inputs":{"m":"1 kg","K":"2.246887946842044e+16 J"}})") \
  X(relativistic_velocity_addition, \
    R"({"key":"relativistic_velocity_addition","inputs":{"u_prime":"149896229 m/s","v":"149896229 m/s"}})") \
  X(relativistic_doppler, \
    R"({"key":"relativistic_doppler","inputs":{"f":"1e14 Hz","v":"179875474.79999998 m/s","motion":"approaching"}})") \
  X(relativistic_aberration, \
    R"({"key":"relativistic_aberration","inputs":{"theta":"1.5707963267948966 rad","v":"179875474.79999998 m/s"}})") \
  X(spacetime_interval, R"({"key":"spacetime_interval","inputs":{"dt":"5 s","dx":"899377374 m"}})") \
  X(invariant_mass, \
    R"({"key":"invariant_mass","inputs":{"E1":50,"p1":"30, 0, 40","E2":50,"p2":"-30, 0, -40"}})") \
  X(fixed_target_cm_energy, R"({"key":"fixed_target_cm_energy","inputs":{"m1":1,"E1":7,"m2":1}})")
