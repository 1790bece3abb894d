// The JSON reader: strict JSON, iterative (no depth limit), valid UTF-8,
// with the position of the first error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/unicode.h"

namespace ov {

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything that is not a hex digit, which read_hex4 takes as the sign of a bad
// escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The description is a bare pointer that is never copied or freed here, so it must point to text
// that outlives the reader. The string literals passed to fail() do.
struct Failure {
  const char* description;
  std::size_t pos;
};

enum class ContainerKind : std::uint8_t { Array, Object };
// Marks where a container's part of the shared stacks begins. In [1,{"a":2}] the array's frame has
// values 0 and keys 0. The object opens once 1 is stored, so its frame has values 1 and keys 0,
// and closing it takes values from index 1 and keys from index 0.
struct Frame {
  ContainerKind kind;
  std::size_t values;  // first index of this container's values
  std::size_t keys;    // first index of its keys (objects)
};

// The reader's stacks, kept per thread so that a small document is read
// without growing them afresh; emptied before each use and released after
// one that made them large.
struct ReaderStacks {
  std::vector<Frame> frames;
  std::vector<Json> values;
  std::vector<std::string> keys;
};
// Each Reader binds references to these stacks and clears them on construction, so a thread can
// have only one Reader in progress at a time.
thread_local ReaderStacks reader_stacks;

// Nesting lives in frames_ instead of the call stack. run() drives the loop, and the read_ methods
// each consume one token at pos_, returning false once fail() has recorded the reason. That false
// is passed straight up to run(), which turns failure_ into the result through error().
class Reader {
 public:
  explicit Reader(std::string_view text)
      : s_(text), frames_(reader_stacks.frames), values_(reader_stacks.values), keys_(reader_stacks.keys) {
    frames_.clear();
    values_.clear();
    keys_.clear();
  }
  ~Reader() {
    // Clearing a vector keeps its capacity, so a stack that grew past 64 entries is swapped with
    // an empty one to give the memory back. Smaller ones stay for the next document on this
    // thread.
    constexpr std::size_t kKept = 64;
    frames_.clear();
    values_.clear();
    keys_.clear();
    if (frames_.capacity() > kKept) std::vector<Frame>().swap(frames_);
    if (values_.capacity() > kKept) std::vector<Json>().swap(values_);
    if (keys_.capacity() > kKept) std::vector<std::string>().swap(keys_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  JsonParse run();

 private:
  using Kind = ContainerKind;

  bool eof() const { return pos_ >= s_.size(); }
  // Has no bounds check: callers test eof() first.
  char peek() const { return s_[pos_]; }
  void skip_space() {
    while (pos_ < s_.size() && is_json_space(s_[pos_])) ++pos_;
  }
  // Always returns false, so a caller can record the error and leave in one return statement.
  bool fail(const char* description, std::size_t at) {
    failure_ = Failure{description, at};
    return false;
  }
  // The innermost open container decides the wording. With no frame open, the top-level value
  // itself is missing.
  const char* eof_in_container() const {
    if (frames_.empty()) return "EOF while parsing a value";
    return frames_.back().kind == Kind::Array ? "EOF while parsing a list" : "EOF while parsing an object";
  }

  bool read_scalar(Json& out);
  bool read_string(std::string& out);
  bool read_hex4(unsigned& v);
  bool read_number(Json& out);
  bool read_literal(std::string_view word, Json value, Json& out);
  bool read_key();
  JsonParse error() const;

  std::string_view s_;
  std::size_t pos_ = 0;
  Failure failure_{"", 0};
  std::vector<Frame>& frames_;
  std::vector<Json>& values_;
  std::vector<std::string>& keys_;
};

bool Reader::read_hex4(unsigned& v) {
  v = 0;
  // Exactly four digits are taken: 00e9 builds up as 0, 0, 14, then 14 * 16 + 9 = 233.
  for (int k = 0; k < 4; ++k) {
    if (eof()) return fail("EOF while parsing a string", pos_);
    const int h = hex_value(peek());
    if (h < 0) return fail("invalid \\u escape", pos_);
    v = v * 16 + static_cast<unsigned>(h);
    ++pos_;
  }
  return true;
}

bool Reader::read_string(std::string& out) {
  // At the opening quote.
  ++pos_;
  out.clear();
  for (;;) {
    // Bytes that need no decoding are copied as one run. The run stops at a quote, a backslash, a
    // control character or a byte of 0x80 and above, each handled below.
    const std::size_t run = pos_;
    while (pos_ < s_.size()) {
      const auto b = static_cast<unsigned char>(s_[pos_]);
      if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
      ++pos_;
    }
    out.append(s_.data() + run, pos_ - run);
    if (eof()) return fail("EOF while parsing a string", pos_);
    const auto b = static_cast<unsigned char>(peek());
    if (b == '"') {
      ++pos_;
      return true;
    }
    if (b < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string", pos_);
    if (b >= 0x80) {
      std::size_t next = pos_;
      uni::next_char(s_, next);
      // No character that starts with a byte of 0x80 or above is one byte long in UTF-8, so an
      // advance of one means the sequence is ill-formed.
      if (next - pos_ == 1) return fail("invalid UTF-8", pos_);  // ill-formed sequence
      out.append(s_.data() + pos_, next - pos_);
      pos_ = next;
      continue;
    }
    // A backslash escape.
    const std::size_t escape = pos_;
    ++pos_;
    if (eof()) return fail("EOF while parsing a string", pos_);
    const char e = peek();
    ++pos_;
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        unsigned v;
        if (!read_hex4(v)) return false;
        // A low surrogate is valid only as the second half of a pair, and the branch below
        // consumes those, so one met here stands alone. Errors point at the backslash of the first
        // escape.
        if (v >= 0xDC00 && v <= 0xDFFF) return fail("lone surrogate in \\u escape", escape);
        if (v >= 0xD800 && v <= 0xDBFF) {
          if (s_.size() - pos_ < 2 || s_[pos_] != '\\' || s_[pos_ + 1] != 'u')
            return fail("lone surrogate in \\u escape", escape);
          pos_ += 2;
          unsigned low;
          if (!read_hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail("lone surrogate in \\u escape", escape);
          v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
        }
        uni::append_utf8(out, static_cast<char32_t>(v));
        break;
      }
      default:
        return fail("invalid escape", escape);
    }
  }
}

bool Reader::read_number(Json& out) {
  const std::size_t start = pos_;
  if (peek() == '-') ++pos_;
  if (eof() || !is_digit(peek())) return fail("invalid number", pos_);
  // A leading zero must be the whole integer part: 0.5 passes, while 01 fails at the 1.
  if (peek() == '0') {
    ++pos_;
    if (!eof() && is_digit(peek())) return fail("invalid number", pos_);
  } else {
    while (!eof() && is_digit(peek())) ++pos_;
  }
  if (!eof() && peek() == '.') {
    ++pos_;
    if (eof() || !is_digit(peek())) return fail("invalid number", pos_);
    while (!eof() && is_digit(peek())) ++pos_;
  }
  if (!eof() && (peek() == 'e' || peek() == 'E')) {
    ++pos_;
    if (!eof() && (peek() == '+' || peek() == '-')) ++pos_;
    if (eof() || !is_digit(peek())) return fail("invalid number", pos_);
    while (!eof() && is_digit(peek())) ++pos_;
  }
  // The matched text is stored unconverted, so 1.50 keeps its last zero and long numbers lose no
  // digits.
  out = Json::number_text(std::string(s_.substr(start, pos_ - start)));
  return true;
}

bool Reader::read_literal(std::string_view word, Json value, Json& out) {
  for (std::size_t k = 0; k < word.size(); ++k) {
    // Input that ends inside the word is reported as EOF at the end of the text (tru), but a wrong
    // letter is reported at the start of the word (trux).
    if (pos_ + k >= s_.size()) return fail("EOF while parsing a value", s_.size());
    if (s_[pos_ + k] != word[k]) return fail("expected value", pos_);
  }
  pos_ += word.size();
  out = std::move(value);
  return true;
}

// A scalar, or the start of a container (pushed as a frame; out untouched).
bool Reader::read_scalar(Json& out) {
  // run() deals with [ and { before calling this and has already ruled out the end of input, so
  // peek() has a byte to read.
  switch (peek()) {
    case '"': {
      std::string s;
      if (!read_string(s)) return false;
      out = Json::string(std::move(s));
      return true;
    }
    case 't': return read_literal("true", Json::boolean(true), out);
    case 'f': return read_literal("false", Json::boolean(false), out);
    case 'n': return read_literal("null", Json(), out);
    default:
      if (peek() == '-' || is_digit(peek())) return read_number(out);
      return fail("expected value", pos_);
  }
}

// After "{" or ",": a member name and its colon.
bool Reader::read_key() {
  skip_space();
  if (eof()) return fail("EOF while parsing an object", pos_);
  if (peek() != '"') return fail("key must be a string", pos_);
  std::string key;
  if (!read_string(key)) return false;
  skip_space();
  if (eof()) return fail("EOF while parsing an object", pos_);
  if (peek() != ':') return fail("expected `:`", pos_);
  ++pos_;
  keys_.push_back(std::move(key));
  return true;
}

// The outer loop reads one value or opens one container. The inner loop then hands each finished
// value to its parent and closes containers until a comma asks for another value or no frame is
// left.
JsonParse Reader::run() {
  Json value;
  for (;;) {
    // A value is expected here.
    skip_space();
    if (eof()) {
      fail(eof_in_container(), pos_);
      return error();
    }
    const char c = peek();
    if (c == '[') {
      ++pos_;
      skip_space();
      // Empty containers are finished here without a frame. Past this point a value or key must
      // follow, so a closing bracket would be an error.
      if (!eof() && peek() == ']') {
        ++pos_;
        value = Json::array({});
      } else {
        frames_.push_back({Kind::Array, values_.size(), keys_.size()});
        continue;
      }
    } else if (c == '{') {
      ++pos_;
      skip_space();
      if (!eof() && peek() == '}') {
        ++pos_;
        value = Json::object({});
      } else {
        // The frame is pushed before read_key() so that its keys index is taken before the first
        // key goes on the stack.
        frames_.push_back({Kind::Object, values_.size(), keys_.size()});
        if (!read_key()) return error();
        continue;
      }
    } else if (!read_scalar(value)) {
      return error();
    }

    // A value is complete: close containers until one wants more.
    bool more = false;
    while (!more) {
      if (frames_.empty()) {
        skip_space();
        if (!eof()) {
          fail("trailing characters", pos_);
          return error();
        }
        JsonParse done;
        done.value = std::move(value);
        return done;
      }
      values_.push_back(std::exchange(value, Json()));
      skip_space();
      // A copy, because the frame is popped below while its indexes have already been needed to
      // cut the stacks back.
      const Frame f = frames_.back();
      if (eof()) {
        fail(eof_in_container(), pos_);
        return error();
      }
      const char d = peek();
      if (d == ',') {
        ++pos_;
        skip_space();
        // Checked here to give a trailing comma its own message, placed at the closing bracket:
        // column 4 for [1,].
        if (!eof() && peek() == (f.kind == Kind::Array ? ']' : '}')) {
          fail("trailing comma", pos_);
          return error();
        }
        if (f.kind == Kind::Object && !read_key()) return error();
        more = true;
      } else if (f.kind == Kind::Array && d == ']') {
        ++pos_;
        std::vector<Json> items(std::make_move_iterator(values_.begin() + static_cast<std::ptrdiff_t>(f.values)),
                                std::make_move_iterator(values_.end()));
        // Drops the moved-from slots, leaving the parent's values on top. The finished array
        // becomes value, and the next turn of the inner loop pushes it for the parent.
        values_.resize(f.values);
        frames_.pop_back();
        value = Json::array(std::move(items));
      } else if (f.kind == Kind::Object && d == '}') {
        ++pos_;
        std::vector<Json::Member> members;
        members.reserve(values_.size() - f.values);
        // Keys and values pair up by position: read_key() runs before every value of an object,
        // and nested containers have already removed their own entries.
        for (std::size_t i = f.values, k = f.keys; i < values_.size(); ++i, ++k)
          members.emplace_back(std::move(keys_[k]), std::move(values_[i]));
        values_.resize(f.values);
        keys_.resize(f.keys);
        frames_.pop_back();
        value = Json::object(std::move(members));
      } else {
        fail(f.kind == Kind::Array ? "expected `,` or `]`" : "expected `,` or `}`", pos_);
        return error();
      }
    }
  }
}

JsonParse Reader::error() const {
  JsonParse r;
  const std::size_t at = std::min(failure_.pos, s_.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (s_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  r.error.description = failure_.description;
  r.error.line = line;
  r.error.column = uni::count_chars(s_.substr(line_start, at - line_start)) + 1;
  return r;
}

}  // namespace

JsonParse parse_json(std::string_view text) {
  Reader reader(text);
  return reader.run();
}

}  // namespace ov
