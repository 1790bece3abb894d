// Script runtime errors and results. Runtime operations never throw for a
// script error: they return a PyResult (a Value or a PyError) or a
// PyResultOf<T> for other result types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace ov {

// The eight error kinds, in this order. ZeroDivision, Overflow and Index carry
// no message.
enum class PyErrorKind : std::uint8_t {
  Value,         // a refusal meant for the user
  ZeroDivision,  // division or remainder by zero, zero to a negative power
  Overflow,      // beyond the range of a double, an infinite Float to an integer
  Type,          // an operand of a kind the operation does not take
  Key,           // a missing dictionary key; the message is the key's repr
  Index,         // a sequence index out of range
  Unsupported,   // a limit of this runtime ("an integer beyond 64 bits", "work limit")
  Other,         // any other failure
};

struct PyError {
  PyErrorKind kind = PyErrorKind::Other;
  std::string message;  // empty for the kinds without a message

  bool operator==(const PyError&) const = default;
};

PyError err_value(std::string message);
PyError err_zero_division();
PyError err_overflow();
PyError err_type(std::string message);
PyError err_key(std::string message);
PyError err_index();
PyError err_unsupported(std::string message);
PyError err_other(std::string message);
// The unsupported-operand error: Type "unsupported operand for {}".
PyError unsupported_operand(std::string_view op);

// The most characters of a text, or items of a list, that an operation
// builds from its inputs; a larger result is refused before it is built.
inline constexpr std::uint64_t kMaxResultItems = std::uint64_t{1} << 27;
// Unsupported "a result beyond 134217728 items".
inline PyError err_result_too_large() { return err_unsupported("a result beyond 134217728 items"); }

// Kind name: "Value", "ZeroDivision", ...
const char* error_kind_label(PyErrorKind kind);

// A text in double quotes as the diagnostics show it: quotes, backslashes
// and control characters escaped ("a \"b\"\n").
std::string debug_quoted(std::string_view text);

// The debug text used by procedure diagnostics: the kind's name alone for
// ZeroDivision, Overflow and Index, otherwise the name and the message as an
// escaped double-quoted string in parentheses: Type("a \"b\"").
std::string error_kind_name(const PyError& e);

// A T or a PyError. PyResult (= PyResultOf<Value>) is declared in value.h.
template <class T>
class PyResultOf {
 public:
  using value_type = T;

  PyResultOf(const T& v) : v_(std::in_place_index<0>, v) {}
  PyResultOf(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}
  PyResultOf(const PyError& e) : v_(std::in_place_index<1>, e) {}
  PyResultOf(PyError&& e) : v_(std::in_place_index<1>, std::move(e)) {}
  // Lets a value of a convertible type be returned directly (for example a
  // std::vector from a brace list) without naming T.
  template <class U,
            std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                                 !std::is_same_v<std::decay_t<U>, PyError> &&
                                 !std::is_same_v<std::decay_t<U>, PyResultOf>,
                             int> = 0>
  PyResultOf(U&& u) : v_(std::in_place_index<0>, T(std::forward<U>(u))) {}

  bool ok() const noexcept { return v_.index() == 0; }
  bool is_err() const noexcept { return v_.index() == 1; }
  explicit operator bool() const noexcept { return ok(); }

  // Accessors: the caller checks ok() first.
  T& value() & { return *std::get_if<0>(&v_); }
  const T& value() const& { return *std::get_if<0>(&v_); }
  T&& value() && { return std::move(*std::get_if<0>(&v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  PyError& error() & { return *std::get_if<1>(&v_); }
  const PyError& error() const& { return *std::get_if<1>(&v_); }
  PyError&& error() && { return std::move(*std::get_if<1>(&v_)); }

 private:
  std::variant<T, PyError> v_;
};

}  // namespace ov

// OV_TRY(decl, expr): evaluates expr (a PyResultOf<...>); on error returns the
// error from the enclosing function, otherwise declares/assigns decl from the
// value. Example: OV_TRY(double x, value_to_f64(v));
#define OV_TRY_CAT2(a, b) a##b
#define OV_TRY_CAT(a, b) OV_TRY_CAT2(a, b)
#define OV_TRY(decl, expr)                                        \
  auto OV_TRY_CAT(ov_try_, __LINE__) = (expr);                    \
  if (!OV_TRY_CAT(ov_try_, __LINE__).ok())                        \
    return std::move(OV_TRY_CAT(ov_try_, __LINE__)).error();      \
  decl = std::move(OV_TRY_CAT(ov_try_, __LINE__)).value()
