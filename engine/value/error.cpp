/*
 * Builds the runtime's error values and turns them into diagnostic text. The constructors pair a
 * kind with a message they take over, or with an empty one. For display, error_kind_name joins the
 * kind's label to the message, which debug_quoted escapes.
 */
#include "engine/value/error.h"

namespace ov {

PyError err_value(std::string message) { return {PyErrorKind::Value, std::move(message)}; }
PyError err_zero_division() { return {PyErrorKind::ZeroDivision, {}}; }
PyError err_overflow() { return {PyErrorKind::Overflow, {}}; }
PyError err_type(std::string message) { return {PyErrorKind::Type, std::move(message)}; }
PyError err_key(std::string message) { return {PyErrorKind::Key, std::move(message)}; }
PyError err_index() { return {PyErrorKind::Index, {}}; }
PyError err_unsupported(std::string message) { return {PyErrorKind::Unsupported, std::move(message)}; }
PyError err_other(std::string message) { return {PyErrorKind::Other, std::move(message)}; }

PyError unsupported_operand(std::string_view op) {
  std::string m = "unsupported operand for ";
  m += op;
  return err_type(std::move(m));
}

// Returns string literals, so the pointer stays valid for the whole run and is not freed.
const char* error_kind_label(PyErrorKind kind) {
  switch (kind) {
    case PyErrorKind::Value: return "Value";
    case PyErrorKind::ZeroDivision: return "ZeroDivision";
    case PyErrorKind::Overflow: return "Overflow";
    case PyErrorKind::Type: return "Type";
    case PyErrorKind::Key: return "Key";
    case PyErrorKind::Index: return "Index";
    case PyErrorKind::Unsupported: return "Unsupported";
    case PyErrorKind::Other: return "Other";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "Other";
}

std::string debug_quoted(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  // Unsigned, so bytes from 0x80 up are not negative: they fail the c < 0x20 test and UTF-8
  // sequences pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u{";
          if (c >= 0x10) out += hex[c >> 4];
          out += hex[c & 15];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string error_kind_name(const PyError& e) {
  std::string out = error_kind_label(e.kind);
  // Decided by kind, not by an empty message: a Type error without text still gives Type("").
  if (e.kind == PyErrorKind::ZeroDivision || e.kind == PyErrorKind::Overflow || e.kind == PyErrorKind::Index)
    return out;
  out += "(";
  out += debug_quoted(e.message);
  out += ")";
  return out;
}

}  // namespace ov
