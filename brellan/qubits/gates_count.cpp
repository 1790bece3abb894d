// The plain scan behind count_sound_gates. It follows the token and angle
// patterns of the readers for ASCII text: a gate name (the alternatives in
// the patterns' order, the first that fits being the only one that can
// read), its qubit digits, an optional angle in parentheses and one
// separator. Where the patterns could read the text differently or not at
// all, the scan gives up and leaves the text to the readers.
#include "brellan/qubits/gates_count.h"

#include <array>

namespace brellan {
namespace {

// The blanks every reading of the text agrees on; other control bytes and
// bytes beyond ASCII end the scan.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// An angle's number or denominator longer than this is left to the reader:
// a shorter one and the quotient of two stay far from overflow.
constexpr std::size_t kLongestPlainNumber = 100;

constexpr std::array<std::string_view, 13> kOneQubitNames = {"SDG", "TDG", "RX", "RY", "RZ", "H", "X",
                                                             "Y",   "Z",   "S",  "T",  "I",  "P"};

bool names_angle_gate(std::string_view name) { return name == "RX" || name == "RY" || name == "RZ" || name == "P"; }

class Scan {
 public:
  explicit Scan(std::string_view text) : s_(text) {}

  bool at_end() const { return pos_ == s_.size(); }
  char peek() const { return at_end() ? '\0' : s_[pos_]; }
  std::size_t skip_blanks() {
    const std::size_t start = pos_;
    while (is_blank(peek())) ++pos_;
    return pos_ - start;
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // A word of the language, letters in any case.
  bool take_word(std::string_view word) {
    if (s_.size() - pos_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (upper(s_[pos_ + i]) != word[i]) return false;
    pos_ += word.size();
    return true;
  }
  // A word exactly as written (the angle's "pi" is case-sensitive).
  bool take_exact(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  std::size_t digits() {
    const std::size_t start = pos_;
    while (is_digit(peek())) ++pos_;
    return pos_ - start;
  }
  std::size_t pos() const { return pos_; }
  void set_pos(std::size_t pos) { pos_ = pos; }
  std::string_view text() const { return s_; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

// The first one-qubit name at the scan's place, in the pattern's order.
std::string_view one_qubit_name(Scan& scan) {
  for (const std::string_view name : kOneQubitNames)
    if (scan.take_word(name)) return name;
  return {};
}

// A number of the angle language (12, 1.5, 3., .5); how many bytes it
// took and whether a digit other than 0 stands in it.
struct PlainNumber {
  std::size_t size = 0;
  bool nonzero = false;
};
PlainNumber plain_number(Scan& scan, bool may_start_with_point) {
  const std::size_t start = scan.pos();
  const std::size_t whole = scan.digits();
  if (whole == 0 && !(may_start_with_point && scan.peek() == '.')) return {};
  if (scan.take('.') && scan.digits() == 0 && whole == 0) {
    scan.set_pos(start);
    return {};
  }
  PlainNumber n{scan.pos() - start, false};
  for (std::size_t i = start; i < scan.pos(); ++i) n.nonzero |= is_digit(scan.text()[i]) && scan.text()[i] != '0';
  return n;
}

// Whether an angle text reads to a finite number: sign, number, "*", pi,
// "/" denominator, with blanks between, a number or pi present, and a
// denominator that is not zero.
bool sound_angle(std::string_view text) {
  Scan scan(text);
  scan.skip_blanks();
  if (!scan.take('-')) scan.take('+');
  scan.skip_blanks();
  const PlainNumber number = plain_number(scan, true);
  scan.skip_blanks();
  scan.take('*');
  scan.skip_blanks();
  const bool pi = scan.take_exact("pi");
  if (number.size == 0 && !pi) return false;
  if (number.size > kLongestPlainNumber) return false;
  scan.skip_blanks();
  if (scan.take('/')) {
    scan.skip_blanks();
    const PlainNumber denominator = plain_number(scan, false);
    if (!denominator.nonzero || denominator.size > kLongestPlainNumber) return false;
    scan.skip_blanks();
  }
  return scan.at_end();
}

// The optional angle in parentheses after a one-qubit name: whether the
// gate is sound with what follows (an angle gate needs a sound angle, a
// fixed gate takes none).
bool sound_angle_part(Scan& scan, std::string_view name) {
  const std::size_t after_name = scan.pos();
  scan.skip_blanks();
  if (!scan.take('(')) {
    scan.set_pos(after_name);
    return !names_angle_gate(name);
  }
  const std::size_t open = scan.pos();
  const std::size_t close = scan.text().find(')', open);
  if (close == std::string_view::npos) return false;
  scan.set_pos(close + 1);
  return names_angle_gate(name) && sound_angle(scan.text().substr(open, close - open));
}

// The separator after a gate: a comma, a blank or the end of the text,
// with blanks before it.
bool separator(Scan& scan) {
  const std::size_t blanks = scan.skip_blanks();
  return scan.take(',') || scan.at_end() || blanks > 0;
}

bool sound_single_gate(Scan& scan) {
  const std::string_view name = one_qubit_name(scan);
  return !name.empty() && sound_angle_part(scan, name);
}

bool sound_pair_gate(Scan& scan) {
  if (scan.take_word("CNOT") || scan.take_word("CX")) return scan.take_word("01") || scan.take_word("10");
  if (scan.take_word("CZ") || scan.take_word("SWAP")) return true;
  const std::string_view name = one_qubit_name(scan);
  if (name.empty() || !(scan.take('0') || scan.take('1'))) return false;
  return sound_angle_part(scan, name);
}

bool plain_ascii(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (b < 0x20 && !is_blank(c))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> count_sound_gates(std::string_view text, GateLanguage language) {
  if (text.empty() || !plain_ascii(text)) return std::nullopt;  // no gate at all is the readers' refusal
  Scan scan(text);
  std::size_t count = 0;
  while (!scan.at_end()) {
    scan.skip_blanks();
    const bool sound = language == GateLanguage::Single ? sound_single_gate(scan) : sound_pair_gate(scan);
    if (!sound || !separator(scan)) return std::nullopt;
    ++count;
  }
  return count;
}

}  // namespace brellan
