#include "brellan/wrapper.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "brellan/residual.h"
#include "engine/core/bridge.h"
#include "engine/script/builtins.h"
#include "engine/script/methods.h"
#include "engine/script/order.h"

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

// The check's outcome: a value, or the error that made the check fail.
PyResult self_check(const Value& first, const ov::ArgMap& args, const ProcedureEntry& proc) {
  // Every input of the map, converted afresh.
  std::vector<ov::DictPair> pairs;
  pairs.reserve(args.size());
  for (const auto& [symbol, input] : args) pairs.emplace_back(ov::value_from_str(symbol), ov::input_to_value(input));
  const Value arguments = ov::dict_from_pairs(std::move(pairs));

  std::vector<Value> values;
  values.reserve(proc.arity());
  for (const InputDecl& in : proc.declared()) {
    if (in.optional) {
      OV_TRY(Value v, ov::method_call(arguments, "get",
                                      {ov::value_from_str(in.symbol), ov::value_from_str(in.default_text)}));
      values.push_back(std::move(v));
    } else {
      OV_TRY(Value v, ov::value_getitem(arguments, ov::value_from_str(in.symbol)));
      values.push_back(std::move(v));
    }
  }
  if (proc.trailing_false) {
    OV_TRY(Value v, ov::method_call(arguments, "get", {ov::value_from_str("reverse"), Value::from_bool(false)}));
    values.push_back(std::move(v));
  }

  PyResult second = proc.body(values);
  if (!second.ok()) {
    if (second.error().kind == PyErrorKind::Unsupported) return std::move(second).error();
    return Value::from_float(std::numeric_limits<double>::infinity());
  }
  const Value again = std::move(second).value();

  Value r = Value::from_float(0.0);
  OV_TRY(Value items, ov::method_call(again, "items", {}));
  OV_TRY(ov::ValueIter it, ov::iter_start(items));
  while (std::optional<Value> item = ov::iter_next(it)) {
    OV_TRY(std::vector<Value> kv, ov::value_iter(*item));
    if (kv.size() != 2) return ov::err_value("unpack");
    OV_TRY(bool present, ov::contains(first, kv[0]));
    if (!present) return Value::from_float(std::numeric_limits<double>::infinity());
    OV_TRY(Value before, ov::value_getitem(first, kv[0]));
    OV_TRY(Value e, value_residual(before, kv[1]));
    const Value pair[2] = {r, e};
    OV_TRY(Value m, ov::builtin_min_max(pair, true));
    r = std::move(m);
  }
  return r;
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
    if (e.kind == PyErrorKind::Value) return NativeOutcome::refused(e.message);
    if (debug_on()) debug_line("internal error: " + ov::error_kind_name(e));
    return NativeOutcome::not_computed();
  }
  const Value result = std::move(first).value();
  if (!result.is_dict()) return NativeOutcome::not_computed();

  std::vector<std::pair<std::string, ov::Json>> outputs;
  outputs.reserve(result.dict_items().size());
  for (const auto& [k, v] : result.dict_items()) outputs.emplace_back(ov::value_str(k), ov::value_to_result(v));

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
  return NativeOutcome::computed(std::move(outputs), residual);
}

}  // namespace brellan
