/*
 * Carries values across the border in both directions. On the way in, a coerced input is switched
 * on its kind and rebuilt as a script value, with matrices and edges assembled row by row and
 * tuple by tuple. On the way out, ResultWriter walks a script value recursively and builds the
 * JSON tree, keeping a stack of the containers it is inside so that a cycle ends in null. What has
 * no JSON form becomes null too, or display text for symbolic values.
 */
#include "engine/core/bridge.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/sym/expr.h"

namespace ov {
namespace {

Json float_result(double x) {
  // JSON has no text for infinity or NaN, so null stands in for them, also inside a Complex or a
  // list.
  if (!std::isfinite(x)) return Json::null();
  return Json::number(x + 0.0);  // -0.0 is written as 0
}

// Holds the state of one conversion. convert and container call each other, one level of nesting
// per pair of calls, and open_ is empty again once the outermost call returns.
class ResultWriter {
 public:
  Json convert(const Value& v) {
    switch (v.kind()) {
      case ValueKind::None:
      case ValueKind::Function:
      case ValueKind::Pattern:
      case ValueKind::Match:
        return Json::null();
      case ValueKind::Bool:
        return Json::boolean(v.as_bool());
      case ValueKind::Int:
        return Json::number(v.as_int());
      // The digits go out as number text, since a BigInt need not fit an int64 or a double. A
      // failed decimal conversion gives null.
      case ValueKind::BigInt: {
        auto digits = bigint_to_decimal(v.as_bigint());
        if (!digits) return Json::null();
        return Json::number_text(std::move(digits).value());
      }
      case ValueKind::Float:
        return float_result(v.as_float());
      case ValueKind::Complex:
        return Json::object({{"re", float_result(v.complex_re())}, {"im", float_result(v.complex_im())}});
      case ValueKind::Fraction:
        return float_result(nearest_double(v.as_fraction()));
      case ValueKind::Str:
        return Json::string(v.as_str());
      case ValueKind::List:
      case ValueKind::Tuple:
      case ValueKind::Set:
        // The loop is passed as a body so that container can mark v as open before any element is
        // converted.
        return container(v, [&] {
          std::vector<Json> items;
          const std::vector<Value>& src = v.is_set() ? v.set_items() : v.seq_items();
          items.reserve(src.size());
          for (std::size_t i = 0; i < src.size(); ++i) items.push_back(convert(src[i]));
          return Json::array(std::move(items));
        });
      case ValueKind::Dict:
        return container(v, [&] {
          std::vector<Json::Member> members;
          // Maps a key's text to its place in members. Keys 1 and "1" both read "1": the second
          // finds the first's place and overwrites the value there, so the object has one member,
          // in the first's position with the last value.
          std::unordered_map<std::string, std::size_t> index;
          const std::vector<DictPair>& entries = v.dict_items();
          for (std::size_t i = 0; i < entries.size(); ++i) {
            std::string name = value_str(entries[i].first);
            Json value = convert(entries[i].second);
            // name is copied into the index here, which leaves it whole for the move into members
            // below.
            auto [it, fresh] = index.try_emplace(name, members.size());
            if (fresh)
              members.emplace_back(std::move(name), std::move(value));
            else
              members[it->second].second = std::move(value);
          }
          return Json::object(std::move(members));
        });
      case ValueKind::Expr: {
        Expr e = v.expr();
        std::vector<std::string> free;
        expr_free_symbols(e, free);
        // Without free symbols the expression is a constant and goes out as a number if it has a
        // double value. Otherwise it falls through to its display text.
        if (free.empty()) {
          auto x = expr_value_f64(e);
          if (x) return float_result(*x);
        }
        return Json::string(expr_display(e));
      }
      case ValueKind::Poly:
        return Json::string(expr_display(poly_as_expr(v.poly())));
      case ValueKind::Mpf:
        return float_result(mpf_to_f64(v.mpf()));
    }
    return Json::null();
  }

 private:
  // Converts a container unless it is already being converted further up.
  template <class F>
  Json container(const Value& v, F&& body) {
    // Containers are told apart by address, not by content. In [a, a] the list a is converted
    // twice in full, because it is popped after the first time; only a container nested in itself
    // meets its own box here.
    const RcBox* box = v.payload();
    for (const RcBox* open : open_)
      if (open == box) return Json::null();
    open_.push_back(box);
    Json out = body();
    open_.pop_back();
    return out;
  }

  // The containers now being converted, outermost first. The pointers are borrowed from the value
  // being converted.
  std::vector<const RcBox*> open_;
};

}  // namespace

Value input_to_value(const CoercedInput& input) {
  switch (input.kind()) {
    case CoercedInput::Kind::Number:
      // A number the double does not hold (zero, subnormal or infinite) as
      // the multiprecision number read from its text.
      if (input.typed && !(input.error < kNotHeldError)) [[unlikely]]
        return mpf_value(input.typed->exact());
      // A double that is merely rounded, such as the one for "0.1", has a finite error and passes
      // through here as a Float.
      return Value::from_float(input.as_number());
    case CoercedInput::Kind::Integer:
      return Value::from_int(input.as_integer());
    case CoercedInput::Kind::Text:
      return value_from_str(input.as_text());
    case CoercedInput::Kind::Boolean:
      return Value::from_bool(input.as_boolean());
    case CoercedInput::Kind::Vector:
      return list_from_floats(input.as_vector());
    case CoercedInput::Kind::Matrix: {
      std::vector<Value> rows;
      rows.reserve(input.as_matrix().size());
      for (const auto& row : input.as_matrix()) rows.push_back(list_from_floats(row));
      return list_from_vec(std::move(rows));
    }
    case CoercedInput::Kind::Edges: {
      std::vector<Value> edges;
      edges.reserve(input.as_edges().size());
      for (const Edge& e : input.as_edges()) {
        std::vector<Value> parts{value_from_str(e.from), value_from_str(e.to)};
        // The weight is appended only when present, so procedures get tuples of two or three
        // elements.
        if (e.weight) parts.push_back(Value::from_float(*e.weight));
        edges.push_back(tuple_from_vec(std::move(parts)));
      }
      return list_from_vec(std::move(edges));
    }
  }
  return Value();
}

Value input_to_exact_value(const CoercedInput& input) {
  if (input.typed) return mpf_value(input.typed->exact());
  // Requires a Number when nothing was typed, as as_number throws for other kinds. A double has 53
  // significant bits, so nothing is rounded.
  return mpf_value(MpFloat::from_double(input.as_number(), 53));
}

Json value_to_result(const Value& v) { return ResultWriter().convert(v); }

void value_to_output(const Value& v, ResultJson& out) {
  if (v.is_float())
    out.assign_number(v.as_float() + 0.0);  // -0.0 is written as 0
  else
    out = value_to_result(v);
}

}  // namespace ov
