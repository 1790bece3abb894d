// The graph of an edges input, or of the answer's edge outputs, with its
// nodes on a circle or at the coordinates an input gives: the nodes the answer
// names filled, those the other inputs name ringed, and a list the answer
// gives node by node written under the nodes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/declared_input.h"
#include "engine/figures/kinds.h"
#include "engine/figures/plane.h"
#include "engine/figures/plot.h"
#include "engine/figures/svg.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

// Turns an edge list into an SVG graph: read_graph takes the edges from an input or from the
// answer and lists the distinct node names, then a position is found for each node, marks are
// gathered from outputs and inputs, and the drawing is written. Positions and per-node texts are
// matched to Graph::nodes by index, so that order must stay as read_graph left it. Edges are
// written before nodes because SVG paints later elements on top. Without a usable graph
// network_figure returns nullopt.
constexpr std::size_t kMaxEdges = 60;
constexpr std::size_t kMaxNodes = 32;
constexpr std::size_t kMaxWeightedEdges = 30;  // weights are written up to this many edges
constexpr std::size_t kMaxNodeList = 64;
constexpr std::size_t kSmallGraphNodes = 16;  // up to this many nodes are drawn larger
constexpr std::size_t kNodeLabelChars = 4;
// Looked for anywhere inside an output's symbol, so "node" is also found in "start_nodes".
constexpr std::string_view kFillWords[] = {"best", "most", "node", "nearest", "farthest"};

// Where the edges came from.
struct EdgeSource {
  std::string symbol;
  bool input = true;
};

// After read_graph this holds 1 to kMaxEdges edges and at most kMaxNodes distinct names, with both
// ends of every edge among them.
struct Graph {
  std::vector<Edge> edges;
  EdgeSource source;
  std::vector<std::string> nodes;
};

// --- Edges ----------------------------------------------------------------------------

// The first edges input that coerces to a list; empty when none does, or the
// first that does is empty.
std::optional<Graph> input_edges(const FigureContext& context) {
  for (const auto& [symbol, value] : context.request_inputs) {
    const InputDescriptor* d = find_descriptor(context.inputs, symbol);
    if (!d || d->type != "edges" || !d->declaration) continue;
    const std::optional<CoercedInput> c = coerce_declared(context.inputs, symbol, value);
    if (!c || c->kind() != CoercedInput::Kind::Edges) continue;
    // read_graph can't tell an empty list from no edges input at all: both give nullopt, and both
    // make it turn to the answer's edges.
    if (c->as_edges().empty()) return std::nullopt;
    return Graph{c->as_edges(), EdgeSource{symbol, true}, {}};
  }
  return std::nullopt;
}

// A string goes by its bare text, without the quotes of JSON. A numeric name must come out as
// value_name writes it, or the answer's marks miss the node.
std::string node_name(const Json& value) { return value.is_string() ? value.as_string() : value.dump(); }

// The edges of every "edge" output of the answer; none when one of them
// holds an element that is not a list of at least two values.
std::optional<Graph> answer_edges(const std::vector<OutputEntry>& outputs) {
  Graph g;
  g.source.input = false;
  for (const OutputEntry& e : outputs) {
    if (e.symbol.find("edge") == std::string::npos || !e.value.is_array()) continue;
    const auto& items = e.value.items();
    // The cap holds for one output at a time. Two edge outputs of 40 elements each still give 80
    // edges, which read_graph then refuses.
    for (std::size_t i = 0; i < std::min(items.size(), kMaxEdges); ++i) {
      if (!items[i].is_array() || items[i].items().size() < 2) return std::nullopt;
      // Only the two ends are read, so edges from the answer carry no weight.
      g.edges.push_back(Edge{node_name(items[i].items()[0]), node_name(items[i].items()[1]), std::nullopt});
    }
    g.source.symbol = e.symbol;
  }
  return g;
}

// The names keep the order of first appearance, which sets their order round the ellipse: edges
// B-A and A-C give B, A, C.
std::vector<std::string> node_list(const std::vector<Edge>& edges) {
  std::vector<std::string> nodes;
  const auto add = [&](const std::string& name) {
    if (std::find(nodes.begin(), nodes.end(), name) == nodes.end()) nodes.push_back(name);
  };
  for (const Edge& e : edges) {
    add(e.from);
    add(e.to);
  }
  return nodes;
}

std::optional<Graph> read_graph(const FigureContext& context) {
  // An edges input decides even when it holds too many edges to draw.
  std::optional<Graph> g = input_edges(context);
  if (!g) {
    if (context.outputs.empty()) return std::nullopt;
    g = answer_edges(context.outputs);
  }
  // The edge count is checked first, so node_list's repeated search runs over at most 120 names.
  // An answer without edge outputs arrives as an empty list and is caught here too.
  if (!g || g->edges.empty() || g->edges.size() > kMaxEdges) return std::nullopt;
  g->nodes = node_list(g->edges);
  if (g->nodes.size() > kMaxNodes) return std::nullopt;
  return g;
}

// --- Placement ------------------------------------------------------------------------

// A node name written as a whole number in decimal digits, with an optional
// leading "+", within the unsigned 64-bit range.
std::optional<std::uint64_t> node_index(std::string_view name) {
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::uint64_t k = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Checks that k * 10 + digit stays within UINT64_MAX without computing it, since the sum would
    // wrap round. At k = 1844674407370955161 a digit 5 passes, giving exactly UINT64_MAX, and a
    // digit 6 is refused.
    if (k > (UINT64_MAX - digit) / 10) return std::nullopt;
    k = k * 10 + digit;
  }
  return k;
}

// The rows of the last matrix input that gives every node a pair of
// coordinates; none when no input does.
std::optional<std::vector<XY>> given_coordinates(const FigureContext& context, const std::vector<std::string>& nodes) {
  std::optional<std::vector<XY>> found;
  for (const auto& [symbol, value] : context.request_inputs) {
    const InputDescriptor* d = find_descriptor(context.inputs, symbol);
    if (!d || d->type != "matrix" || !d->declaration) continue;
    const std::optional<CoercedInput> c = coerce_declared(context.inputs, symbol, value);
    if (!c || c->kind() != CoercedInput::Kind::Matrix) continue;
    const auto& rows = c->as_matrix();
    if (rows.empty() || rows.front().size() != 2) continue;
    std::vector<XY> at;
    for (const std::string& name : nodes) {
      const std::optional<std::uint64_t> k = node_index(name);
      // The name itself is the row number, counted from 0: node "3" takes the fourth row. One name
      // that is no number or lies past the last row leaves `at` short, and the size test below
      // then drops this matrix. Rows that no node asks for are not used.
      if (!k || *k >= rows.size()) break;
      at.push_back(XY{rows[*k][0], rows[*k][1]});
    }
    if (at.size() == nodes.size()) found = std::move(at);
  }
  return found;
}

// Both coordinates go through equal_scale_ranges, so distances keep their proportions on the page.
// The result has the order of the coordinates, which is that of the nodes.
std::vector<XY> scaled_positions(const std::vector<XY>& coordinates) {
  std::vector<double> xs;
  std::vector<double> ys;
  for (const XY& p : coordinates) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  const auto [sx, sy] = equal_scale_ranges(xs, ys);
  std::vector<XY> out;
  for (const XY& p : coordinates) out.push_back(XY{sx.position(p.x), sy.position(p.y)});
  return out;
}

std::vector<XY> ellipse_positions(std::size_t n) {
  std::vector<XY> out;
  for (std::size_t i = 0; i < n; ++i) {
    // Subtracting a quarter turn puts the first node at the top, and since y grows downwards in
    // SVG the rest follow clockwise. Four nodes land at (300, 56), (436.25, 165), (300, 274) and
    // (163.75, 165).
    const double t = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2;
    out.push_back(XY{300 + 136.25 * std::cos(t), 165 + 109 * std::sin(t)});
  }
  return out;
}

// --- Marks from the answer and the inputs -------------------------------------------

struct Marks {
  std::vector<std::string> filled;  // may repeat a name
  std::vector<std::string> ringed;
  std::optional<std::string> list_symbol;  // the output of the per-node texts
  std::vector<std::string> under;          // one text per node
};

// The name a value gives a node: a string, or a whole number written without
// point or exponent.
std::optional<std::string> value_name(const Json& value) {
  if (value.is_string()) return value.as_string();
  if (value.is_number())
    if (const std::optional<std::int64_t> k = value.to_int64()) return std::to_string(*k);
  return std::nullopt;
}

bool is_node(const std::vector<std::string>& nodes, const std::optional<std::string>& name) {
  return name && std::find(nodes.begin(), nodes.end(), *name) != nodes.end();
}

bool names_a_filling_output(std::string_view symbol) {
  return std::any_of(std::begin(kFillWords), std::end(kFillWords),
                     [&](std::string_view w) { return symbol.find(w) != std::string_view::npos; });
}

// Reads a list in one of two ways: as one number per node, to be written under the nodes, or as a
// choice of some nodes, to be filled.
void mark_from_list(const OutputEntry& e, const std::vector<std::string>& nodes, Marks& marks) {
  const auto& items = e.value.items();
  if (items.empty() || items.size() > kMaxNodeList) return;
  std::vector<std::optional<std::string>> names;
  for (const Json& item : items) names.push_back(value_name(item));
  const bool all_named = std::all_of(names.begin(), names.end(), [&](const auto& n) { return is_node(nodes, n); });
  const std::optional<std::vector<double>> numbers = json_number_list(items);
  // A full-length list whose entries are all node names could mean either, so it marks nothing:
  // with nodes 0, 1, 2 the list [2, 0, 1] is passed over, [0.5, 1, 2] is written under the nodes
  // and [0, 2] fills two of them. The first per-node list wins.
  if (items.size() == nodes.size() && numbers && !marks.list_symbol && !all_named) {
    marks.list_symbol = e.symbol;
    for (double v : *numbers) marks.under.push_back(format_number(v, 3));
  } else if (all_named && items.size() < nodes.size()) {
    // Each n holds a name here, because all_named is false as soon as one is missing.
    for (const auto& n : names)
      if (std::find(marks.filled.begin(), marks.filled.end(), *n) == marks.filled.end()) marks.filled.push_back(*n);
  }
}

void mark_from_outputs(const std::vector<OutputEntry>& outputs, const std::vector<std::string>& nodes, Marks& marks) {
  for (const OutputEntry& e : outputs) {
    if (e.value.is_array()) {
      mark_from_list(e, nodes, marks);
      continue;
    }
    const std::optional<std::string> name = value_name(e.value);
    // The name alone is not enough, since a plain count of 3 would also match node "3"; the symbol
    // has to contain one of kFillWords too.
    if (is_node(nodes, name) && names_a_filling_output(e.symbol)) marks.filled.push_back(*name);
  }
}

std::vector<std::string> input_pieces(const InputDescriptor& d, const EngineValue& value) {
  const std::string text = input_value_text(value).value_or("");
  if (d.type == "number") return {std::string(uni::trim(text))};
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // The loop runs one step past the last character so that the end of the text closes the last
  // piece like a separator. "A, B;C" gives A, B and C; the empty piece between the comma and the
  // blank is dropped.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != ' ') continue;
    const std::string_view piece = uni::trim(std::string_view(text).substr(start, i - start));
    if (!piece.empty()) pieces.emplace_back(piece);
    start = i + 1;
  }
  return pieces;
}

void mark_from_inputs(const FigureContext& context, const Graph& g, Marks& marks) {
  for (const auto& [symbol, value] : context.request_inputs) {
    if (symbol == g.source.symbol) continue;
    const InputDescriptor* d = find_descriptor(context.inputs, symbol);
    if (!d || (d->type != "text" && d->type != "integer" && d->type != "vector" && d->type != "number")) continue;
    const std::vector<std::string> pieces = input_pieces(*d, value);
    // An input with as many pieces as there are nodes would hardly single any out, so it rings
    // none.
    if (pieces.size() >= g.nodes.size()) continue;
    // One piece that is no node rules out the whole input: with nodes A, B and C, "A, Z" rings
    // nothing. An input without pieces passes this test but adds nothing.
    if (!std::all_of(pieces.begin(), pieces.end(), [&](const std::string& p) { return is_node(g.nodes, p); })) continue;
    for (const std::string& p : pieces)
      if (std::find(marks.ringed.begin(), marks.ringed.end(), p) == marks.ringed.end()) marks.ringed.push_back(p);
  }
}

// --- Drawing --------------------------------------------------------------------------

bool writes_weights(const std::vector<Edge>& edges) {
  // The limit here must stay the one draw_edges uses, or the caption would speak of weights that
  // are not drawn.
  return edges.size() <= kMaxWeightedEdges &&
         std::any_of(edges.begin(), edges.end(), [](const Edge& e) { return e.weight.has_value(); });
}

// The name has to be in the list: for a missing one this returns nodes.size(), past the end of the
// positions. read_graph lists both ends of every edge, which keeps draw_edges within range.
std::size_t node_at(const std::vector<std::string>& nodes, const std::string& name) {
  return static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), name) - nodes.begin());
}

void draw_edges(std::string& body, const Graph& g, const std::vector<XY>& at) {
  for (const Edge& e : g.edges) {
    const XY a = at[node_at(g.nodes, e.from)];
    const XY b = at[node_at(g.nodes, e.to)];
    body += "<line class=\"ovp-k\" x1=\"" + dec1(a.x) + "\" y1=\"" + dec1(a.y) + "\" x2=\"" + dec1(b.x) + "\" y2=\"" +
            dec1(b.y) + "\"/>";
    // The weight stands by the middle of the edge, 4 to the right and 4 up to clear the line:
    // between (100, 100) and (200, 140) it is written at (154, 116).
    if (g.edges.size() <= kMaxWeightedEdges && e.weight)
      body += "<text class=\"ovp-vt\" x=\"" + dec1((a.x + b.x) / 2 + 4) + "\" y=\"" + dec1((a.y + b.y) / 2 - 4) +
              "\" text-anchor=\"middle\">" + xml_escape(format_number(*e.weight, 4)) + "</text>";
  }
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

void draw_nodes(std::string& body, const Graph& g, const std::vector<XY>& at, const Marks& marks) {
  const double r = g.nodes.size() <= kSmallGraphNodes ? 13 : 9;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const std::string& name = g.nodes[i];
    const std::string x = dec1(at[i].x);
    const std::string y = dec1(at[i].y);
    // The ring is written first and so lies under the node. Its radius is 5 more than the node's,
    // 18 or 14.
    if (contains(marks.ringed, name))
      body += "<circle class=\"ovp-k\" cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + dec1(r + 5) + "\"/>";
    body += std::string("<circle class=\"") + (contains(marks.filled, name) ? "ovp-d" : "ovp-d4") + "\" cx=\"" + x +
            "\" cy=\"" + y + "\" r=\"" + plain_decimal(r) + "\"/><text class=\"ovp-bt\" x=\"" + x + "\" y=\"" +
            dec1(at[i].y + 4.5) + "\" text-anchor=\"middle\">" + xml_escape(shorten(name, kNodeLabelChars)) + "</text>";
    if (marks.list_symbol)
      body += "<text class=\"ovp-vt\" x=\"" + x + "\" y=\"" + dec1(at[i].y + r + 15) + "\" text-anchor=\"middle\">" +
              xml_escape(marks.under[i]) + "</text>";
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::string network_caption(const Graph& g, bool given, const Marks& marks) {
  std::string caption = "The " + std::to_string(g.edges.size()) + " edges as given" +
                        (writes_weights(g.edges) ? " (weights written on them)" : "") + ", drawn " +
                        (given ? "at the given coordinates" : "with the nodes on a circle") + ".";
  if (!marks.filled.empty()) caption += " Filled: nodes named by the answer (" + joined(marks.filled) + ").";
  if (!marks.ringed.empty()) caption += " Ringed: nodes named in the inputs (" + joined(marks.ringed) + ").";
  if (marks.list_symbol) caption += " Under each node: its " + *marks.list_symbol + ".";
  return caption;
}

}  // namespace

std::optional<DrawnFigure> network_figure(const FigureContext& context) {
  const std::optional<Graph> g = read_graph(context);
  if (!g) return std::nullopt;
  const std::optional<std::vector<XY>> coordinates = given_coordinates(context, g->nodes);
  // Both ways give one position per node, in node order, as draw_edges and draw_nodes expect.
  const std::vector<XY> at = coordinates ? scaled_positions(*coordinates) : ellipse_positions(g->nodes.size());
  Marks marks;
  // The two calls fill separate lists, so a node can be filled and ringed at once.
  mark_from_outputs(context.outputs, g->nodes, marks);
  mark_from_inputs(context, *g, marks);

  DrawnFigure figure;
  draw_headline(figure.body, context.headline);
  draw_edges(figure.body, *g, at);
  draw_nodes(figure.body, *g, at, marks);
  figure.title = g->source.input ? "The network of " + g->source.symbol + " (" + std::to_string(g->nodes.size()) +
                                       " nodes, " + std::to_string(g->edges.size()) + " edges)"
                                 : "The computed " + g->source.symbol + " as a graph";
  figure.caption = network_caption(*g, coordinates.has_value(), marks);
  return figure;
}

}  // namespace ov::fig
