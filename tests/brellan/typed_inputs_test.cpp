// Inputs read as typed at the edges of their reading: a temperature in
// degrees Celsius at and just above absolute zero, a quotient with a zero
// divisor in a field whose label names a unit, an angle of more turns than
// the doubles hold. Each gets the answer, or the reason, of the exact value
// typed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/figures/explain.h"
#include "tests/brellan/documents.h"
#include "tests/brellan/solve_cases.h"

namespace {

using brellan::testing_cases::ask;
using brellan::testing_cases::message;
using brellan::testing_cases::outcome;

// The first entry of an answer's SI list, as JSON text.
std::string first_si(const ov::Json& answer) {
  const ov::Json* si = answer.find("si");
  return si && !si->items().empty() ? si->items()[0].dump() : "<none>";
}

std::string values_of(const ov::Json& answer) {
  const ov::Json* values = answer.find("values");
  return values ? values->dump() : "<none>";
}

// -273.15 degC is exactly 0 K: the body's own reason, not a number beyond
// the program's range. 34 nines after -273.14 are 1e-36 K, answered as that
// temperature typed in kelvin is.
TEST(TypedInputs, DegreesCelsiusAtAndJustAboveAbsoluteZero) {
  const struct {
    const char* key;
    const char* rest;  // the other inputs
    const char* refusal;
  } rows[] = {
      {"thermal_de_broglie_wavelength", R"("m":"9.1093837139e-31 kg")",
       "Thermal de Broglie wavelength: the mass and the temperature must be positive."},
      {"fermi_dirac_occupation", R"("E":"5 eV","mu":"5 eV")",
       "Fermi-Dirac occupation of a state: the temperature must be positive."},
  };
  const std::string near_zero = "-273.14" + std::string(34, '9') + " degC";
  for (const auto& r : rows) {
    const std::string rest = std::string(",") + r.rest + "}";
    const ov::Json zero = ask(r.key, R"({"T":"-273.15 degC")" + rest);
    EXPECT_EQ(message(zero), r.refusal) << r.key;
    EXPECT_EQ(first_si(zero), R"(["T",0.0])") << r.key;
    const ov::Json near = ask(r.key, R"({"T":")" + near_zero + "\"" + rest);
    const ov::Json kelvin = ask(r.key, R"({"T":"1e-36 K")" + rest);
    EXPECT_EQ(outcome(near), outcome(kelvin)) << r.key << ": " << message(near);
    EXPECT_EQ(values_of(near), values_of(kelvin)) << r.key;
    EXPECT_EQ(first_si(near), R"(["T",1e-36])") << r.key;
  }
}

// The thermal de Broglie explanation echoes a temperature typed a millionth
// of a kelvin above absolute zero as typed, not as the -273.15 degC of
// absolute zero that 6 digits would show; its answer's values are as shown.
TEST(TypedInputs, AnExplanationEchoesATemperatureAsTyped) {
  const ov::Json answer = ask("thermal_de_broglie_wavelength", R"({"m":"9.1093837139e-31 kg","T":"-273.149999 degC"})");
  ASSERT_EQ(outcome(answer), "SOLVED") << message(answer);
  // The result object the window fills a template from: the form's inputs as
  // typed, in the units chosen, and the answer's values.
  std::vector<ov::Json::Member> outputs;
  for (const ov::Json& row : answer.find("values")->items())
    outputs.emplace_back(row.items()[0].as_string(),
                         ov::Json::object({{"value", row.items()[1]}, {"unit", row.items()[2]}}));
  const auto entry = [](const char* number, const char* unit) {
    return ov::Json::object({{"value", *ov::parse_json(number).value}, {"unit", ov::Json::string(unit)}});
  };
  const ov::Json result = ov::Json::object(
      {{"inputs", ov::Json::object({{"m", entry("9.1093837139e-31", "kg")}, {"T", entry("-273.149999", "degC")}})},
       {"outputs", ov::Json::object(std::move(outputs))}});
  const ov::Json& explain = *brellan::testing_documents::description().find("explain");
  const std::string tmpl = explain.find("thermal_de_broglie_wavelength")->find("standard")->as_string();
  const std::optional<std::string> text = ov::fig::fill_explanation(tmpl, result);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("temperature -273.149999 degC"), std::string::npos) << *text;
}

// A quotient with a zero divisor is no number in a field whose label names a
// unit, as in any other plain field.
TEST(TypedInputs, AZeroDivisorInALabelledFieldIsNoNumber) {
  for (const char* typed : {"3/0", "1/0", "0/0"}) {
    const ov::Json a = ask("fixed_target_cm_energy", std::string(R"({"m1":")") + typed +
                                                         R"(","E1":"100","m2":"0.938272"})");
    EXPECT_EQ(message(a), std::string("m1='") + typed + "' is not a number.");
  }
}

// An angle's SI value in the answer is the angle in radians, whole turns
// kept: none where that is beyond the doubles. The body reads the angle as
// typed, whose whole turns (two at a time, for a half-angle) change nothing:
// its answer, or its refusal, is that of the angle less them.
TEST(TypedInputs, AnAngleOfManyTurnsListsItsSiValue) {
  const struct {
    const char* key;
    const char* rest;  // the other inputs
    const char* symbol;
    const char* angle;
    const char* same_as;
    const char* si;
  } rows[] = {
      {"compton_scattering", R"("lam":"71 pm")", "theta", "1.7976931348623157e+308 rev", "720 deg", "null"},
      {"compton_scattering", R"("lam":"71 pm")", "theta", "1e400 deg", "720 deg", "null"},
      {"spin_rotation_wigner_d", R"("j":0.5,"mp":0.5,"m":0.5)", "beta", "1.7976931348623157e+308 rev", "0 deg",
       "null"},
      {"spin_rotation_wigner_d", R"("j":0.5,"mp":0.5,"m":0.5)", "beta", "100000000000000000000.5 rev", "180 deg",
       "6.283185307179587e+20"},
  };
  for (const auto& r : rows) {
    const auto request = [&](const char* angle) {
      return std::string("{") + r.rest + ",\"" + r.symbol + "\":\"" + angle + "\"}";
    };
    const ov::Json a = ask(r.key, request(r.angle));
    const ov::Json b = ask(r.key, request(r.same_as));
    EXPECT_EQ(outcome(a), outcome(b)) << r.key << " " << r.angle << ": " << message(a);
    EXPECT_EQ(message(a), message(b)) << r.key << " " << r.angle;
    EXPECT_EQ(values_of(a), values_of(b)) << r.key << " " << r.angle;
    const ov::Json* si = a.find("si");
    ASSERT_TRUE(si && !si->items().empty()) << r.angle;
    EXPECT_EQ(si->items().back().dump(), std::string("[\"") + r.symbol + "\"," + r.si + "]") << r.key << " " << r.angle;
  }
}

}  // namespace
