/*
 * Matches the names in a request to a relation's symbols, and puts quantities, units and solver
 * failures into words. resolve_symbol tries one reading after another, from the exact name to the
 * description, and gives no result rather than guess between several symbols. The message builders
 * share symbol_words for the name of a quantity and relation_kind_unit for its unit. A failure
 * from the solver is read twice: failure_outcome picks the outcome and explain_failure writes the
 * sentence. No state is kept between calls; the symbols and the package come in as arguments.
 */
#include "engine/core/relwords.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/base/join.h"
#include "engine/base/num.h"
#include "engine/base/unicode.h"

namespace ov {
namespace {

std::string replace_char(std::string_view s, char from, char to) {
  std::string out(s);
  for (char& c : out)
    if (c == from) c = to;
  return out;
}

// The single symbol that passes the test; null for none or several.
template <class Pred>
const RelationSymbol* only(const std::vector<RelationSymbol>& symbols, Pred pred) {
  const RelationSymbol* found = nullptr;
  for (const RelationSymbol& s : symbols) {
    if (!pred(s)) continue;
    // A second match ends the search with null, so an ambiguous name is never settled by the order
    // of the symbols.
    if (found) return nullptr;
    found = &s;
  }
  return found;
}

// Copies the name out, so the result does not depend on the life of the symbol list.
std::optional<std::string> name_of(const RelationSymbol* s) {
  if (!s) return std::nullopt;
  return s->name;
}

std::string sign_words(std::string_view sign) {
  if (sign == "nonnegative") return "zero or more";
  if (sign == "positive") return "greater than zero";
  // An empty or other sign also ends here, so that "it must be ..." still reads as a sentence.
  return "valid";
}

// floor(x) as a whole number.
std::string whole_floor(double x) {
  const double f = std::floor(x);
  // Keeps the cast below within the range of int64, which ends near 9.22e18. The negated test also
  // sends a NaN to format_number.
  if (!(std::fabs(f) < 9.2e18)) return format_number(f, 17);
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(f));
  return std::string(buf, r.ptr);
}

std::string decimal(std::size_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

}  // namespace

// The match is case-sensitive, and the pointer leads into the caller's vector, so it must not
// outlive it or a change to it.
const RelationSymbol* find_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name) {
  for (const RelationSymbol& s : symbols)
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<std::string> resolve_symbol(const std::vector<RelationSymbol>& symbols, const Package& package,
                                          std::string_view name) {
  // The exact name comes first, before any lowering of case, so "V" and "v" can be two symbols.
  if (const RelationSymbol* s = find_symbol(symbols, name)) return s->name;

  // A name with a slash is settled here: if kind and role do not fit exactly one symbol, no later
  // reading is tried. "speed/initial" asks for kind "speed" and role "initial"; "speed/" asks for
  // the role "plain".
  if (std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    std::string_view kind = name.substr(0, slash);
    std::string_view role = name.substr(slash + 1);
    if (role.empty()) role = "plain";
    return name_of(only(symbols, [&](const RelationSymbol& s) { return s.kind == kind && s.role == role; }));
  }

  // From here on case, outer spaces and the choice of underscore or space do not matter. "
  // Angular_Speed " gives the words "angular speed" for labels and descriptions, and the form
  // "angular_speed" for kinds.
  const std::string key = uni::to_lower(uni::trim(name));
  const std::string words = replace_char(key, '_', ' ');
  const std::string kind_form = replace_char(words, ' ', '_');
  // When several symbols share the kind this does not return, as a label of the same words may
  // still tell them apart.
  if (const RelationSymbol* s = only(symbols, [&](const RelationSymbol& s) { return s.kind == kind_form; }))
    return s->name;

  if (auto label = package.labels.find(words); label != package.labels.end()) {
    const Label& l = label->second;
    // only() returns null both for no match and for several, so this flag tells them apart. The
    // kind alone is tried only when no symbol has the label's tag as its role; if several have it,
    // the name stays unresolved.
    bool any_with_role = false;
    for (const RelationSymbol& s : symbols)
      if (s.kind == l.kind && s.role == l.tag) any_with_role = true;
    if (any_with_role)
      return name_of(only(symbols, [&](const RelationSymbol& s) { return s.kind == l.kind && s.role == l.tag; }));
    return name_of(only(symbols, [&](const RelationSymbol& s) { return s.kind == l.kind; }));
  }

  // Without the test for an empty description, a blank name could match a symbol that has none.
  return name_of(
      only(symbols, [&](const RelationSymbol& s) { return !s.desc.empty() && uni::to_lower(s.desc) == words; }));
}

std::string relation_kind_unit(const Package& package, std::string_view kind) {
  const Kind* k = find_kind(package, kind);
  return k ? k->unit : std::string();
}

std::string symbol_words(const RelationSymbol& symbol) {
  return symbol.desc.empty() ? replace_char(symbol.kind, '_', ' ') : symbol.desc;
}

std::string symbol_listing(const Relation& relation, const Package& package) {
  std::string out;
  for (const RelationSymbol& s : relation.symbols) {
    if (!out.empty()) out += ", ";
    out += s.name + " (" + replace_char(s.kind, '_', ' ');
    // "plain" is left unsaid; it is also the role that resolve_symbol takes when nothing follows
    // the slash.
    if (s.role != "plain") out += "/" + s.role;
    out += ", " + relation_kind_unit(package, s.kind) + ")";
  }
  return out;
}

std::vector<std::string> missing_descriptions(const std::vector<std::string>& names, const Relation& relation,
                                              const Package& package) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    const RelationSymbol* s = find_symbol(relation.symbols, name);
    if (!s) {
      // A name that is no symbol of the relation is listed bare, so the result keeps one entry for
      // each name.
      out.push_back(name);
      continue;
    }
    out.push_back(name + " (" + (s->desc.empty() ? s->kind : s->desc) + ", " +
                  relation_kind_unit(package, s->kind) + ")");
  }
  return out;
}

std::vector<std::string> example_arguments(const Relation& relation, std::string_view focus,
                                           const Package& package) {
  std::vector<std::string> out;
  for (const RelationSymbol& s : relation.symbols)
    if (s.name != focus) out.push_back(s.name + "='... " + relation_kind_unit(package, s.kind) + "'");
  return out;
}

std::vector<std::string> underscores_to_spaces(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(replace_char(t, '_', ' '));
  return out;
}

// --- Failures -----------------------------------------------------------------------

Outcome failure_outcome(const SolveFailure& failure) {
  switch (failure.kind) {
    case SolveFailure::Kind::Ambiguous: return Outcome::Ambiguous;
    case SolveFailure::Kind::OutOfRange:
    // These two are limits of double arithmetic, not proof of wrong inputs, hence a different
    // outcome from the sign failures.
    case SolveFailure::Kind::Cancelled: return Outcome::OutOfScope;
    case SolveFailure::Kind::SignViolated:
    case SolveFailure::Kind::NoAdmissibleValue:
    case SolveFailure::Kind::NoRealValue:
    // The size is out of range here too, but the sign of the result is already forbidden, so the
    // inputs are at fault.
    case SolveFailure::Kind::OutOfRangeSign: break;
  }
  return Outcome::InvalidInput;
}

std::string value_with_unit(double x, std::string_view unit) {
  std::string out = format_number(x, 4);
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  return out;
}

std::string explain_failure(const std::vector<RelationSymbol>& symbols, const Package& package,
                            const SolveFailure& failure, const NameMap<std::string>& notes) {
  // The symbol may be absent from the list; the text then uses the bare name, no unit and the word
  // "valid" for the sign.
  const RelationSymbol* s = find_symbol(symbols, failure.symbol);
  const std::string what = s ? symbol_words(*s) : failure.symbol;
  const std::string& name = failure.symbol;
  std::string unit = s ? relation_kind_unit(package, s->kind) : std::string();
  // The unit "1" is dropped so that a value reads "0.5" and not "0.5 1".
  if (unit == "1") unit.clear();
  const std::string suffix = unit.empty() ? std::string() : " " + unit;
  const std::string sign = sign_words(s ? std::string_view(s->sign) : std::string_view());
  const std::string sentence = "These inputs cannot all hold at once: check each value and its unit.";
  const std::string quantity = what + " (" + name + ")";

  switch (failure.kind) {
    case SolveFailure::Kind::SignViolated: {
      auto note = notes.find(name);
      // front() on an empty vector is undefined, so 0 is used when the failure carries no value.
      const double given = failure.values.empty() ? 0.0 : failure.values.front();
      return quantity + " must be " + sign + ", but it was given as " +
             (note != notes.end() ? note->second : value_with_unit(given, unit)) + ". Check this input.";
    }
    case SolveFailure::Kind::NoAdmissibleValue:
      return "with these inputs, " + quantity + " would come out as " +
             value_with_unit(failure.values.empty() ? 0.0 : failure.values.front(), unit) +
             ", which is impossible: it must be " + sign + ". " + sentence;
    case SolveFailure::Kind::NoRealValue:
      return "with these inputs, no real value of " + quantity +
             " satisfies the formula (it would need, for example, the square root or logarithm of a negative "
             "number, or a division by zero). " +
             sentence;
    case SolveFailure::Kind::Ambiguous: {
      std::vector<std::string> values;
      values.reserve(failure.values.size());
      for (double v : failure.values) values.push_back(value_with_unit(v, unit));
      return "these inputs allow " + decimal(failure.values.size()) + " values of " + quantity + ": " +
             join(values, ", ") +
             ". The formula alone cannot choose between them; use a capability or a condition that tells them "
             "apart.";
    }
    case SolveFailure::Kind::OutOfRange:
      // The exponent is a power of ten, and its sign tells underflow from overflow. Rounding down
      // turns -400.3 into "1e-401".
      if (failure.exponent < 0)
        return "with these inputs, " + quantity + " comes out at about 1e" + whole_floor(failure.exponent) + suffix +
               ", smaller than the smallest number this program can represent (about 1e-308): it is effectively "
               "zero.";
      return "with these inputs, " + quantity + " comes out at about 1e" + whole_floor(failure.exponent) + suffix +
             ", larger than the largest number this program can represent (about 1e308).";
    case SolveFailure::Kind::Cancelled:
      return "with these inputs " + quantity +
             " cannot be computed reliably: nearly equal quantities cancel in the formula and no digit of the "
             "result survives in double precision. Check each value and its unit.";
    case SolveFailure::Kind::OutOfRangeSign:
      // The exponent gives only the size, so the minus comes from failure.sign: sign -1, exponent
      // 400.7 and unit "m" give "-1e400 m".
      return "with these inputs, " + quantity + " would come out at about " + (failure.sign < 0 ? "-" : "") + "1e" +
             whole_floor(failure.exponent) + suffix + ", which is impossible: it must be " + sign + ". " + sentence;
  }
  // Each enumerator returns above; this covers a kind outside the enumeration.
  return {};
}

std::string precision_message(const Relation& relation, const RelationSymbol& target, double v, unsigned digits,
                              const Package& package) {
  const std::string what = symbol_words(target);
  const std::string tail =
      ". Give the inputs with more significant digits, or check that they are not almost equal by mistake.";
  // With one certain digit or none, no value is shown at all, since it would suggest more than is
  // known.
  if (digits <= 1)
    return relation.name + ": with these inputs " + what + " (" + target.name +
           ") cannot be computed reliably: nearly equal quantities cancel in the formula" + tail;
  std::string unit = relation_kind_unit(package, target.kind);
  const std::string suffix = (unit.empty() || unit == "1") ? std::string() : " " + unit;
  // The same count is stated and used to format the value, so the text shows no digit beyond the
  // certain ones: 1.23456 with 3 digits reads as 1.23.
  return relation.name + ": with these inputs only about " + decimal(digits) + " significant digits of " + what +
         " (" + target.name + ") are certain (nearly equal quantities cancel in the formula): " + what +
         " \u2248 " + format_number(v, digits) + suffix + tail;
}

}  // namespace ov
