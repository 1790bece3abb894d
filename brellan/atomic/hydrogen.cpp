// Bohr levels, hydrogen-like transitions and the Moseley K-alpha line.
#include "brellan/atomic/hydrogen.h"

#include <utility>
#include <vector>

#include "brellan/shared/checks.h"
#include "brellan/shared/constants.h"
#include "engine/script/format.h"
#include "engine/script/methods.h"

namespace brellan {

namespace {

using ov::Value;

ov::PyResult format_plain(const Value& x) { return ov::format_value(x, ""); }
ov::PyResult get_or(const Value& d, const Value& key, const Value& fallback) {
  return ov::method_call(d, "get", {key, fallback});
}

// format(x, ""): the text of a value.
template <notation::TermLike A>
auto text_of(A&& x) {
  return notation::unary<notation::Call<&format_plain>>(std::forward<A>(x));
}

Value build_series_names() {
  const char* const names[] = {"Lyman", "Balmer", "Paschen", "Brackett", "Pfund", "Humphreys"};
  std::vector<ov::DictPair> pairs;
  for (int i = 0; i < 6; ++i) pairs.emplace_back(Value::from_int(i + 1), ov::value_from_str(names[i]));
  return ov::dict_from_pairs(std::move(pairs));
}

// The name of the series that ends at n_lower, or "ending at n = {n_lower}";
// the fallback text is made before the table is read.
Term series_name(const Term& n_lower) {
  Body body;
  Term fallback = Term("ending at n = ") + text_of(n_lower);
  Term table = notation::apply([] { return SERIES_NAMES(); });
  return notation::apply([&] { return get_or(table.value(), n_lower.value(), fallback.value()); });
}

// E_photon_eV, lam, lambda_nm and f of the drop from n_upper to n_lower,
// the Rydberg constant scaled by mass_ratio.
Computed<4> transition_photon(const Term& Z, const Term& n_upper, const Term& n_lower, const Term& mass_ratio) {
  // R Z^2 (1/n_lower^2 - 1/n_upper^2) without subtracting two reciprocals.
  Term sigma = Z * Z * R_INF * mass_ratio * (n_upper - n_lower) * (n_upper + n_lower) /
               (n_upper * n_upper * n_lower * n_lower);
  Term lam = 1 / sigma;
  return {{{"E_photon_eV", Term(H_PLANCK) * C_LIGHT * sigma / EV},
           {"lam", lam},
           {"lambda_nm", lam * 1e9},
           {"f", Term(C_LIGHT) * sigma}}};
}

// The photon of the drop from n_upper to n_lower and mu / m_e of an
// electron bound to a nucleus of M_u atomic mass units.
Computed<5> reduced_mass_photon(const Term& Z, const Term& n_upper, const Term& n_lower, const Term& M_u) {
  Term M = M_u * U_KG;
  Term mu_ratio = M / (M + M_ELECTRON);
  const Computed<4> photon = transition_photon(Z, n_upper, n_lower, mu_ratio);
  const Output* o = photon.outputs;
  return {{o[0], o[1], o[2], o[3], {"mu_ratio", mu_ratio}}};
}

// The checks of a transition's charge and levels, in the order they refuse.
void require_levels(const Term& Z, const Term& n_upper, const Term& n_lower) {
  require_whole(Z, "Z");
  require_whole(n_lower, "n_lower");
  refuse_when(n_upper <= n_lower, "the upper level must lie above the lower level (n_upper > n_lower)");
}

}  // namespace

ov::PyResult SERIES_NAMES() {
  static thread_local const Value table = build_series_names();
  return table;
}

ov::PyResult bohr_energy_level_body(const Term& Z, const Term& n) {
  Body body;
  require_whole(Z, "Z");
  require_whole(n, "n");
  // -Z^2 first, so that the division by n^2 is the last step.
  Term E = -Z * Z * R_INF * H_PLANCK * C_LIGHT / (n * n);
  Term r = n * n * A0 / Z;
  return outputs({{"E_eV", E / EV},
                  {"E", E},
                  {"ionization_eV", -E / EV},
                  {"r", r},
                  {"r_nm", r * 1e9},
                  {"v", Z * ALPHA * C_LIGHT / n}});
}

ov::PyResult hydrogen_transition_body(const Term& Z, const Term& n_upper, const Term& n_lower) {
  Body body;
  require_levels(Z, n_upper, n_lower);
  const Computed<4> photon = transition_photon(Z, n_upper, n_lower, 1.0);
  Term series = series_name(n_lower);
  const Output* o = photon.outputs;
  return outputs({o[0], o[1], o[2], o[3], {"series", series}});
}

ov::PyResult hydrogen_transition_reduced_mass_body(const Term& Z, const Term& n_upper, const Term& n_lower, const Term& M_u) {
  Body body;
  refuse_when(M_u <= 0, "the nuclear mass must be positive");
  require_levels(Z, n_upper, n_lower);
  const Computed<5> photon = reduced_mass_photon(Z, n_upper, n_lower, M_u);
  Term series = series_name(n_lower);
  // The plain transition's outputs in their order, then the ratio.
  const Output* o = photon.outputs;
  return outputs({o[0], o[1], o[2], o[3], {"series", series}, o[4]});
}

ov::PyResult moseley_k_alpha_body(const Term& Z) {
  Body body;
  refuse_when(Z < 2, "Moseley's law needs Z >= 2 (one electron left in the K shell screens the nucleus)");
  // 3/4 = 1/1^2 - 1/2^2, with the charge screened to Z - 1.
  Term E = 0.75 * pow(Z - 1, 2) * R_INF * H_PLANCK * C_LIGHT;
  Term lam = Term(H_PLANCK) * C_LIGHT / E;
  return outputs({{"E_keV", E / (Term(1000.0) * EV)},
                  {"lam", lam},
                  {"lambda_nm", lam * 1e9},
                  {"lambda_pm", lam * 1e12},
                  {"f", E / H_PLANCK}});
}

}  // namespace brellan
