/*
 * Reads numbers from a token list together with what is written around them. Whether white space
 * precedes a token decides most cases: glued tokens form ratios, names such as "carbon-14" and the
 * later parts of units. Ratio detection is the base, since the other checks need the position of a
 * number's last token before they look for a unit.
 */
#include "engine/ask/stated.h"

#include <cmath>

#include "engine/base/num.h"


namespace ov::ask {
namespace {

constexpr std::size_t kMaxUnitTokens = 7;

bool glued_symbol(const WordToken& t, std::string_view text) { return t.is_symbol() && !t.spaced && t.text == text; }

bool glued_number(const WordToken& t) { return t.is_number() && !t.spaced; }

}  // namespace

bool is_ratio_slash(std::span<const WordToken> tokens, std::size_t at) {
  if (at == 0 || at + 1 >= tokens.size() || !glued_symbol(tokens[at], "/")) return false;
  if (!tokens[at - 1].is_number() || !glued_number(tokens[at + 1])) return false;
  // A zero or non-finite denominator is refused here, so stated_number can divide without
  // checking.
  const double b = tokens[at + 1].value;
  return std::isfinite(b) && b != 0.0;
}

StatedNumber stated_number(std::span<const WordToken> tokens, std::size_t at) {
  const WordToken& a = tokens[at];
  // For "3/2" at position 0 the slash is at 1, giving the value 1.5 and 2 as the last position.
  if (is_ratio_slash(tokens, at + 1)) {
    const WordToken& b = tokens[at + 2];
    return StatedNumber{a.value / b.value, a.text + "/" + b.text, at + 2, true};
  }
  return StatedNumber{a.value, a.text, at, false};
}

std::string stated_text(const StatedNumber& number) {
  return number.ratio ? float_repr(number.value) : number.text;
}

std::optional<UnitReading> unit_after(std::span<const WordToken> tokens, std::size_t last) {
  const std::size_t first = last + 1;
  if (first < tokens.size() && tokens[first].is_word() && first + 1 < tokens.size()) {
    const WordToken& sign = tokens[first + 1];
    if (sign.text == "=") return std::nullopt;
    if (sign.text == ":" && first + 2 < tokens.size() && tokens[first + 2].is_number()) return std::nullopt;
  }
  return read_unit_tokens(tokens, last);
}

bool is_name_number(std::span<const WordToken> tokens, std::size_t at, std::size_t last) {
  if (at >= 2 && !tokens[at].spaced && glued_symbol(tokens[at - 1], "-") && tokens[at - 2].is_word()) return true;
  if (last + 1 < tokens.size() && tokens[last + 1].is_word() && !tokens[last + 1].spaced)
    return !unit_after(tokens, last);
  return false;
}

bool is_in_number_unit(std::span<const WordToken> tokens, std::size_t at) {
  if (is_ratio_slash(tokens, at)) return true;
  // A unit's first token follows its number; its later ones are glued on.
  if (at == 0 || (tokens[at].spaced && !tokens[at - 1].is_number())) return false;
  // The farthest start is nine tokens back: a ratio's last token lies two after its first, and up
  // to seven unit tokens follow. The comparison avoids unsigned wrap-around near the beginning.
  const std::size_t from = at > kMaxUnitTokens + 2 ? at - kMaxUnitTokens - 2 : 0;
  for (std::size_t j = at; j-- > from;) {
    if (!tokens[j].is_number()) continue;
    const StatedNumber n = stated_number(tokens, j);
    if (n.last >= at) return true;  // the denominator of a ratio
    const std::optional<UnitReading> unit = unit_after(tokens, n.last);
    // In "5 m/s" with a unit of three tokens, the number ends at 0 and the unit covers positions 1
    // to 3.
    if (unit && n.last + unit->count >= at) return true;
  }
  return false;
}

}  // namespace ov::ask
