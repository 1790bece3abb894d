/*
 * Supplies small procedures whose answers have the shapes that figures are drawn from: lists,
 * matrices, objects, labels and node names. A JSON package declares their inputs and outputs, and
 * the functions below compute the values. They are registered by key during static initialisation
 * in the table of the figure fixture, whose dispatcher then finds them. A request goes through
 * drawn_figures, which solves it first and hands the answer on to make_figures, so the shared
 * controls act on these procedures too.
 */
#include "tests/engine/figures/drawn_fixture.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "engine/figures/builder.h"
#include "tests/engine/figures/fixture.h"

namespace ov::figfix {
namespace {

// Each key here must also be registered with add_procedure below, since the dispatcher answers an
// unknown key with not_computed. The output symbols are the names the functions put in their
// outcomes, and the type of an input decides which accessor its function may call, such as
// as_edges for "edges".
constexpr std::string_view kDrawnPackage = R"json({
  "distribution": "fixture", "version": "0.1", "model": "drawn",
  "kinds": {"length": {"unit": "m", "dim": ["0", "1"]}},
  "relations": [],
  "procedures": [
    {"key": "drawn_shapes", "name": "Shapes", "primary": "levels", "native": true, "method": "?", "inputs": [],
     "outputs": [{"symbol": "levels", "kind": "number", "meaning": "the levels"},
                 {"symbol": "rho", "kind": "number", "meaning": "Density matrix"},
                 {"symbol": "amp", "kind": "number", "meaning": "amplitudes"}],
     "structured_example": "solve('drawn_shapes')"},
    {"key": "drawn_object", "name": "Object", "primary": "info", "native": true, "method": "?", "inputs": [],
     "outputs": [{"symbol": "info", "kind": "number", "meaning": "the summary"}],
     "structured_example": "solve('drawn_object')"},
    {"key": "drawn_caesar", "name": "Caesar", "primary": "c", "native": true, "method": "?",
     "inputs": [{"symbol": "t", "kind": "number", "meaning": "the plain text", "type": "text"}],
     "outputs": [{"symbol": "c", "kind": "number", "meaning": "the cipher text"}],
     "structured_example": "solve('drawn_caesar', t='abc')"},
    {"key": "drawn_route", "name": "Route", "primary": "best_node", "native": true, "method": "?",
     "inputs": [{"symbol": "g", "kind": "number", "meaning": "the network", "type": "edges"}],
     "outputs": [{"symbol": "best_node", "kind": "number", "meaning": "the busiest node"},
                 {"symbol": "dist", "kind": "number", "meaning": "the weight at each node"},
                 {"symbol": "names", "kind": "number", "meaning": "the nodes"}],
     "structured_example": "solve('drawn_route', g='A-B 2')"},
    {"key": "drawn_points", "name": "Points", "primary": "cls", "native": true, "method": "?",
     "inputs": [{"symbol": "pts", "kind": "length", "meaning": "the points", "type": "matrix"},
                {"symbol": "w", "kind": "number", "meaning": "the normal", "type": "vector"},
                {"symbol": "b", "kind": "number", "meaning": "the offset", "type": "text"}],
     "outputs": [{"symbol": "cls", "kind": "number", "meaning": "the side of each point"},
                 {"symbol": "norm", "kind": "number", "meaning": "the unit normal"}],
     "structured_example": "solve('drawn_points')"},
    {"key": "drawn_vectors", "name": "Vectors", "primary": "twice", "native": true, "method": "?",
     "inputs": [{"symbol": "a", "kind": "length", "meaning": "a vector", "type": "vector"}],
     "outputs": [{"symbol": "twice", "kind": "length", "meaning": "twice a"},
                 {"symbol": "turned", "kind": "length", "meaning": "a turned left"}],
     "structured_example": "solve('drawn_vectors', a='1, 2')"}
  ]
})json";

Json numbers(const std::vector<double>& values) {
  std::vector<Json> items;
  for (double v : values) items.push_back(Json::number(v));
  return Json::array(std::move(items));
}

Json texts(const std::vector<std::string>& values) {
  std::vector<Json> items;
  for (const std::string& v : values) items.push_back(Json::string(v));
  return Json::array(std::move(items));
}

// Dereferences the lookup unchecked, so the symbol must be among the arguments; the reference
// lives as long as args.
const CoercedInput& arg(const ArgMap& args, std::string_view symbol) { return args.find(symbol)->second; }

// One value of each shape: a flat list of five, a 2 x 2 matrix as a list of rows, and an object of
// two numbers.
NativeOutcome shapes(const ArgMap&) {
  return NativeOutcome::computed(
      {{"levels", numbers({1, 4, 9, 16, 25})},
       {"rho", Json::array({numbers({0.5, 0.5}), numbers({0.5, 0.5})})},
       {"amp", Json::object({{"up", Json::number(0.6)}, {"down", Json::number(0.8)}})}},
      0.0);
}

// Mixes a number and a text in one object, so that just one member can be drawn as a bar.
NativeOutcome object(const ArgMap&) {
  return NativeOutcome::computed(
      {{"info", Json::object({{"count", Json::number(std::int64_t{3})}, {"kind", Json::string("odd")}})}}, 0.0);
}

// Moves a letter 3 places within its own case and wraps by the remainder: 'y' is 24, 24 + 3 = 27,
// 27 % 26 = 1, which is 'b'. Other characters pass unchanged.
char shifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>('a' + (c - 'a' + 3) % 26);
  if (c >= 'A' && c <= 'Z') return static_cast<char>('A' + (c - 'A' + 3) % 26);
  return c;
}

NativeOutcome caesar(const ArgMap& args) {
  std::string text = arg(args, "t").as_text();
  std::transform(text.begin(), text.end(), text.begin(), shifted);
  return NativeOutcome::computed({{"c", Json::string(text)}}, 0.0);
}

// Adds the weight of each edge to both of its ends and answers with the heaviest node. Needs at
// least one edge, because the best node is dereferenced without a check for an empty list.
NativeOutcome route(const ArgMap& args) {
  std::vector<std::string> nodes;
  std::map<std::string, double> weight;
  for (const Edge& e : arg(args, "g").as_edges()) {
    for (const std::string& n : {e.from, e.to}) {
      // The vector keeps the nodes in order of first appearance, which the map, sorted by name,
      // would lose; dist and names both follow this order, so their entries pair up by index.
      if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
      // An edge without a weight counts as 1.
      weight[n] += e.weight.value_or(1);
    }
  }
  std::vector<double> dist;
  for (const std::string& n : nodes) dist.push_back(weight[n]);
  // On a tie max_element keeps the first, so the node seen earliest wins.
  const auto best = std::max_element(nodes.begin(), nodes.end(),
                                     [&](const std::string& a, const std::string& b) { return weight[a] < weight[b]; });
  return NativeOutcome::computed(
      {{"best_node", Json::string(*best)}, {"dist", numbers(dist)}, {"names", texts(nodes)}}, 0.0);
}

// Labels each row by its side of the line w.x = 1, the line that b = -1 describes; b itself is not
// read. A point on the line is "in". Rows and w need at least two entries.
NativeOutcome points(const ArgMap& args) {
  const std::vector<double>& w = arg(args, "w").as_vector();
  std::vector<std::string> sides;
  for (const auto& row : arg(args, "pts").as_matrix()) sides.push_back(w[0] * row[0] + w[1] * row[1] > 1 ? "out" : "in");
  return NativeOutcome::computed({{"cls", texts(sides)}, {"norm", numbers({w[0], w[1]})}}, 0.0);
}

// Reads the first two entries of a, which must exist. The turn is a quarter circle to the left:
// (x, y) becomes (-y, x).
NativeOutcome vectors(const ArgMap& args) {
  const std::vector<double>& a = arg(args, "a").as_vector();
  return NativeOutcome::computed({{"twice", numbers({2 * a[0], 2 * a[1]})}, {"turned", numbers({-a[1], a[0]})}},
                                 0.0);
}

// The && chain registers all six because add_procedure returns true each time; a false would skip
// the ones after it.
const bool drawn_registered = add_procedure("drawn_shapes", &shapes) && add_procedure("drawn_object", &object) &&
                              add_procedure("drawn_caesar", &caesar) && add_procedure("drawn_route", &route) &&
                              add_procedure("drawn_points", &points) && add_procedure("drawn_vectors", &vectors);

}  // namespace

const Package& drawn_package() {
  (void)drawn_registered;
  // Built once, on the first call. If reading the package throws, the static stays unset and the
  // next call tries again.
  static const Package pkg = [] {
    auto p = read_package(kDrawnPackage);
    if (!p) throw std::runtime_error("drawn fixture package: " + p.error());
    Package out = std::move(p).value();
    // Without this the keys registered above would not be reached: the table is searched by that
    // dispatcher alone.
    out.native = package().native;  // the figure fixture's dispatcher and controls
    return out;
  }();
  return pkg;
}

// The outcome is tested before the answer is moved into the SolvedRequest. The package, key and
// inputs must be the same in both calls, or the figures would be drawn from an answer to another
// request.
std::vector<fig::SvgFigure> drawn_figures(const std::string& key, const RequestInputs& inputs) {
  Answer answer = solve(drawn_package(), key, inputs, std::nullopt);
  if (answer.outcome != Outcome::Solved) return {};
  return fig::make_figures(drawn_package(), key, inputs, std::nullopt, std::nullopt, std::nullopt,
                           fig::SolvedRequest{std::move(answer), 10});
}

}  // namespace ov::figfix
