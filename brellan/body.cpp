#include "brellan/body.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "brellan/tidy.h"
#include "engine/script/worklimit.h"

namespace brellan {

thread_local constinit Body* Body::current_ = nullptr;

bool holds(const Term& condition) { return condition.ok() && ov::truth_value(condition.value()); }

namespace {

void refuse_if(const Term& condition, bool when, std::string_view message) {
  if (Body::halted() || !condition.ok()) return;
  if (ov::truth_value(condition.value()) == when) Body::fail(ov::err_value(std::string(message)));
}

// A recent literal: its address and the kept Str's payload (owned by the
// table of literal_str).
struct RecentLiteral {
  const char* text;
  ov::RcBox* str;
};
constexpr std::size_t kRecentSlots = 64;
thread_local constinit RecentLiteral recent[kRecentSlots] = {};

std::size_t recent_slot(const char* text) {
  return (reinterpret_cast<std::uintptr_t>(text) >> 3) % kRecentSlots;
}

}  // namespace

// Kept by address; a text that differs from the kept Str's (an address used
// again for another text) gets a fresh one. A literal met recently is found
// in a small table by its address before the full one is searched.
ov::Value literal_str(const char* text) {
  RecentLiteral& slot = recent[recent_slot(text)];
  if (slot.text == text) {
    ov::Value str = ov::Value::adopt(ov::ValueKind::Str, slot.str);
    slot.str->rc_retain();
    if (std::strcmp(str.as_str().c_str(), text) == 0) return str;
  }
  thread_local std::unordered_map<const char*, ov::Value> kept;
  ov::Value& str = kept[text];
  if (!str.is_str() || std::strcmp(str.as_str().c_str(), text) != 0) str = ov::value_from_str(text);
  slot = {text, str.payload()};
  return str;
}

void refuse_when(const Term& condition, std::string_view message) { refuse_if(condition, true, message); }
void refuse_unless(const Term& condition, std::string_view message) { refuse_if(condition, false, message); }

ov::PyResult result(Term v) {
  if (Body::halted()) return Body::first_error();
  return std::move(v).result();
}

bool charge_operations(std::uint64_t units) {
  for (std::uint64_t i = 0; i < units; ++i) {
    if (!ov::charge_work()) {
      Body::fail(ov::work_limit_error());
      return false;
    }
  }
  return true;
}

ov::PyResult outputs(std::initializer_list<Output> items) {
  if (Body::halted()) return Body::first_error();
  std::vector<ov::DictPair> pairs;
  pairs.reserve(items.size());
  for (const Output& o : items) {
    OV_TRY(ov::Value tidy, tidy_value(o.value.value()));
    pairs.emplace_back(literal_str(o.symbol), std::move(tidy));
  }
  return ov::dict_from_pairs(std::move(pairs));
}

PrecisionRegion::PrecisionRegion(std::string_view keyword, const Term& value) {
  if (Body::halted() || !value.ok()) return;
  ov::PyResultOf<std::uint64_t> previous = ov::enter_precision(keyword, value.value());
  if (!previous.ok()) Body::fail(previous.error());
}

}  // namespace brellan
