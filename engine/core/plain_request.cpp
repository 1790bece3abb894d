#include "engine/core/plain_request.h"

#include <bit>
#include <cstdint>
#include <tuple>
#include <utility>

#include "engine/base/json.h"
#include "engine/core/answer_storage.h"
#include "engine/core/request_value.h"

namespace ov {
namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Room for the inputs of most requests, taken at once.
constexpr std::size_t kUsualInputs = 8;

// The storage of the last request's inputs on this thread, emptied, for the
// next one's (give_back_inputs).
thread_local RequestInputs given_back;

class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : s_(text) {}

  std::optional<PlainRequest> read() {
    PlainRequest out;
    std::string_view inputs = "null";
    bool inputs_compact = true;
    bool has_key = false, has_inputs = false, has_target = false;
    if (!take('{')) return std::nullopt;
    do {
      const std::optional<std::string_view> name = plain_string();
      if (!name || !take(':')) return std::nullopt;
      if (*name == "key" && !has_key) {
        const std::optional<std::string_view> key = plain_string();
        if (!key) return std::nullopt;
        out.key = *key;
        has_key = true;
      } else if (*name == "target" && !has_target) {
        // The window names no target as null, which is no target at all.
        if (!take_null()) {
          const std::optional<std::string_view> target = plain_string();
          if (!target) return std::nullopt;
          out.target = std::string(*target);
        }
        has_target = true;
      } else if (*name == "inputs" && !has_inputs) {
        skip_space();
        const std::size_t start = pos_;
        spaced_ = false;
        if (!read_inputs(out.inputs)) return std::nullopt;
        inputs = s_.substr(start, pos_ - start);
        inputs_compact = !spaced_;
        has_inputs = true;
      } else {
        return std::nullopt;
      }
    } while (take(','));
    if (!has_key || !take('}') || !at_end()) return std::nullopt;
    write_fingerprint(out, inputs, inputs_compact);
    return out;
  }

 private:
  void skip_space() {
    if (pos_ == s_.size() || !is_json_space(s_[pos_])) return;  // compact text: the usual case
    spaced_ = true;
    do ++pos_;
    while (pos_ < s_.size() && is_json_space(s_[pos_]));
  }
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  bool take(char c) {
    skip_space();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool take_null() {
    skip_space();
    if (s_.substr(pos_, 4) != "null") return false;
    pos_ += 4;
    return true;
  }
  bool at_end() {
    skip_space();
    return pos_ == s_.size();
  }

  // A string of printable ASCII without escapes, without its quotes. Eight
  // bytes at a time: the first byte that needs a look ends it, and only a
  // quote ends it well.
  std::optional<std::string_view> plain_string() {
    if (!take('"')) return std::nullopt;
    const std::size_t start = pos_;
    while (s_.size() - pos_ >= 8) {
      static_assert(std::endian::native == std::endian::little);  // the lowest flag is the first byte
      if (const std::uint64_t flags = json_bytes_to_look_at(s_.data() + pos_)) {
        pos_ += static_cast<std::size_t>(__builtin_ctzll(flags)) / 8;
        if (s_[pos_] != '"') return std::nullopt;
        return s_.substr(start, pos_++ - start);
      }
      pos_ += 8;
    }
    for (; pos_ < s_.size(); ++pos_) {
      const auto b = static_cast<unsigned char>(s_[pos_]);
      if (b == '"') return s_.substr(start, pos_++ - start);
      if (b < 0x20 || b >= 0x80 || b == '\\') return std::nullopt;
    }
    return std::nullopt;
  }

  void skip_digits() {
    while (is_digit(peek())) ++pos_;
  }

  // A number in the JSON grammar, as written.
  std::optional<std::string_view> number() {
    skip_space();
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (is_digit(peek())) {
      skip_digits();
    } else {
      return std::nullopt;
    }
    if (peek() == '.') {
      ++pos_;
      if (!is_digit(peek())) return std::nullopt;
      skip_digits();
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!is_digit(peek())) return std::nullopt;
      skip_digits();
    }
    return s_.substr(start, pos_ - start);
  }

  // The inputs object: its values in order.
  bool read_inputs(RequestInputs& values) {
    if (!take('{')) return false;
    if (take('}')) return true;
    if (given_back.capacity() > values.capacity()) values = std::exchange(given_back, {});
    values.reserve(kUsualInputs);
    do {
      const std::optional<std::string_view> name = plain_string();
      if (!name || !take(':')) return false;
      skip_space();
      if (peek() == '"') {
        const std::optional<std::string_view> text = plain_string();
        if (!text) return false;
        values.emplace_back(std::piecewise_construct, std::forward_as_tuple(*name),
                            std::forward_as_tuple(EngineValue::text(std::string(*text))));
      } else {
        const std::optional<std::string_view> written = number();
        if (!written) return false;
        values.emplace_back(std::piecewise_construct, std::forward_as_tuple(*name),
                            std::forward_as_tuple(number_engine_value(*written)));
      }
    } while (take(','));
    return take('}');
  }

  static void append_quoted(std::string& out, std::string_view plain) {
    out += '"';
    out += plain;
    out += '"';
  }

  // The compact JSON of a read inputs object: its text without the white
  // space between tokens (its strings have no escapes, its numbers keep
  // their text).
  static void append_compact(std::string& out, std::string_view json) {
    const std::size_t at = out.size();
    out.resize(at + json.size());
    char* p = out.data() + at;
    bool in_string = false;
    for (const char c : json) {
      if (c == '"') in_string = !in_string;
      *p = c;
      p += in_string || !is_json_space(c);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
  }

  // [key, inputs, target] as the general route writes it.
  static void write_fingerprint(PlainRequest& out, std::string_view inputs, bool inputs_compact) {
    std::string& f = out.fingerprint;
    f = answer_storage::fingerprint();
    const std::size_t target_size = out.target ? out.target->size() + 2 : 4;
    f.reserve(out.key.size() + inputs.size() + target_size + 6);
    f += '[';
    append_quoted(f, out.key);
    f += ',';
    if (inputs_compact)
      f += inputs;
    else
      append_compact(f, inputs);
    f += ',';
    if (out.target)
      append_quoted(f, *out.target);
    else
      f += "null";
    f += ']';
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  bool spaced_ = false;  // white space was skipped between tokens
};

}  // namespace

std::optional<PlainRequest> read_plain_request(std::string_view text) { return PlainReader(text).read(); }

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every request's inputs have their own heap
// block, so that a use after release is still found.
void give_back_inputs(RequestInputs&&) {}
#else
void give_back_inputs(RequestInputs&& inputs) { answer_storage::keep_room(given_back, std::move(inputs), kUsualInputs); }
#endif

}  // namespace ov
