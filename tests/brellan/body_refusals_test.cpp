// The special-relativity bodies called directly, without the engine's input
// reading in front: each check's first failing input, NaN and infinite inputs,
// and the worked example under every work budget up to the one it needs. Each
// case's whole result, the work it charged and whether it passed the limit
// are compared with body_refusals.txt, so a rewrite of a body must keep every
// refusal, every output and every counted operation.
//
// To record the file again after an intended change:
//   TAMSEL_RECORD_BODIES=1 <build>/tests/test_brellan --gtest_filter='BodyRefusals.*'
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "brellan/dispatch.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/doubles.h"
#include "tests/brellan/values.h"

namespace {

using ov::Value;
using brellan::testing_doubles::kInf;
using brellan::testing_doubles::kNaN;
using brellan::testing_values::F;
using brellan::testing_values::S;

const char* const kRefusalsFile = TAMSEL_SOURCE_DIR "/tests/brellan/body_refusals.txt";

Value V3(double x, double y, double z) { return ov::list_from_vec({F(x), F(y), F(z)}); }

struct BodyCall {
  const char* key;
  std::vector<Value> inputs;
};

// The worked example of each body: NaN and infinities replace each of its
// numbers in turn, and the work budgets run on it.
std::vector<BodyCall> worked_examples() {
  return {
      {"lorentz_factor", {F(179875474.79999998)}},
      {"time_dilation", {F(1.0), F(179875474.79999998)}},
      {"length_contraction", {F(100.0), F(179875474.79999998)}},
      {"rest_energy", {F(9.1093837139e-31)}},
      {"relativistic_momentum_energy", {F(9.1093837139e-31), F(179875474.79999998)}},
      {"relativistic_energy_from_momentum", {F(1.0), F(224844343.5)}},
      {"relativistic_speed_from_kinetic_energy", {F(1.0), F(2.246887946842044e+16)}},
      {"relativistic_velocity_addition", {F(149896229.0), F(149896229.0)}},
      {"relativistic_doppler", {F(1e14), F(179875474.79999998), S("approaching")}},
      {"relativistic_doppler", {F(1e14), F(179875474.79999998), S("receding")}},
      {"relativistic_aberration", {F(1.5707963267948966), F(179875474.79999998)}},
      {"spacetime_interval", {F(5.0), F(899377374.0)}},
      {"spacetime_interval", {F(1.0), F(4e8)}},
      {"spacetime_interval", {F(1.0), F(299792458.0)}},
      {"invariant_mass", {F(10.0), V3(0, 0, 6), F(10.0), V3(0, 0, 0)}},
      {"fixed_target_cm_energy", {F(1.0), F(7.0), F(1.0)}},
  };
}

// Each check's first failing input, in the order the checks run.
std::vector<BodyCall> failing_checks() {
  const double c = 299792458.0;
  return {
      {"lorentz_factor", {F(-1.0)}},
      {"lorentz_factor", {F(c)}},
      {"time_dilation", {F(0.0), F(3e8)}},
      {"time_dilation", {F(1.0), F(-6e8)}},
      {"time_dilation", {F(1.0), F(c)}},
      {"length_contraction", {F(-5.0), F(0.8 * c)}},
      {"length_contraction", {F(1.0), F(-1.0)}},
      {"length_contraction", {F(1.0), F(3e8)}},
      {"rest_energy", {F(0.0)}},
      {"rest_energy", {F(-1.0)}},
      {"relativistic_momentum_energy", {F(0.0), F(1.0)}},
      {"relativistic_momentum_energy", {F(1.0), F(-1.0)}},
      {"relativistic_momentum_energy", {F(1.0), F(1.5 * c)}},
      {"relativistic_energy_from_momentum", {F(0.0), F(1.0)}},
      {"relativistic_energy_from_momentum", {F(1.0), F(-1.0)}},
      {"relativistic_speed_from_kinetic_energy", {F(0.0), F(1.0)}},
      {"relativistic_speed_from_kinetic_energy", {F(1.0), F(-5.0)}},
      {"relativistic_velocity_addition", {F(c * 1.5), F(0.5 * c)}},
      {"relativistic_velocity_addition", {F(0.5 * c), F(c)}},
      {"relativistic_velocity_addition", {F(c), F(0.5 * c)}},
      {"relativistic_doppler", {F(0.0), F(1.0), S("approaching")}},
      {"relativistic_doppler", {F(1.0), F(-1.0), S("receding")}},
      {"relativistic_doppler", {F(1.0), F(c), S("receding")}},
      {"relativistic_aberration", {F(-0.1), F(0.0)}},
      {"relativistic_aberration", {F(3.2), F(0.0)}},
      {"relativistic_aberration", {F(3.141592653589793), F(0.6 * c)}},
      {"relativistic_aberration", {F(1.0), F(-c)}},
      {"spacetime_interval", {F(0.0), F(0.0)}},
      {"spacetime_interval", {F(0.0), F(5.0)}},
      {"invariant_mass", {F(50.0), ov::list_from_vec({F(30), F(0)}), F(50.0), V3(0, 0, 0)}},
      {"invariant_mass", {F(50.0), V3(30, 0, 40), F(50.0), ov::list_from_vec({F(0)})}},
      {"invariant_mass", {F(0.0), V3(0, 0, 0), F(50.0), V3(0, 0, 0)}},
      {"invariant_mass", {F(1.0), V3(3, 0, 4), F(50.0), V3(0, 0, 0)}},
      {"invariant_mass", {F(4.9999999999999), V3(3, 0, 4), F(50.0), V3(0, 0, 0)}},
      {"invariant_mass", {F(10.0), V3(0, 0, 0), F(1.0), V3(0, 3, 0)}},
      {"invariant_mass", {F(5.0), V3(3, 0, 4), F(5.0), V3(3, 0, 4)}},
      {"fixed_target_cm_energy", {F(-1.0), F(7.0), F(1.0)}},
      {"fixed_target_cm_energy", {F(1.0), F(7.0), F(0.0)}},
      {"fixed_target_cm_energy", {F(2.0), F(1.0), F(1.0)}},
      {"fixed_target_cm_energy", {F(0.0), F(0.0), F(1.0)}},
      {"fixed_target_cm_energy", {F(1.0), F(1.0), F(1.0)}},
  };
}

// The number at position i of a case replaced by x (a vector's first
// component for a vector input).
BodyCall with_number(const BodyCall& c, std::size_t i, double x) {
  BodyCall out{c.key, {}};
  for (std::size_t j = 0; j < c.inputs.size(); ++j) {
    const Value& v = c.inputs[j];
    if (j != i) out.inputs.push_back(v);
    else if (v.is_list()) out.inputs.push_back(V3(x, v.list_items()[1].as_float(), v.list_items()[2].as_float()));
    else out.inputs.push_back(F(x));
  }
  return out;
}

std::string result_text(const ov::PyResult& r) {
  if (r.ok()) return ov::value_repr(r.value());
  return ov::error_kind_name(r.error());
}

std::string case_text(const BodyCall& c) {
  std::string s = c.key;
  s += '(';
  for (std::size_t i = 0; i < c.inputs.size(); ++i) s += (i ? ", " : "") + ov::value_repr(c.inputs[i]);
  return s + ')';
}

struct CallResult {
  std::string text;
  std::uint64_t work = 0;
};

// One call of the body of the case's key; with a budget, under that budget.
CallResult call(const BodyCall& c, std::uint64_t budget = ov::WORK_UNLIMITED) {
  const brellan::ProcedureEntry* e = brellan::find_entry(brellan::procedure_table(), c.key);
  EXPECT_NE(e, nullptr) << c.key;
  if (!e) return {};
  // The inputs as the doubles they are, exactly.
  std::vector<brellan::Term> args;
  for (const Value& v : c.inputs) args.emplace_back(v, 0.0);
  const std::uint64_t before = ov::WORK_COUNT;
  CallResult out;
  if (budget == ov::WORK_UNLIMITED) {
    out.text = result_text(e->body(args));
  } else {
    ov::WorkBudget scope(budget);
    out.text = result_text(e->body(args));
    if (scope.take_hit()) out.text += " [limit passed]";
  }
  out.work = ov::WORK_COUNT - before;
  return out;
}

// The case's line: its result, its work, and the result under each budget
// below that work.
std::string case_line(const BodyCall& c, bool budgets) {
  CallResult full = call(c);
  std::string line = case_text(c) + " -> " + full.text + " work=" + std::to_string(full.work);
  if (!budgets) return line;
  for (std::uint64_t b = 0; b < full.work; ++b) {
    CallResult limited = call(c, b);
    line += "\n  budget " + std::to_string(b) + ": " + limited.text + " work=" + std::to_string(limited.work);
  }
  return line;
}

std::vector<std::string> all_lines() {
  std::vector<std::string> out;
  for (const BodyCall& c : worked_examples()) {
    out.push_back(case_line(c, true));
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      if (c.inputs[i].is_str()) continue;
      for (double x : {kNaN, kInf, -kInf}) out.push_back(case_line(with_number(c, i, x), false));
    }
  }
  for (const BodyCall& c : failing_checks()) out.push_back(case_line(c, true));
  return out;
}

TEST(BodyRefusals, EveryCaseAnswersAsRecorded) {
  std::vector<std::string> lines = all_lines();
  if (std::getenv("TAMSEL_RECORD_BODIES")) {
    std::ofstream out(kRefusalsFile, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
    GTEST_SKIP() << "recorded " << lines.size() << " cases";
  }
  std::ifstream in(kRefusalsFile, std::ios::binary);
  ASSERT_TRUE(in) << kRefusalsFile;
  std::vector<std::string> recorded;
  for (std::string l; std::getline(in, l);) recorded.push_back(l);
  std::vector<std::string> now;
  for (const std::string& l : lines) {
    std::size_t from = 0;
    for (std::size_t nl; (nl = l.find('\n', from)) != std::string::npos; from = nl + 1)
      now.push_back(l.substr(from, nl - from));
    now.push_back(l.substr(from));
  }
  ASSERT_EQ(now.size(), recorded.size());
  for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], recorded[i]);
}

}  // namespace
