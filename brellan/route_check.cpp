#include "brellan/route_check.h"

#include <atomic>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "brellan/body_input.h"
#include "brellan/shared/body.h"
#include "brellan/shared/rerun.h"
#include "engine/core/bridge.h"

namespace brellan {

namespace {

std::atomic<bool> check_on{false};
thread_local RouteCheck last;

// The body's run on the arguments made as `numbers` says; the arguments are
// released before it returns.
ov::PyResult run_body(const ProcedureEntry& proc, const ov::ArgMap& args, Numbers numbers) {
  BodyArguments values;
  const std::optional<std::size_t> n = body_arguments(proc, args, values, numbers);
  if (!n) return ov::err_other("a required input is missing");
  return proc.body(std::span<ov::Value>(values.data(), *n));
}

// A Dict of outputs with each multiprecision number rounded once to its
// double, as a JSON object; the error's text for a failure.
std::string narrowed_outputs(const ov::PyResult& r) {
  if (!r.ok()) return ov::error_kind_name(r.error());
  if (!r.value().is_dict()) return ov::value_to_result(r.value()).dump();
  std::vector<ov::DictPair> items;
  for (const ov::DictPair& item : r.value().dict_items())
    items.emplace_back(item.first, rerun::narrowed(Term(item.second)).value());
  return ov::value_to_result(ov::dict_from_pairs(std::move(items))).dump();
}

// The run with every number input exact, at kRerunDigits digits.
std::string forced_rerun(const ProcedureEntry& proc, const ov::ArgMap& args) {
  Body body;
  PrecisionRegion digits("workdps", Term(kRerunDigits));
  return narrowed_outputs(run_body(proc, args, Numbers::Exact));
}

}  // namespace

void set_route_check(bool on) { check_on.store(on, std::memory_order_relaxed); }

bool route_check_on() { return check_on.load(std::memory_order_relaxed); }

RouteCheck take_route_check() { return std::exchange(last, RouteCheck{}); }

ov::PyResult run_checked(const ProcedureEntry& proc, const ov::ArgMap& args) {
  last = RouteCheck{};
  ov::PyResult first = [&] {
    rerun::RangeFlagScope flags;
    ov::PyResult r = run_body(proc, args, Numbers::AsGiven);
    last.left_outside = rerun::range_flags_raised();
    return r;
  }();
  if (last.left_outside) last.rerun = forced_rerun(proc, args);
  return first;
}

}  // namespace brellan
