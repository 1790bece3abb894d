// The model record, the dispatcher and the wrapper, with test-only bodies.
#include <gtest/gtest.h>

#include "brellan/shared/run_state.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "brellan/shared/body.h"
#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "brellan/shared/once.h"
#include "brellan/wrapper.h"
#include "data/embedded.h"
#include "engine/core/solve.h"

namespace {

using ov::NativeOutcome;
using ov::Value;

// --- Test bodies: each records its calls; `mode` picks the second run's behaviour.
thread_local int calls = 0;
thread_local int mode = 0;
thread_local std::vector<std::string> seen;

// Test bodies build their results themselves, as certain as the route
// needs them (a body of the model passes its outputs through outputs()).
ov::PyResult echo_body(brellan::Term x) {
  ++calls;
  brellan::Route::check_outputs();
  seen.push_back(ov::value_repr(x.value()));
  return ov::dict_from_pairs({{ov::value_from_str("b"), Value::from_float(2.0)}, {ov::value_from_str("a"), x.value()}});
}

ov::PyResult two_body(brellan::Term a, brellan::Term b) {
  ++calls;
  brellan::Route::check_outputs();
  seen = {ov::value_repr(a.value()), ov::value_repr(b.value())};
  return ov::dict_from_pairs({{ov::value_from_str("x"), Value::from_float(1.0)}});
}

ov::PyResult three_body(brellan::Term a, brellan::Term b, brellan::Term flag) {
  ++calls;
  brellan::Route::check_outputs();
  seen = {ov::value_repr(a.value()), ov::value_repr(b.value()), ov::value_repr(flag.value())};
  return ov::dict_from_pairs({});
}

// The second run behaves by `mode`.
ov::PyResult second_run_body(brellan::Term) {
  ++calls;
  brellan::Route::check_outputs();
  const bool second = calls > 1;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto d = [](std::vector<ov::DictPair> p) { return ov::dict_from_pairs(std::move(p)); };
  Value k = ov::value_from_str("k"), extra = ov::value_from_str("extra");
  switch (mode) {
    case 1: return d({{k, Value::from_float(nan)}});
    case 2: return d({{k, Value::from_float(inf)}});
    case 3: return second ? d({{k, Value::from_float(1.0)}, {extra, Value::from_float(1.0)}}) : d({{k, Value::from_float(1.0)}});
    case 4: return second ? d({}) : d({{k, Value::from_float(1.0)}});
    case 5: return second ? ov::PyResult(ov::err_unsupported("work limit")) : d({{k, Value::from_float(1.0)}});
    case 6: return second ? ov::PyResult(ov::err_value("no")) : d({{k, Value::from_float(1.0)}});
    case 7: return second ? d({{k, Value::from_float(1.5)}}) : d({{k, Value::from_float(1.0)}});
    case 8: {  // the second run gives the same outputs in another order
      Value a = ov::value_from_str("a"), b = ov::value_from_str("b");
      return second ? d({{b, Value::from_float(2.0)}, {a, Value::from_float(1.0)}})
                    : d({{a, Value::from_float(1.0)}, {b, Value::from_float(2.0)}});
    }
    case 9: {  // an equal key, made afresh, at another place: found by its text
      Value a = ov::value_from_str("a");
      return second ? d({{ov::value_from_str("k"), Value::from_float(1.5)}, {a, Value::from_float(1.0)}})
                    : d({{a, Value::from_float(1.0)}, {k, Value::from_float(1.0)}});
    }
    default: return d({{k, Value::from_float(1.0)}});
  }
}

constexpr brellan::ProcedureEntry kEcho = brellan::procedure<&echo_body>("echo_key", {"x"});
constexpr brellan::ProcedureEntry kSecond = brellan::procedure<&second_run_body>("second", {"x"});

ov::ArgMap one_arg() {
  ov::ArgMap m;
  m.emplace("x", ov::CoercedInput::number(1.0));
  return m;
}

struct DebugEnv {
  explicit DebugEnv(const char* value) {
    if (value) setenv("OV_DEBUG", value, 1);
    else unsetenv("OV_DEBUG");
  }
  ~DebugEnv() { unsetenv("OV_DEBUG"); }
};

// Runs the wrapper on a first result, capturing standard error.
NativeOutcome wrap(ov::PyResult first, const brellan::ProcedureEntry& proc, std::string& err) {
  testing::internal::CaptureStderr();
  NativeOutcome o = brellan::wrap_result(std::move(first), one_arg(), proc);
  err = testing::internal::GetCapturedStderr();
  return o;
}

TEST(Wrapper, RefusalErrorAndNonDict) {
  DebugEnv on("1");
  std::string err;
  NativeOutcome r = wrap(ov::err_value("the proper time must be positive"), kEcho, err);
  EXPECT_EQ(r.kind, NativeOutcome::Kind::Refused);
  EXPECT_EQ(r.message, "the proper time must be positive");
  EXPECT_EQ(err, "");

  NativeOutcome t = wrap(ov::err_type("unsupported operand"), kEcho, err);
  EXPECT_EQ(t.kind, NativeOutcome::Kind::NotComputed);
  EXPECT_EQ(err, "internal error: Type(\"unsupported operand\")\n");

  NativeOutcome l = wrap(ov::list_from_vec({}), kEcho, err);
  EXPECT_EQ(l.kind, NativeOutcome::Kind::NotComputed);
  EXPECT_EQ(err, "");
}

TEST(Wrapper, NoDebugLinesWithoutTheSwitch) {
  DebugEnv off(nullptr);
  std::string err;
  EXPECT_EQ(wrap(ov::err_index(), kEcho, err).kind, NativeOutcome::Kind::NotComputed);
  EXPECT_EQ(err, "");
}

// The arithmetic of the input values failing inside a body is the user's
// refusal in a sentence of ours; the runtime's wording never reaches it.
// Defects (type, index and key errors, unsupported operations, the work
// limit the figure sampler sets) still compute nothing.
TEST(Wrapper, ArithmeticFailuresOfTheInputsAreRefused) {
  DebugEnv on("1");
  { brellan::Body starts_afresh; }  // no math function noted by an earlier body
  const struct {
    ov::PyError error;
    const char* refusal;  // null: nothing computed
  } cases[] = {
      {ov::err_zero_division(), "these inputs lead to a division by zero"},
      {ov::err_overflow(), "these inputs lead to a number beyond range"},
      {ov::err_value("math domain error"), "these inputs lie outside the domain of a function the computation uses"},
      {ov::err_value("Exceeds the limit (4300 digits) for integer string conversion; use "
                     "sys.set_int_max_str_digits() to increase the limit."),
       "these inputs lead to a number beyond range"},
      {ov::err_value("cannot convert float NaN to integer"), "these inputs lead to a number beyond range"},
      {ov::err_unsupported("an integer beyond 64 bits"), "these inputs lead to a number beyond range"},
      {ov::err_value("the mass must be positive"), "the mass must be positive"},
      {ov::err_unsupported("work limit"), nullptr},
      {ov::err_unsupported("method .frobnicate"), nullptr},
      {ov::err_key("'v'"), nullptr},
  };
  for (const auto& c : cases) {
    std::string err;
    NativeOutcome o = wrap(c.error, kEcho, err);
    if (c.refusal) {
      EXPECT_EQ(o.kind, NativeOutcome::Kind::Refused) << c.error.message;
      EXPECT_EQ(o.message, c.refusal);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(o.kind, NativeOutcome::Kind::NotComputed) << c.error.message;
      EXPECT_EQ(err, "internal error: " + ov::error_kind_name(c.error) + "\n");
    }
  }
  // A body's math function that fails on its domain is named.
  ov::PyResult failed = [] {
    brellan::Body body;
    brellan::Term root = brellan::sqrt(brellan::Term(-1.0));
    return brellan::as_result(root);
  }();
  std::string err;
  NativeOutcome named = wrap(std::move(failed), kEcho, err);
  EXPECT_EQ(named.kind, NativeOutcome::Kind::Refused);
  EXPECT_EQ(named.message, "these inputs lie outside the domain of sqrt");
}

TEST(Wrapper, EmptySwitchValueCounts) {
  DebugEnv on("");
  std::string err;
  wrap(ov::err_type("bad \"x\""), kEcho, err);
  EXPECT_EQ(err, "internal error: Type(\"bad \\\"x\\\"\")\n");
}

TEST(Wrapper, EmptyDictAndDeterministicBody) {
  DebugEnv off(nullptr);
  std::string err;
  constexpr brellan::ProcedureEntry three = brellan::procedure<&three_body>("three", {"x", "y"}, true);
  ov::ArgMap m;
  m.emplace("x", ov::CoercedInput::number(1.0));
  m.emplace("y", ov::CoercedInput::text("t"));
  NativeOutcome e = brellan::wrap_result(ov::dict_from_pairs({}), m, three);
  EXPECT_EQ(e.kind, NativeOutcome::Kind::Computed);
  EXPECT_TRUE(e.outputs.empty());
  EXPECT_EQ(e.residual, 0.0);

  calls = 0;
  NativeOutcome d = brellan::wrap_result(echo_body(Value::from_float(1.0)), one_arg(), kEcho);
  ASSERT_EQ(d.kind, NativeOutcome::Kind::Computed);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(d.residual, 0.0);
  ASSERT_EQ(d.outputs.size(), 2u);
  EXPECT_EQ(d.outputs[0].symbol, "b");
  EXPECT_EQ(d.outputs[1].symbol, "a");
}

TEST(Wrapper, SelfCheckResiduals) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    int mode;
    double residual;  // NaN: expect NaN
    const char* lines;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {0, 0.0, ""},
      {1, inf, "check failed: residual inf\n"},  // NaN on both runs
      {2, 0.0, ""},                              // infinity on both runs adds nothing
      {3, inf, "check failed: residual inf\n"},  // a key the first run lacks
      {4, 0.0, ""},                              // a dropped key is not noticed
      {5, nan, "check error: Unsupported(\"work limit\")\ncheck failed: residual NaN\n"},
      {6, inf, "check failed: residual inf\n"},
      {7, 0.5 / 1.5, "check failed: residual 0.3333333333333333\n"},
      {8, 0.0, ""},
      {9, 0.5 / 1.5, "check failed: residual 0.3333333333333333\n"},
  };
  DebugEnv on("1");
  for (const Row& r : rows) {
    mode = r.mode;
    calls = 0;
    std::string err;
    NativeOutcome o = wrap(second_run_body(Value::from_float(1.0)), kSecond, err);
    ASSERT_EQ(o.kind, NativeOutcome::Kind::Computed) << r.mode;
    if (std::isnan(r.residual))
      EXPECT_TRUE(std::isnan(o.residual)) << r.mode;
    else
      EXPECT_EQ(o.residual, r.residual) << r.mode;
    EXPECT_EQ(err, r.lines) << r.mode;
  }
  mode = 0;
}

TEST(Wrapper, ResidualText) {
  EXPECT_EQ(brellan::residual_text(1e-9), "0.000000001");
  EXPECT_EQ(brellan::residual_text(2.0), "2");
  EXPECT_EQ(brellan::residual_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(brellan::residual_text(std::nan("")), "NaN");
}

// --- Dispatcher -------------------------------------------------------------------

constexpr auto kTestRows = [] {
  std::array<brellan::ProcedureEntry, 4> rows = {
      brellan::procedure<&echo_body>("lorentz_factor", {"x"}),
      brellan::procedure<&two_body>("time_dilation", {"t0", "v"}),
      brellan::procedure<&three_body>("circuit_key", {"start", brellan::optional_input("unit", "MeV")}, true),
      brellan::procedure<&echo_body>("abc", {"x"}),
  };
  std::sort(rows.begin(), rows.end(), brellan::entry_before);
  return rows;
}();

TEST(Dispatch, UnknownKeysRunNothing) {
  calls = 0;
  ov::ArgMap args = one_arg();
  for (const char* key : {"", "abcdefgh", "lorentz_facto", "Lorentz_factor", "lorentz_factor ",
                          "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", "abcdefghijkl"})
    EXPECT_EQ(brellan::dispatch_in(kTestRows, key, args).kind, NativeOutcome::Kind::NotComputed) << key;
  EXPECT_EQ(calls, 0);
  for (const char* key : {"abcdefgh", "abcdefghijkl", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop",
                          "Lorentz_factor", "lorentz_factor "})
    EXPECT_EQ(brellan::native_dispatch(key, args).kind, NativeOutcome::Kind::NotComputed) << key;
}

TEST(Dispatch, MissingInputRunsNothing) {
  calls = 0;
  ov::ArgMap none;
  EXPECT_EQ(brellan::dispatch_in(kTestRows, "lorentz_factor", none).kind, NativeOutcome::Kind::NotComputed);
  ov::ArgMap t0;
  t0.emplace("t0", ov::CoercedInput::number(1.0));
  EXPECT_EQ(brellan::dispatch_in(kTestRows, "time_dilation", t0).kind, NativeOutcome::Kind::NotComputed);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(brellan::native_dispatch("lorentz_factor", none).kind, NativeOutcome::Kind::NotComputed);
}

TEST(Dispatch, PassesDeclaredInputsInOrder) {
  ov::ArgMap m;
  m.emplace("v", ov::CoercedInput::number(2.0));
  m.emplace("t0", ov::CoercedInput::integer(3));
  m.emplace("extra", ov::CoercedInput::text("no"));
  EXPECT_EQ(brellan::dispatch_in(kTestRows, "time_dilation", m).kind, NativeOutcome::Kind::Computed);
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2.0"}));

  ov::ArgMap c;
  c.emplace("start", ov::CoercedInput::text("0"));
  EXPECT_EQ(brellan::dispatch_in(kTestRows, "circuit_key", c).kind, NativeOutcome::Kind::Computed);
  EXPECT_EQ(seen, (std::vector<std::string>{"'0'", "'MeV'", "False"}));
  c.emplace("unit", ov::CoercedInput::text("u"));
  brellan::dispatch_in(kTestRows, "circuit_key", c);
  EXPECT_EQ(seen, (std::vector<std::string>{"'0'", "'u'", "False"}));
}

TEST(Dispatch, RefusalThroughTheWrapper) {
  ov::ArgMap m;
  m.emplace("v", ov::CoercedInput::number(3e8));
  NativeOutcome o = brellan::native_dispatch("lorentz_factor", m);
  EXPECT_EQ(o.kind, NativeOutcome::Kind::Refused);
  EXPECT_EQ(o.message, "the speed must be smaller than the speed of light (|v| < c)");
}

TEST(Dispatch, TableMatchesThePackage) {
  const brellan::Model& model = brellan::get_model();
  ASSERT_EQ(brellan::procedure_table().size(), model.package.procedures.size());
  for (const ov::Procedure& p : model.package.procedures) {
    const brellan::ProcedureEntry* e = brellan::find_entry(brellan::procedure_table(), p.key);
    ASSERT_NE(e, nullptr) << p.key;
    ASSERT_EQ(e->input_count, p.inputs.size()) << p.key;
    for (std::size_t i = 0; i < p.inputs.size(); ++i) EXPECT_EQ(e->inputs[i].symbol, p.inputs[i].symbol);
  }
}

TEST(Dispatch, EveryProcedureCarriesItsRow) {
  for (const ov::Procedure& p : brellan::get_model().package.procedures) {
    ASSERT_NE(p.native_body, nullptr) << p.key;
    EXPECT_EQ(p.native_body, brellan::find_entry(brellan::procedure_table(), p.key)) << p.key;
    EXPECT_EQ(p.native_body->dispatcher, &brellan::native_dispatch) << p.key;
  }
}

// A package of two native procedures and a formula one, as the rows of
// kTestRows would have it.
ov::Package two_procedures() {
  ov::Package package;
  auto add = [&](const char* key, std::vector<std::pair<const char*, bool>> inputs, bool native) {
    ov::Procedure& p = package.procedures.emplace_back();
    p.key = key;
    p.native = native;
    for (auto [symbol, required] : inputs) {
      ov::InputSpec& in = p.inputs.emplace_back();
      in.symbol = symbol;
      in.required = required;
    }
  };
  add("time_dilation", {{"t0", true}, {"v", true}}, true);
  add("circuit_key", {{"start", true}, {"unit", false}}, true);
  add("no_such_body", {{"x", true}}, true);
  add("abc", {{"x", true}}, false);
  return package;
}

TEST(Dispatch, ReadingBindsRowsWhoseInputsAgree) {
  ov::Package package = two_procedures();
  EXPECT_EQ(brellan::bind_bodies(package, kTestRows), std::nullopt);
  EXPECT_EQ(package.procedures[0].native_body, brellan::find_entry(kTestRows, "time_dilation"));
  EXPECT_EQ(package.procedures[1].native_body, brellan::find_entry(kTestRows, "circuit_key"));
  EXPECT_EQ(package.procedures[2].native_body, nullptr);  // solving it computes nothing
  EXPECT_EQ(package.procedures[3].native_body, nullptr);  // a formula procedure
}

TEST(Dispatch, ReadingNamesTheFirstMismatch) {
  struct Case {
    std::size_t procedure;
    std::vector<std::pair<const char*, bool>> inputs;
    const char* message;
  };
  const Case cases[] = {
      {0, {{"v", true}, {"t0", true}},
       "the body of procedure 'time_dilation' takes t0, v; the package declares v, t0"},
      {0, {{"t0", true}}, "the body of procedure 'time_dilation' takes t0, v; the package declares t0"},
      {0, {}, "the body of procedure 'time_dilation' takes t0, v; the package declares no inputs"},
      {1, {{"start", true}, {"unit", true}},
       "the body of procedure 'circuit_key' takes start, unit (optional); the package declares start, unit"},
      {1, {{"start", false}, {"unit", false}},
       "the body of procedure 'circuit_key' takes start, unit (optional); the package declares start "
       "(optional), unit (optional)"},
  };
  for (const Case& c : cases) {
    ov::Package package = two_procedures();
    std::vector<ov::InputSpec>& inputs = package.procedures[c.procedure].inputs;
    inputs.clear();
    for (auto [symbol, required] : c.inputs) {
      ov::InputSpec& in = inputs.emplace_back();
      in.symbol = symbol;
      in.required = required;
    }
    EXPECT_EQ(brellan::bind_bodies(package, kTestRows), std::optional<std::string>(c.message));
  }
}

// The engine's solve counts the calls of a dispatcher that wraps the model's.
thread_local int wrapped_calls = 0;
NativeOutcome wrapping_dispatcher(std::string_view key, const ov::ArgMap& args) {
  ++wrapped_calls;
  return brellan::native_dispatch(key, args);
}

TEST(Dispatch, SolveRunsTheBodyTheRecordCarries) {
  const ov::RequestInputs inputs = {{"t0", ov::EngineValue::floating(1.0)}, {"v", ov::EngineValue::floating(0.5)}};
  ov::Package package = brellan::get_model().package;
  auto proc = std::find_if(package.procedures.begin(), package.procedures.end(),
                           [](const ov::Procedure& p) { return p.key == "time_dilation"; });
  ASSERT_NE(proc, package.procedures.end());
  EXPECT_EQ(ov::solve_native(package, "time_dilation", inputs).outcome, ov::Outcome::Solved);
  // The record's body runs, not the row the key would find.
  proc->native_body = brellan::find_entry(kTestRows, "time_dilation");
  calls = 0;
  EXPECT_EQ(ov::solve_native(package, "time_dilation", inputs).outcome, ov::Outcome::Solved);
  EXPECT_EQ(calls, 2);  // the run and its check
  EXPECT_EQ(seen, (std::vector<std::string>{"1.0", "0.5"}));
  // A package whose slot holds another dispatcher asks it by key.
  package.native = &wrapping_dispatcher;
  wrapped_calls = calls = 0;
  EXPECT_EQ(ov::solve_native(package, "time_dilation", inputs).outcome, ov::Outcome::Solved);
  EXPECT_EQ(wrapped_calls, 1);
  EXPECT_EQ(calls, 0);
}

// --- The model record -------------------------------------------------------------------

TEST(Model, ConcurrentFirstUseReadsOnce) {
  std::vector<const brellan::Model*> got(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&got, i] { got[i] = &brellan::get_model(); });
  for (auto& t : threads) t.join();
  for (const auto* m : got) EXPECT_EQ(m, got[0]);
  EXPECT_EQ(&brellan::get_model(), got[0]);
  EXPECT_EQ(&brellan::get_model().package, &got[0]->package);
  EXPECT_EQ(brellan::package_reads(), 1);
  EXPECT_EQ(got[0]->native, &brellan::native_dispatch);
  EXPECT_EQ(got[0]->package.native, &brellan::native_dispatch);
  EXPECT_EQ(got[0]->package.model, "brellan");
  EXPECT_EQ(got[0]->package.distribution, "brellan-tamsel");
}

TEST(Model, BodyInputsDisagreeingWithThePackage) {
  std::string text(ov::data::file("package.json"));
  const std::string v = R"("inputs":[{"symbol":"v")", u = R"("inputs":[{"symbol":"u")";
  const std::size_t at = text.find(v, text.find(R"("key":"lorentz_factor",)"));
  ASSERT_NE(at, std::string::npos);
  text.replace(at, v.size(), u);
  try {
    brellan::load_model(text);
    FAIL() << "no error";
  } catch (const brellan::ModelDataError& e) {
    EXPECT_STREQ(e.what(),
                 "the bundled model data is valid: \"the body of procedure 'lorentz_factor' takes v; the package "
                 "declares u\"");
  }
}

TEST(Model, BadPackageText) {
  try {
    brellan::load_model(R"({"relations": []})");
    FAIL() << "no error";
  } catch (const brellan::ModelDataError& e) {
    EXPECT_STREQ(e.what(), "the bundled model data is valid: \"no kinds\"");
  }
}

TEST(OnceCell, FailureIsRetriedAndLockReleased) {
  static brellan::OnceCell<int> cell;  // the record lives on, like the model's
  int attempts = 0;
  auto failing = [&]() -> int {
    ++attempts;
    throw brellan::ModelDataError("the bundled model data is valid: \"x\"");
  };
  EXPECT_THROW(cell.get_or_init(failing), brellan::ModelDataError);
  std::thread([&] { EXPECT_THROW(cell.get_or_init(failing), brellan::ModelDataError); }).join();
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(cell.peek(), nullptr);
  EXPECT_EQ(cell.get_or_init([] { return 7; }), 7);
  EXPECT_EQ(cell.get_or_init([]() -> int { throw 1; }), 7);
}

}  // namespace
