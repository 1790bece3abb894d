// A value or a one-line error text: the return type of the engine's readers
// and evaluators, whose failures are messages, never exceptions.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace ov {

struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class Fallible {
 public:
  Fallible(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Fallible(Failure failure) : data_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(data_).message; }
  // The failure, to pass on from a function of another result type.
  Failure failure() const { return std::get<1>(data_); }

 private:
  std::variant<T, Failure> data_;
};

}  // namespace ov
