// Str methods. The receiver is decoded into characters where positions
// matter; every result is a new value.
#include "engine/script/strmethods.h"

#include <string>

#include "engine/base/unicode.h"

namespace ov {

namespace {

using Args = std::span<const Value>;

// A required text argument: Type "missing argument" when absent, Type
// "a str is required" when not a Str.
PyResultOf<std::string_view> required_text(Args args, std::size_t i) {
  if (i >= args.size()) return err_type("missing argument");
  if (!args[i].is_str()) return err_type("a str is required");
  return std::string_view(args[i].as_str());
}

// An optional text argument: none when absent; Type "a str is required"
// when present but not a Str (None included).
PyResultOf<std::optional<std::string_view>> optional_text(Args args, std::size_t i) {
  if (i >= args.size()) return std::optional<std::string_view>();
  if (!args[i].is_str()) return err_type("a str is required");
  return std::optional<std::string_view>(args[i].as_str());
}

// The start of the searched text for a receiver of n characters: none when
// there is nothing to search.
PyResultOf<std::optional<std::size_t>> search_start(Args args, std::size_t n) {
  // The start is the second argument; when absent or None, the search begins at 0.
  if (args.size() < 2 || args[1].is_none()) return std::optional<std::size_t>(0);
  OV_TRY(std::int64_t s, value_to_i64(args[1]));
  const auto len = static_cast<std::int64_t>(n);
  // A negative start counts from the end and stops at 0. With 5 characters, -2 becomes 3 and -9
  // becomes 0, while 9 becomes 6 and so yields none. A start of exactly 5 is kept, because an
  // empty text can still be found at the very end.
  if (s < 0) s = s < -len ? 0 : len + s;
  else if (s > len + 1) s = len + 1;
  if (s > len) return std::optional<std::size_t>();
  return std::optional<std::size_t>(static_cast<std::size_t>(s));
}

Value int_value(std::size_t n) { return Value::from_int(static_cast<std::int64_t>(n)); }

// Serves both find and index, which differ only in what an absent text gives: -1 or a Value error.
// The text is decoded first so that the result counts characters: "a" in "éa" is at 1, though it
// is byte 2.
PyResult find_like(std::string_view text, Args args, bool fail_when_absent) {
  OV_TRY(std::string_view sub_text, required_text(args, 0));
  std::u32string hay = uni::to_u32(text);
  OV_TRY(std::optional<std::size_t> start, search_start(args, hay.size()));
  std::size_t pos = std::u32string::npos;
  // Without a start, pos keeps npos, so even an empty text counts as absent beyond the end.
  if (start) pos = hay.find(uni::to_u32(sub_text), *start);
  if (pos == std::u32string::npos) {
    if (fail_when_absent) return err_value("substring not found");
    return Value::from_int(-1);
  }
  return int_value(pos);
}

PyResult count_method(std::string_view text, Args args) {
  OV_TRY(std::string_view sub_text, required_text(args, 0));
  std::u32string hay = uni::to_u32(text);
  OV_TRY(std::optional<std::size_t> start, search_start(args, hay.size()));
  if (!start) return Value::from_int(0);
  std::u32string sub = uni::to_u32(sub_text);
  // An empty text matches before each remaining character and once at the end: "abc" from 1 gives
  // 3 - 1 + 1 = 3. The loop below could not handle it, since it moves on by the length of the
  // match and would stay in place.
  if (sub.empty()) return int_value(hay.size() - *start + 1);
  std::size_t count = 0;
  // Matches do not overlap: "aa" is counted twice in "aaaa", at 0 and 2.
  for (std::size_t pos = hay.find(sub, *start); pos != std::u32string::npos; pos = hay.find(sub, pos + sub.size()))
    ++count;
  return int_value(count);
}

bool ends_with(std::u32string_view hay, std::u32string_view suffix) {
  // The length test must come first; the sizes are unsigned, and a longer suffix would make the
  // subtraction wrap round.
  return hay.size() >= suffix.size() && hay.substr(hay.size() - suffix.size()) == suffix;
}

PyResult endswith_method(std::string_view text, Args args) {
  if (args.empty()) return err_type("missing argument");
  std::u32string hay = uni::to_u32(text);
  OV_TRY(std::optional<std::size_t> start, search_start(args, hay.size()));
  // Past the end, not even an empty suffix matches; a start exactly at the end leaves an empty
  // text, which an empty suffix does match.
  if (!start) return Value::from_bool(false);
  std::u32string_view searched = std::u32string_view(hay).substr(*start);
  const Value& suffix = args[0];
  if (suffix.is_str()) return Value::from_bool(ends_with(searched, uni::to_u32(suffix.as_str())));
  if (!suffix.is_tuple()) return err_type("a str is required");
  // Candidates are tried in order and the first match ends the loop, so an item after it is not
  // checked for its type. An empty tuple gives False.
  for (const Value& candidate : suffix.tuple_items()) {
    if (!candidate.is_str()) return err_type("a str is required");
    if (ends_with(searched, uni::to_u32(candidate.as_str()))) return Value::from_bool(true);
  }
  return Value::from_bool(false);
}

// Whether text with every old replaced by new stays within the result
// bound, counted before the result is built.
bool replacement_fits(std::string_view text, std::string_view old_text, std::string_view new_text) {
  const std::uint64_t chars = uni::count_chars(text);
  const std::uint64_t added = uni::count_chars(new_text);
  // With n characters there are n + 1 places to insert: "abc" with "-" becomes "-a-b-c-", 3 + 4 *
  // 1 = 7 characters.
  if (old_text.empty()) return chars + (chars + 1) * added <= kMaxResultItems;
  const std::uint64_t removed = uni::count_chars(old_text);
  // The result cannot be longer than the text, so its own length decides. This also keeps the
  // unsigned difference below from wrapping.
  if (added <= removed) return chars <= kMaxResultItems;
  // Both texts are whole UTF-8, so a byte match is a character match.
  std::uint64_t matches = 0;
  for (std::size_t pos = text.find(old_text); pos != std::string_view::npos;
       pos = text.find(old_text, pos + old_text.size()))
    ++matches;
  // The matches are counted from left to right without overlap, just as replace_method replaces
  // them. Replacing "X" by "123" in "aXbX" gives 4 + 2 * (3 - 1) = 8 characters.
  return chars + matches * (added - removed) <= kMaxResultItems;
}

PyResult replace_method(std::string_view text, Args args) {
  OV_TRY(std::string_view old_text, required_text(args, 0));
  OV_TRY(std::string_view new_text, required_text(args, 1));
  if (!replacement_fits(text, old_text, new_text)) return err_result_too_large();
  std::string out;
  // An empty old text needs its own branch: the general loop would find it at the same position
  // for ever.
  if (old_text.empty()) {
    // new before every character and at the end.
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t start = pos;
      uni::next_char(text, pos);
      out.append(new_text);
      out.append(text.substr(start, pos - start));
    }
    out.append(new_text);
    return value_from_string(std::move(out));
  }
  std::u32string hay = uni::to_u32(text);
  std::u32string old = uni::to_u32(old_text);
  std::u32string result;
  std::u32string repl = uni::to_u32(new_text);
  std::size_t from = 0;
  // The search goes on in the original text after each match, so inserted text is not searched
  // again: "aa" with "a" replaced by "aa" gives "aaaa" and ends.
  for (std::size_t pos = hay.find(old); pos != std::u32string::npos; pos = hay.find(old, from)) {
    result.append(hay, from, pos - from);
    result.append(repl);
    from = pos + old.size();
  }
  // Adds what follows the last match, or the whole text when there was none.
  result.append(hay, from, std::u32string::npos);
  return value_from_string(uni::to_utf8(result));
}

PyResult split_method(std::string_view text, Args args) {
  std::vector<Value> pieces;
  std::u32string hay = uni::to_u32(text);
  // Without a separator, a run of white space counts as one break and no empty pieces arise: "  a
  // b " gives "a" and "b", and a text of white space alone gives an empty list.
  if (args.empty()) {
    std::size_t i = 0;
    while (i < hay.size()) {
      while (i < hay.size() && uni::is_white_space(hay[i])) ++i;
      // White space at the end would otherwise add an empty piece.
      if (i == hay.size()) break;
      std::size_t start = i;
      while (i < hay.size() && !uni::is_white_space(hay[i])) ++i;
      pieces.push_back(value_from_string(uni::to_utf8(std::u32string_view(hay).substr(start, i - start))));
    }
    return list_from_vec(std::move(pieces));
  }
  if (!args[0].is_str()) return err_type("a str is required");
  std::u32string sep = uni::to_u32(args[0].as_str());
  // An empty separator gives each character as a piece, with an empty piece at both ends: "ab"
  // gives "", "a", "b", "". The loop below would not advance on it.
  if (sep.empty()) {
    pieces.push_back(value_from_str(""));
    for (char32_t c : hay) pieces.push_back(value_from_string(uni::to_utf8(std::u32string_view(&c, 1))));
    pieces.push_back(value_from_str(""));
    return list_from_vec(std::move(pieces));
  }
  std::size_t from = 0;
  // Here neighbouring separators do leave empty pieces: "a,,b" split at "," gives "a", "" and "b".
  for (std::size_t pos = hay.find(sep); pos != std::u32string::npos; pos = hay.find(sep, from)) {
    pieces.push_back(value_from_string(uni::to_utf8(std::u32string_view(hay).substr(from, pos - from))));
    from = pos + sep.size();
  }
  // The rest is added even when empty, so there is one piece more than there are separators, and
  // an empty text gives one empty piece.
  pieces.push_back(value_from_string(uni::to_utf8(std::u32string_view(hay).substr(from))));
  return list_from_vec(std::move(pieces));
}

PyResult join_method(std::string_view text, Args args) {
  if (args.empty()) return err_type("join");
  OV_TRY(std::vector<Value> items, value_iter(args[0]));
  std::string out;
  std::uint64_t chars = 0;
  const std::uint64_t separator = uni::count_chars(text);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is_str()) return err_type("a str is required");
    chars += (i ? separator : 0) + uni::count_chars(items[i].as_str());
    // The total counts characters, with a separator before each item but the first, and is tested
    // before anything is appended, so the text being built stays within the bound.
    if (chars > kMaxResultItems) return err_result_too_large();
    if (i) out.append(text);
    out.append(items[i].as_str());
  }
  return value_from_string(std::move(out));
}

PyResult strip_method(std::string_view text, Args args, bool leading, bool trailing) {
  OV_TRY(std::optional<std::string_view> chars_text, optional_text(args, 0));
  std::u32string hay = uni::to_u32(text);
  std::u32string chars;
  if (chars_text) chars = uni::to_u32(*chars_text);
  // The argument is a set of characters in no order, not a prefix or suffix: stripping "xy" from
  // "xyabx" leaves "ab". An absent argument means white space, but an empty one is an empty set
  // and removes nothing.
  auto removable = [&](char32_t c) {
    if (!chars_text) return uni::is_white_space(c);
    return chars.find(c) != std::u32string::npos;
  };
  std::size_t begin = 0;
  std::size_t end = hay.size();
  // Both loops stop where begin meets end, so a text made up only of removable characters becomes
  // empty.
  if (leading)
    while (begin < end && removable(hay[begin])) ++begin;
  if (trailing)
    while (end > begin && removable(hay[end - 1])) --end;
  return value_from_string(uni::to_utf8(std::u32string_view(hay).substr(begin, end - begin)));
}

std::string title_piece(std::string_view piece) {
  if (piece.empty()) return {};
  std::size_t pos = 0;
  uni::next_char(piece, pos);
  // The cut falls after the first whole character, so the bytes of a non-ASCII letter stay
  // together.
  return uni::to_upper(piece.substr(0, pos)) + uni::to_lower(piece.substr(pos));
}

std::string title_text(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    // Only a space begins a new word: "ab-cd EF" becomes "Ab-cd Ef". Each space is written back,
    // and two in a row enclose an empty piece, so the spacing is unchanged.
    std::size_t space = text.find(' ', from);
    out += title_piece(text.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from));
    if (space == std::string_view::npos) break;
    out.push_back(' ');
    from = space + 1;
  }
  return out;
}

PyError width_too_large() { return err_unsupported("a width beyond 1048576"); }

PyResult zfill_method(std::string_view text, Args args) {
  if (args.empty()) return err_type("zfill");
  OV_TRY(std::int64_t width, value_to_i64(args[0]));
  const auto n = static_cast<std::int64_t>(uni::count_chars(text));
  // Tested before the upper limit, so a text already wide enough comes back unchanged whatever its
  // length.
  if (width <= n) return value_from_str(text);
  if (width > kMaxStrWidth) return width_too_large();
  std::string zeros(static_cast<std::size_t>(width - n), '0');
  std::string out;
  // The sign stays in front of the zeros and counts towards the width: "-5" at width 4 gets two
  // zeros and becomes "-005".
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    out.push_back(text[0]);
    out += zeros;
    out.append(text.substr(1));
  } else {
    out = zeros;
    out.append(text);
  }
  return value_from_string(std::move(out));
}

enum class Justify { Left, Right, Center };

PyResult justify_method(std::string_view text, Args args, Justify how) {
  if (args.empty()) return err_type("width");
  OV_TRY(std::int64_t width, value_to_i64(args[0]));
  std::string fill = " ";
  if (args.size() >= 2) {
    if (!args[1].is_str()) return err_type("a str is required");
    std::string_view f = args[1].as_str();
    // Only the first character of the fill text is used, however many bytes it takes; an empty
    // fill text leaves the space in place.
    if (!f.empty()) {
      std::size_t pos = 0;
      uni::next_char(f, pos);
      fill = std::string(f.substr(0, pos));
    }
  }
  const auto n = static_cast<std::int64_t>(uni::count_chars(text));
  if (width <= n) return value_from_str(text);
  if (width > kMaxStrWidth) return width_too_large();
  const std::int64_t pad = width - n;
  std::int64_t left = 0;
  switch (how) {
    case Justify::Left: left = 0; break;
    case Justify::Right: left = pad; break;
    // When the padding is odd, the extra fill goes to the left only if the width is odd too. "ab"
    // at width 5 has padding 3 and gets 2 on the left and 1 on the right; "abc" at width 6 gets 1
    // and 2.
    case Justify::Center: left = pad / 2 + ((pad & 1) && (width & 1) ? 1 : 0); break;
  }
  std::string out;
  // The padding is counted in characters, so it is multiplied by the byte length of the fill.
  out.reserve(text.size() + static_cast<std::size_t>(pad) * fill.size());
  for (std::int64_t i = 0; i < left; ++i) out += fill;
  out.append(text);
  for (std::int64_t i = left; i < pad; ++i) out += fill;
  return value_from_string(std::move(out));
}

// Stops at the first character that fails. An empty text passes, so callers that need False for it
// test for emptiness themselves.
template <class Pred>
bool all_chars(std::string_view text, Pred pred) {
  std::size_t pos = 0;
  while (pos < text.size())
    if (!pred(uni::next_char(text, pos))) return false;
  return true;
}

// Some character passes unless all of them fail, so an empty text gives false.
template <class Pred>
bool any_char(std::string_view text, Pred pred) {
  return !all_chars(text, [&](char32_t c) { return !pred(c); });
}

}  // namespace

// Chooses the method by its name; an unknown name gives an Unsupported error that quotes it. The
// case methods and the tests whose names begin with "is" do not look at the arguments.
PyResult str_method(std::string_view text, std::string_view name, std::span<const Value> args) {
  if (name == "join") return join_method(text, args);
  if (name == "find") return find_like(text, args, false);
  if (name == "index") return find_like(text, args, true);
  if (name == "count") return count_method(text, args);
  if (name == "endswith") return endswith_method(text, args);
  if (name == "replace") return replace_method(text, args);
  if (name == "split") return split_method(text, args);
  if (name == "strip") return strip_method(text, args, true, true);
  if (name == "lstrip") return strip_method(text, args, true, false);
  if (name == "rstrip") return strip_method(text, args, false, true);
  if (name == "upper") return value_from_string(uni::to_upper(text));
  if (name == "lower") return value_from_string(uni::to_lower(text));
  if (name == "title") return value_from_string(title_text(text));
  if (name == "zfill") return zfill_method(text, args);
  if (name == "ljust") return justify_method(text, args, Justify::Left);
  if (name == "rjust") return justify_method(text, args, Justify::Right);
  if (name == "center") return justify_method(text, args, Justify::Center);
  if (name == "isdigit")
    return Value::from_bool(!text.empty() && all_chars(text, [](char32_t c) { return c >= '0' && c <= '9'; }));
  // Unlike its neighbours, this test is true for an empty text, as in Python.
  if (name == "isascii") return Value::from_bool(all_chars(text, [](char32_t c) { return c < 0x80; }));
  if (name == "isalpha") return Value::from_bool(!text.empty() && all_chars(text, uni::is_alphabetic));
  // Characters that are not letters do not count against the text, but one letter is required:
  // "A1" is upper case and "1" is not.
  if (name == "isupper")
    return Value::from_bool(any_char(text, uni::is_alphabetic) && !any_char(text, uni::is_lowercase));
  if (name == "islower")
    return Value::from_bool(any_char(text, uni::is_alphabetic) && !any_char(text, uni::is_uppercase));
  if (name == "isspace") return Value::from_bool(!text.empty() && all_chars(text, uni::is_white_space));
  return err_unsupported("str." + std::string(name));
}

}  // namespace ov
