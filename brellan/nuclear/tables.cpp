// The per-thread tables of nuclear and particle physics: the unstable
// particles and the radionuclides. Each is a script value built on its first
// read on a thread and kept, unchanged, until the thread ends; a read hands
// out a new reference. The bodies read a row's numbers as the decimals
// tabled.
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "brellan/nuclear/procedures.h"
#include "brellan/shared/body_ops.h"
#include "engine/base/num.h"

namespace brellan {

using ov::Value;

namespace {

struct Particle {
  std::string_view key;
  std::string_view display;
  std::string_view mass_mev;
  std::string_view lifetime_ns;
};

// PDG masses (MeV/c^2) and mean proper lifetimes (ns), as tabled.
constexpr std::array<Particle, 15> kParticles{{
    {"pi+", "pi+", "139.57039", "26.032746280292145"},
    {"K+", "K+", "493.677", "12.379386062646352"},
    {"K_S0", "K(S)0", "497.611", "0.0895429010381056"},
    {"K_L0", "K(L)0", "497.611", "51.143120198205644"},
    {"mu-", "mu-", "105.6583755", "2196.981174899978"},
    {"tau-", "tau-", "1776.93", "0.0002903449302827113"},
    {"n", "n", "939.5654219", "878318597479.1921"},
    {"Lambda", "Lambda", "1115.683", "0.26171449580552947"},
    {"Sigma+", "Sigma+", "1189.37", "0.08018174649176595"},
    {"Xi-", "Xi-", "1321.71", "0.16373431764947924"},
    {"Omega-", "Omega-", "1672.45", "0.08207131632804322"},
    {"D+", "D+", "1869.66", "0.0010332997754331345"},
    {"D0", "D0", "1864.84", "0.0004103565816402161"},
    {"B+", "B+", "5279.41", "0.0016369359784901931"},
    {"B0", "B0", "5279.72", "0.0015113937013798086"},
}};

// ICRP-107 half-lives in seconds (tabulated years of 365.2422 days), as tabled.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kNuclides{{
    {"C-14", "179874478656.0"},
    {"H-3", "388781329.30560005"},
    {"Co-60", "166346024.445504"},
    {"Cs-137", "951980944.7479681"},
    {"Sr-90", "908523901.8432001"},
    {"I-131", "692988.48"},
    {"Rn-222", "330350.4"},
    {"Ra-226", "50491081728.0"},
    {"U-238", "1.4099634572544002e+17"},
    {"U-235", "2.221607596032e+16"},
    {"Pu-239", "760837487788.8"},
    {"K-40", "3.947771452608e+16"},
    {"Am-241", "13638903451.776001"},
    {"Tc-99m", "21654.0"},
    {"F-18", "6586.2"},
    {"P-32", "1232323.2"},
    {"Po-210", "11955686.4"},
    {"Th-232", "4.43374811424e+17"},
    {"Na-22", "82107965.967552"},
    {"Ir-192", "6378652.8"},
    {"Kr-85", "339426296.91648"},
    {"Xe-133", "452995.2"},
    {"Tl-201", "262483.2"},
    {"Ga-67", "281767.68"},
    {"In-111", "242326.08"},
    {"Pb-210", "700563758.9760001"},
    {"Be-7", "4598208.0"},
    {"Ni-63", "3158848300.608"},
    {"Fe-55", "86371306.68096001"},
    {"Cl-36", "9498634750080.0"},
}};

// The double nearest a tabled decimal.
Value tabled_double(std::string_view decimal) { return Value::from_float(ov::parse_decimal(decimal).value_or(0.0)); }

Value build_particle_table() {
  std::vector<ov::DictPair> pairs;
  pairs.reserve(kParticles.size());
  for (const Particle& p : kParticles)
    pairs.emplace_back(ov::value_from_str(p.key),
                       ov::tuple_from_vec({ov::value_from_str(p.display), tabled_double(p.mass_mev),
                                           tabled_double(p.lifetime_ns)}));
  return ov::dict_from_pairs(std::move(pairs));
}

Value build_nuclide_table() {
  std::vector<ov::DictPair> pairs;
  pairs.reserve(kNuclides.size());
  for (const auto& [name, seconds] : kNuclides) pairs.emplace_back(ov::value_from_str(name), tabled_double(seconds));
  return ov::dict_from_pairs(std::move(pairs));
}

}  // namespace

ov::PyResult particle_table() {
  static thread_local const Value slot = build_particle_table();
  return slot;
}

ov::PyResult nuclide_table() {
  static thread_local const Value slot = build_nuclide_table();
  return slot;
}

std::array<Term, 2> tabled_particle(const Term& key) {
  // The Dict's subscript refuses a key the table lacks.
  static_cast<void>(item(read(&particle_table), key));
  if (!Body::halted()) {
    for (const Particle& p : kParticles)
      if (p.key == key.value().as_str()) return {decimal(p.mass_mev), decimal(p.lifetime_ns)};
  }
  return {Term::stand_in(), Term::stand_in()};
}

Term tabled_half_life(const Term& key) {
  static_cast<void>(item(read(&nuclide_table), key));
  if (!Body::halted()) {
    for (const auto& [name, decimal_seconds] : kNuclides)
      if (name == key.value().as_str()) return decimal(decimal_seconds);
  }
  return Term::stand_in();
}

}  // namespace brellan
