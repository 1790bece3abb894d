#include "engine/core/plain_request.h"

#include <utility>

#include "engine/core/request_value.h"

namespace ov {
namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : s_(text) {}

  std::optional<PlainRequest> read() {
    PlainRequest out;
    std::string inputs = "null";
    bool has_key = false, has_inputs = false, has_target = false;
    if (!take('{')) return std::nullopt;
    do {
      const std::optional<std::string_view> name = plain_string();
      if (!name || !take(':')) return std::nullopt;
      if (*name == "key" && !has_key) {
        const std::optional<std::string_view> key = plain_string();
        if (!key) return std::nullopt;
        out.request.key = *key;
        has_key = true;
      } else if (*name == "target" && !has_target) {
        const std::optional<std::string_view> target = plain_string();
        if (!target) return std::nullopt;
        out.request.target = std::string(*target);
        has_target = true;
      } else if (*name == "inputs" && !has_inputs) {
        if (!read_inputs(out.request.inputs, inputs)) return std::nullopt;
        has_inputs = true;
      } else {
        return std::nullopt;
      }
    } while (take(','));
    if (!has_key || !take('}') || !at_end()) return std::nullopt;
    write_fingerprint(out, inputs);
    return out;
  }

 private:
  void skip_space() {
    while (pos_ < s_.size() && is_json_space(s_[pos_])) ++pos_;
  }
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  bool take(char c) {
    skip_space();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool at_end() {
    skip_space();
    return pos_ == s_.size();
  }

  // A string of printable ASCII without escapes, without its quotes.
  std::optional<std::string_view> plain_string() {
    if (!take('"')) return std::nullopt;
    const std::size_t start = pos_;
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

  // The inputs object: its values in order, and its compact JSON.
  bool read_inputs(RequestInputs& values, std::string& json) {
    if (!take('{')) return false;
    json = "{";
    if (take('}')) {
      json += '}';
      return true;
    }
    do {
      const std::optional<std::string_view> name = plain_string();
      if (!name || !take(':')) return false;
      if (json.size() > 1) json += ',';
      append_quoted(json, *name);
      json += ':';
      skip_space();
      if (peek() == '"') {
        const std::optional<std::string_view> text = plain_string();
        if (!text) return false;
        append_quoted(json, *text);
        values.emplace_back(std::string(*name), EngineValue::text(std::string(*text)));
      } else {
        const std::optional<std::string_view> written = number();
        if (!written) return false;
        json += *written;
        values.emplace_back(std::string(*name), json_to_engine_value(Json::number_text(std::string(*written))));
      }
    } while (take(','));
    json += '}';
    return take('}');
  }

  static void append_quoted(std::string& out, std::string_view plain) {
    out += '"';
    out += plain;
    out += '"';
  }

  // [key, inputs, target] as the general route writes it: plain strings
  // need no escapes, numbers keep their text.
  static void write_fingerprint(PlainRequest& out, const std::string& inputs) {
    std::string& f = out.fingerprint;
    f.reserve(out.request.key.size() + inputs.size() + 16);
    f += '[';
    append_quoted(f, out.request.key);
    f += ',';
    f += inputs;
    f += ',';
    if (out.request.target)
      append_quoted(f, *out.request.target);
    else
      f += "null";
    f += ']';
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<PlainRequest> read_plain_request(std::string_view text) { return PlainReader(text).read(); }

}  // namespace ov
