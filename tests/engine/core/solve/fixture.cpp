/*
 * Stands in for a package's native code so that tests can choose what it returns and see what it
 * was given. A test may set next_outcome, runs a request through package, then reads last_args and
 * last_typed, which hold the latest call on that thread.
 */
#include "tests/engine/core/solve/fixture.h"

#include <stdexcept>

#include "engine/core/bridge.h"
#include "engine/script/worklimit.h"

namespace ov::fixture {

namespace {

void note_typed(const ArgMap& args) {
  // Symbols of an earlier call must not linger, since absence means the input did not come typed.
  last_typed.clear();
  for (const auto& [symbol, input] : args) {
    if (!input.typed) continue;
    const TypedNumber& t = *input.typed;
    std::string text(t.number);
    if (!t.divisor.empty()) text.append("/").append(t.divisor);
    last_typed[symbol] = {std::move(text), input_to_value(input).is_mpf(), t.exact()};
  }
}

}  // namespace

NativeOutcome dispatch(std::string_view /*key*/, const ArgMap& args) {
  last_args = args;
  note_typed(args);
  if (next_outcome) {
    // The prepared outcome serves one call only and charges no work; the arguments are already
    // recorded by then.
    NativeOutcome o = std::move(*next_outcome);
    next_outcome.reset();
    return o;
  }
  for (int i = 0; i < 3; ++i) charge_work();
  double x = 1;
  if (auto it = args.find("x"); it != args.end()) x = it->second.as_number();
  return NativeOutcome::computed({{"y", Json::number(2 * x)}, {"z", Json::array({Json::number(std::int64_t{1}), Json::number(std::int64_t{2})})}}, 0.0);
}

const Package& package() {
  // Built once and shared by all callers, so a test that changes a package has to work on a copy.
  static const Package pkg = [] {
    auto p = read_package(kPackage);
    if (!p) throw std::runtime_error("fixture package: " + p.error());
    Package out = std::move(p).value();
    out.native = &dispatch;
    return out;
  }();
  return pkg;
}

void clear_prepared_texts(Package& package) {
  for (Procedure& proc : package.procedures) {
    proc.answer_texts_json.reset();
    proc.primary_json.reset();
    for (InputSpec& in : proc.inputs) {
      in.kind_unit.reset();
      in.answer_json.reset();
    }
    for (OutputSpec& out : proc.outputs) {
      out.kind_unit.reset();
      out.answer_json.reset();
    }
  }
}

}  // namespace ov::fixture
