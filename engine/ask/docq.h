// Documented-question templates and their matching. A documented question
// of the package becomes a template: its tokens plus value slots that say
// which token carries which input and how to read it. A question with the
// same shape, word for word outside the slots, is read exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ask/tokens.h"
#include "engine/core/coerce.h"
#include "engine/base/json.h"

namespace ov {
struct Package;
}

namespace ov::ask {

// How a slot reads the question's token at its position.
struct SlotKind {
  enum class Type : std::uint8_t { Number, Percent, Text, Unit, ListItem, List, ListText };
  Type type = Type::Number;
  bool integer = false;   // Number, ListItem: a whole number read as Int
  std::string unit;       // Text: appended after a blank; Unit: converted to SI
  bool negate = false;    // Text: the sign is flipped
  std::size_t index = 0;  // ListItem: the item's position in the list
  bool bracket = false;   // ListText: the text is wrapped in "[" and "]"

  static SlotKind number(bool integer) { return {Type::Number, integer, {}, false, 0, false}; }
  static SlotKind percent() { return {Type::Percent, false, {}, false, 0, false}; }
  static SlotKind text(std::string unit, bool negate) { return {Type::Text, false, std::move(unit), negate, 0, false}; }
  static SlotKind unit_of(std::string unit) { return {Type::Unit, false, std::move(unit), false, 0, false}; }
  static SlotKind list_item(std::size_t index, bool integer) { return {Type::ListItem, integer, {}, false, index, false}; }
  static SlotKind list() { return {Type::List, false, {}, false, 0, false}; }
  static SlotKind list_text(bool bracket) { return {Type::ListText, false, {}, false, 0, bracket}; }
  friend bool operator==(const SlotKind&, const SlotKind&) = default;
};

// A slot that reads the token at `token` by `kind`.
struct TokenSource {
  SlotKind kind;
  std::size_t token = 0;
  friend bool operator==(const TokenSource&, const TokenSource&) = default;
};

struct DocSlot {
  std::string symbol;
  // Fixed: the JSON value the template always produces; or a token to read.
  std::variant<Json, TokenSource> source;

  bool is_fixed() const { return source.index() == 0; }
  const Json& fixed() const { return std::get<0>(source); }
  const TokenSource& from_token() const { return std::get<1>(source); }
};

struct DocQuestion {
  std::vector<WordToken> tokens;  // trimmed
  std::vector<bool> exact;        // per token: compare by exact text
  std::string outcome;            // the documented outcome code, or empty
  std::string key;                // capability key of an answered question, else empty
  std::vector<DocSlot> slots;     // one per input, in the documented order
  std::optional<std::string> target;
};

using SlotValues = std::vector<std::pair<std::string, EngineValue>>;
// Input symbol to the slot found for it.
using SlotMap = std::map<std::string, TokenSource, std::less<>>;

// One courtesy phrase of trim_question: one or two lower-case words.
struct CourtesyPhrase {
  std::string_view first;
  std::string_view second;  // empty for a one-word phrase
};

// The 19 phrases, in the order they are tried.
std::span<const CourtesyPhrase> courtesy_phrases();

// The token range (start, end exclusive) that matching looks at: courtesy
// and command words at the start and ".", "?", "!" at the end left out.
std::pair<std::size_t, std::size_t> trim_question(std::span<const WordToken> tokens);

// The slot values of a trimmed question that has the template's shape; none
// when the shape differs or a slot does not read.
std::optional<SlotValues> match_doc_question(const DocQuestion& doc, std::span<const WordToken> tokens);

// A Word that is no stop word and is short or has a capital after its first
// character ("E", "V0", "eV", "MeV", "kT").
bool looks_like_symbol(const WordToken& token);

// The text without any white-space character.
std::string strip_white_space(std::string_view text);

// Whether the slots of `symbols`, all changed by one variant of a documented
// question, read back the variant's expected inputs from its trimmed tokens.
bool slots_read_back(const Package& package, std::span<const std::string> symbols,
                     std::span<const std::string> changed, const SlotMap& slot_of, std::string_view key,
                     std::span<const WordToken> tokens, const Json& expected, bool si_mode);

}  // namespace ov::ask
