// A procedure of the model as the dispatcher and its wrapper see it: the
// capability key, the body, and the body's inputs in parameter order.
//
// A body takes one script value per input (and owns them) and returns a Dict
// of outputs or a PyError; a refusal of the inputs is a Value error. Topic
// folders declare their bodies with their natural signatures, and a row of
// the topic's table (its bodies.h) made with
// `procedure<&body>("key", {"a", "b"})` adapts them. The inputs are the
// package's, in its order: reading the package checks them (bind_bodies).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "brellan/shared/body.h"
#include "engine/core/native.h"
#include "engine/script/value.h"

namespace brellan {

// Reads the values of the span (one per parameter, in order), each with its
// bound, and leaves them as they are.
using BodyFn = ov::PyResult (*)(std::span<const Term> args);

// One input of a body: required, or optional with a Str default that takes
// its place when the request leaves it out.
struct InputDecl {
  std::string_view symbol;
  std::string_view default_text{};
  bool optional = false;

  constexpr InputDecl() = default;
  constexpr InputDecl(const char* s) : symbol(s) {}  // NOLINT: a required input
  constexpr InputDecl(std::string_view s, std::string_view def, bool opt)
      : symbol(s), default_text(def), optional(opt) {}
};

// An optional input with a text default.
constexpr InputDecl optional_input(std::string_view symbol, std::string_view default_text) {
  return InputDecl(symbol, default_text, true);
}

inline constexpr std::size_t kMaxInputs = 8;

// Room for a body's arguments (every declared input and the trailing flag),
// kept on the stack.
using BodyArguments = std::array<Term, kMaxInputs + 1>;

// A row of the dispatch table; as an ov::NativeBody it is what the
// procedure's record carries once the package is read.
struct ProcedureEntry : ov::NativeBody {
  std::string_view key;
  BodyFn body = nullptr;
  std::array<InputDecl, kMaxInputs> inputs{};
  std::size_t input_count = 0;
  // The body takes one more parameter than the package declares: a Bool
  // that is always False.
  bool trailing_false = false;

  constexpr std::span<const InputDecl> declared() const { return {inputs.data(), input_count}; }
  // Parameters of the body: the declared inputs and the trailing flag.
  constexpr std::size_t arity() const { return input_count + (trailing_false ? 1 : 0); }
};

namespace detail {

template <class F>
struct BodyArity;
template <class... A>
struct BodyArity<ov::PyResult (*)(A...)> {
  static constexpr std::size_t value = sizeof...(A);
};

// The body on the arguments, which stay as they are for a run again.
template <auto Body, std::size_t... I>
ov::PyResult call_spread(std::span<const Term> args, std::index_sequence<I...>) {
  return Body(args[I]...);
}

template <auto Body>
ov::PyResult call_body(std::span<const Term> args) {
  constexpr std::size_t n = BodyArity<decltype(Body)>::value;
  if (args.size() != n) return ov::err_other("wrong number of body arguments");
  return call_spread<Body>(args, std::make_index_sequence<n>{});
}

}  // namespace detail

// The model's dispatcher, and the dispatcher's steps for one row (the
// NativeBody's `run`): brellan/dispatch.cpp.
ov::NativeOutcome native_dispatch(std::string_view key, const ov::ArgMap& args);
ov::NativeOutcome run_procedure(const ov::NativeBody& row, const ov::ArgMap& args);

// A table row for a body of N parameters (N declared inputs, or N - 1 with
// `trailing_false`).
template <auto Body, std::size_t N>
constexpr ProcedureEntry procedure(std::string_view key, const InputDecl (&inputs)[N],
                                   bool trailing_false = false) {
  static_assert(N <= kMaxInputs);
  static_assert(detail::BodyArity<decltype(Body)>::value == N ||
                detail::BodyArity<decltype(Body)>::value == N + 1);
  ProcedureEntry e;
  e.run = &run_procedure;
  e.dispatcher = &native_dispatch;
  e.key = key;
  e.body = &detail::call_body<Body>;
  for (std::size_t i = 0; i < N; ++i) e.inputs[i] = inputs[i];
  e.input_count = N;
  e.trailing_false = trailing_false;
  return e;
}

}  // namespace brellan
