// Reads arbitrary bytes as a request to a small package whose one capability
// declares an input of every coerced type (integer, choice, vector, matrix,
// edges, text, boolean), with limits. A JSON object is the request text as
// it stands; other bytes are one input's value: the first byte picks the
// input, the rest is its value (JSON when it reads as JSON, else a text).
// Whatever the engine hands the dispatcher keeps the declared limits (a
// vector's component beyond the doubles is handed on as the infinity of its
// sign with its decimal kept), every answer is a JSON object with a known
// outcome, and the same request gives the same answer again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/unicode.h"
#include "engine/core/native.h"
#include "engine/core/pack.h"
#include "engine/core/solve_json.h"
#include "engine/core/typed_number.h"
#include "fuzz/fixture.h"

namespace {

constexpr std::string_view kPackage = R"json({
  "distribution": "fuzz", "model": "fuzz", "version": "1",
  "kinds": {"ratio": {"unit": "1", "dim": []}},
  "relations": [],
  "procedures": [
    {"key": "typed", "name": "Typed inputs", "primary": "count", "native": true,
     "inputs": [
       {"symbol": "n", "kind": "number", "type": "integer", "required": false, "min": -5, "max": 1e15},
       {"symbol": "c", "kind": "number", "type": "choice", "required": false, "choices": ["H", "He", "Li ion"]},
       {"symbol": "v", "kind": "number", "type": "vector", "required": false, "min_length": 1, "max_length": 8},
       {"symbol": "m", "kind": "number", "type": "matrix", "required": false},
       {"symbol": "g", "kind": "number", "type": "edges", "required": false, "max_length": 12},
       {"symbol": "t", "kind": "number", "type": "text", "required": false, "min_length": 1, "max_length": 40},
       {"symbol": "b", "kind": "number", "type": "boolean", "required": false}],
     "outputs": [{"symbol": "count", "kind": "ratio", "meaning": "the inputs given"}]}]
})json";

constexpr std::string_view kSymbols[] = {"n", "c", "v", "m", "g", "t", "b"};

bool all_finite(const std::vector<double>& xs) {
  for (double x : xs)
    if (!std::isfinite(x)) return false;
  return true;
}

// Whether a vector's components are what the model reads: each a finite
// double, or the infinity of a decimal beyond the doubles that the engine
// keeps as typed (its sign, within the multiprecision numbers' range), which
// the model reads from its text.
bool vector_fits(const ov::CoercedInput& in) {
  const std::vector<double>& xs = in.as_vector();
  if (xs.empty() || xs.size() > 8 || in.typed_items.size() > xs.size()) return false;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (std::isfinite(xs[i])) continue;
    if (std::isnan(xs[i]) || i >= in.typed_items.size()) return false;
    const std::string& decimal = in.typed_items[i];
    if (decimal.empty() || ov::decimal_length(decimal) != decimal.size()) return false;
    const ov::TypedNumber typed = ov::TypedNumber::plain(decimal);
    if (ov::beyond_multiprecision(typed) || typed.exact(64).is_negative() != std::signbit(xs[i])) return false;
  }
  return true;
}

bool integer_fits(std::int64_t n) { return n >= -5 && n <= 1'000'000'000'000'000; }

bool choice_fits(const std::string& c) { return c == "H" || c == "He" || c == "Li ion"; }

bool matrix_fits(const std::vector<std::vector<double>>& m) {
  if (m.empty() || m[0].empty()) return false;
  for (const auto& row : m)
    if (row.size() != m[0].size() || !all_finite(row)) return false;
  return true;
}

bool node_fits(const std::string& name) { return !name.empty() && ov::uni::trim(name) == name; }

bool edges_fit(const std::vector<ov::Edge>& edges) {
  if (edges.size() > 12) return false;
  for (const ov::Edge& e : edges) {
    if (!node_fits(e.from) || !node_fits(e.to)) return false;
    if (e.weight.has_value() != edges[0].weight.has_value()) return false;
    if (e.weight && !std::isfinite(*e.weight)) return false;
  }
  return true;
}

bool text_fits(const std::string& t) {
  if (!ov::uni::valid_utf8(t)) return false;
  const std::size_t n = ov::uni::count_chars(t);
  return n >= 1 && n <= 40;
}

// Whether one coerced input keeps its declaration.
bool fits(std::string_view symbol, const ov::CoercedInput& in) {
  using K = ov::CoercedInput::Kind;
  const K k = in.kind();
  if (symbol == "n") return k == K::Integer && integer_fits(in.as_integer());
  if (symbol == "c") return k == K::Text && choice_fits(in.as_text());
  if (symbol == "v") return k == K::Vector && vector_fits(in);
  if (symbol == "m") return k == K::Matrix && matrix_fits(in.as_matrix());
  if (symbol == "g") return k == K::Edges && edges_fit(in.as_edges());
  if (symbol == "t") return k == K::Text && text_fits(in.as_text());
  if (symbol == "b") return k == K::Boolean;
  return false;
}

ov::NativeOutcome dispatch(std::string_view key, const ov::ArgMap& args) {
  if (key != "typed") std::abort();
  double count = 0;
  for (const auto& [symbol, in] : args) {
    if (!fits(symbol, in)) std::abort();
    ++count;
  }
  return ov::NativeOutcome::computed({{"count", ov::Json::number(count)}}, 0.0);
}

const ov::Package& package() {
  static const ov::Package p = fuzzing::read_fixture_package(kPackage, &dispatch);
  return p;
}

// The request: the bytes themselves when they read as a JSON object, else
// one input's value built from them; empty when there is none.
std::string request_text(std::string_view bytes) {
  const ov::JsonParse whole = ov::parse_json(bytes);
  if (whole.ok() && whole.value->is_object()) return std::string(bytes);
  if (bytes.empty()) return {};
  const std::string_view symbol = kSymbols[static_cast<unsigned char>(bytes[0]) % std::size(kSymbols)];
  const std::string_view rest = bytes.substr(1);
  if (!ov::uni::valid_utf8(rest)) return {};
  const ov::JsonParse value = ov::parse_json(rest);
  ov::Json input = value.ok() ? *value.value : ov::Json::string(std::string(rest));
  return ov::Json::object({{"key", ov::Json::string("typed")},
                           {"inputs", ov::Json::object({{std::string(symbol), std::move(input)}})}})
      .dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string request = request_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (request.empty()) return 0;
  const std::string answer = ov::solve_json(package(), request);
  const ov::Json checked = fuzzing::checked_answer(answer);
  if (checked.find("outcome")->as_string() == "INVALID_INPUT" && checked.find("message")->as_string().empty())
    std::abort();
  if (ov::solve_json(package(), request) != answer) std::abort();
  return 0;
}
