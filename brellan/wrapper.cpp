#include "brellan/wrapper.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "brellan/route.h"
#include "brellan/residual.h"
#include "brellan/shared/body.h"
#include "engine/core/answer_storage.h"
#include "engine/core/bridge.h"
#include "engine/script/builtins.h"
#include "engine/script/methods.h"
#include "engine/script/order.h"
#include "engine/script/worklimit.h"

namespace brellan {

using ov::NativeOutcome;
using ov::PyError;
using ov::PyErrorKind;
using ov::PyResult;
using ov::Value;

namespace {

bool debug_on() { return std::getenv("OV_DEBUG") != nullptr; }

// One whole line in one write, so that lines of threads do not interleave.
void debug_line(const std::string& text) {
  std::string line = text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The value the first result (a dict) gives for the key the second run gave
// at place i; null when it has none. The two runs of a body give their
// outputs in the same order, so the key at the same place is tried first; a
// dict's keys are distinct, so a key equal to it there is the only match.
const Value* first_value(const Value& first, std::size_t i, const Value& key) {
  const std::vector<ov::DictPair>& items = first.dict_items();
  if (i < items.size()) {
    const Value& there = items[i].first;
    if (there.same_payload(key) || ov::value_eq(there, key)) return &items[i].second;
  }
  return ov::dict_get(first, key);
}

// One output of the second run (the i-th) against the first result: the
// running residual r becomes max(r, residual); infinite when the first result
// lacks the output.
ov::PyResultOf<bool> fold_residual(Value& r, const Value& first, std::size_t i, const Value& key,
                                   const Value& value) {
  const Value* before = first_value(first, i, key);
  if (!before) {
    r = Value::from_float(std::numeric_limits<double>::infinity());
    return false;
  }
  OV_TRY(Value e, value_residual(*before, value));
  if (r.is_float() && e.is_float()) {  // max(r, e) without building the pair
    if (!ov::charge_work()) return ov::work_limit_error();
    if (r.as_float() < e.as_float()) r = std::move(e);
    return true;
  }
  const Value pair[2] = {r, e};
  OV_TRY(r, ov::builtin_min_max(pair, true));
  return true;
}

// The largest residual between the first result (a dict) and the second,
// output by output in the second's order.
PyResult largest_residual(const Value& first, const Value& again) {
  Value r = Value::from_float(0.0);
  if (again.is_dict()) {
    const std::vector<ov::DictPair>& items = again.dict_items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      OV_TRY(bool more, fold_residual(r, first, i, items[i].first, items[i].second));
      if (!more) return r;
    }
    return r;
  }
  OV_TRY(Value items, ov::method_call(again, "items", {}));
  OV_TRY(ov::ValueIter it, ov::iter_start(items));
  for (std::size_t i = 0; std::optional<Value> item = ov::iter_next(it); ++i) {
    OV_TRY(std::vector<Value> kv, ov::value_iter(*item));
    if (kv.size() != 2) return ov::err_value("unpack");
    OV_TRY(bool more, fold_residual(r, first, i, kv[0], kv[1]));
    if (!more) return r;
  }
  return r;
}

// The check's outcome: a value, or the error that made the check fail. The
// second run is the route's (brellan/route.h), on the same inputs, compared
// with the first result or with the first run it names.
PyResult self_check(const Value& first, const ov::ArgMap& args, const ProcedureEntry& proc) {
  std::optional<SecondRun> again = run_again_on_route(proc, args);
  if (!again) return ov::err_other("a required input is missing");
  PyResult& second = again->result;
  if (!second.ok()) {
    if (second.error().kind == PyErrorKind::Unsupported) return std::move(second).error();
    return Value::from_float(std::numeric_limits<double>::infinity());
  }
  return largest_residual(again->compared_with ? *again->compared_with : first, std::move(second).value());
}

// The sentences that refuse inputs whose arithmetic fails inside a body.
constexpr std::string_view kDivisionByZero = "these inputs lead to a division by zero";
constexpr std::string_view kBeyondRange = "these inputs lead to a number beyond range";
constexpr std::string_view kOutsideDomain = "these inputs lie outside the domain of ";

// "these inputs lie outside the domain of {function}", naming the math
// function whose domain error ended the body when the body noted it.
std::string outside_domain() {
  std::string sentence(kOutsideDomain);
  if (std::optional<ov::MathFn> f = Body::failing_function())
    sentence += ov::math_fn_name(*f);
  else
    sentence += "a function the computation uses";
  return sentence;
}

// A runtime's Value error about the numbers it was given, as the sentence
// the user reads; none for a body's own refusal.
std::optional<std::string> runtime_value_refusal(std::string_view message) {
  if (message == "math domain error") return outside_domain();
  if (message == "factorial() not defined for negative values" || message == "n must be a non-negative integer" ||
      message == "k must be a non-negative integer")
    return std::string(kOutsideDomain) + "a function the computation uses";
  if (message.starts_with("Exceeds the limit (4300 digits)") || message.starts_with("cannot convert float NaN") ||
      message.starts_with("cannot convert NaN"))
    return std::string(kBeyondRange);
  return std::nullopt;
}

// A body's failure that the values it was given caused (a division by zero,
// a number beyond range, a function outside its domain), as the sentence
// that refuses them; none for a defect of the body (a type, index or key
// error, an unsupported operation, the work limit).
std::optional<std::string> arithmetic_refusal(const PyError& e) {
  switch (e.kind) {
    case PyErrorKind::ZeroDivision: return std::string(kDivisionByZero);
    case PyErrorKind::Overflow: return std::string(kBeyondRange);
    case PyErrorKind::Value: return runtime_value_refusal(e.message);
    case PyErrorKind::Unsupported:
      if (e.message == "an integer beyond 64 bits" || e.message == "nan" || e.message == "nan or not a number")
        return std::string(kBeyondRange);
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

std::string residual_text(double residual) {
  if (std::isnan(residual)) return "NaN";
  if (std::isinf(residual)) return residual > 0 ? "inf" : "-inf";
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, residual, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

ov::NativeOutcome wrap_result(PyResult first, const ov::ArgMap& args, const ProcedureEntry& proc) {
  if (!first.ok()) {
    const PyError& e = first.error();
    if (std::optional<std::string> sentence = arithmetic_refusal(e)) return NativeOutcome::refused(std::move(*sentence));
    if (e.kind == PyErrorKind::Value) return NativeOutcome::refused(e.message);
    if (debug_on()) debug_line("internal error: " + ov::error_kind_name(e));
    return NativeOutcome::not_computed();
  }
  const Value result = std::move(first).value();
  if (!result.is_dict()) return NativeOutcome::not_computed();

  std::vector<ov::OutputValue> outputs = ov::answer_storage::values();
  outputs.reserve(result.dict_items().size());
  for (const auto& [k, v] : result.dict_items()) {
    ov::OutputValue& o =
        k.is_str() ? outputs.emplace_back(std::string_view(k.as_str())) : outputs.emplace_back(ov::value_str(k));
    ov::value_to_output(v, o.value);
  }

  double residual = std::numeric_limits<double>::quiet_NaN();
  PyResult check = self_check(result, args, proc);
  if (check.ok()) {
    auto f = ov::value_to_f64(check.value());
    if (f.ok()) {
      residual = f.value();
    } else {
      check = std::move(f).error();
    }
  }
  if (!check.ok()) {
    if (debug_on()) debug_line("check error: " + ov::error_kind_name(check.error()));
    residual = std::numeric_limits<double>::quiet_NaN();
  }
  if (!(residual <= 1e-9) && debug_on()) debug_line("check failed: residual " + residual_text(residual));
  return NativeOutcome::computed_outputs(std::move(outputs), residual);
}

}  // namespace brellan
