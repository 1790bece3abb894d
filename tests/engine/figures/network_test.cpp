/*
 * Checks network_figure, which draws a graph from an edge-list input or, when no input can be read
 * as one, from edge lists in the answer. Nodes go on an ellipse unless a matrix input gives usable
 * coordinates for them. Other inputs and outputs only decorate the graph: they ring nodes, fill
 * them or put numbers beneath them. The tests build a context by hand, draw it once and compare
 * the caption and pieces of the SVG body, so the expected coordinates are tied to the exact
 * layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/figures/kinds.h"
#include "tests/engine/figures/hand_context.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using testing::HandContext;
using testing::count;
using testing::has;

// Fits only graphs of up to 16 nodes, since larger ones are drawn with radius 9. Coordinates are
// passed as text with the one decimal the figure writes.
std::string node_at(const std::string& x, const std::string& y) { return "cx=\"" + x + "\" cy=\"" + y + "\" r=\"13\""; }

// A chain of weighted edges over nodes n0, n1, ...
std::string chain(int edges) {
  // chain(2) gives "n0-n1 1, n1-n2 2": a chain always has one node more than it has edges, which
  // the limits below depend on.
  std::string text;
  for (int i = 0; i < edges; ++i)
    text += (i ? ", n" : "n") + std::to_string(i) + "-n" + std::to_string(i + 1) + " " + std::to_string(i + 1);
  return text;
}

TEST(Network, WeightedEdgesOnTheEllipse) {
  HandContext h;
  h.text("E", "edges", "A-B 2, B-C 3").output("total", "5");
  const auto f = network_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The network of E (3 nodes, 2 edges)");
  EXPECT_EQ(f->caption, "The 2 edges as given (weights written on them), drawn with the nodes on a circle.");
  // The nodes start at the top and go round in thirds of a turn. With the centre at y = 165 and a
  // vertical radius of 109, A lands at 165 - 109 = 56 and the other two at 165 + 54.5 = 219.5.
  EXPECT_TRUE(has(f->body, node_at("300.0", "56.0") + "/><text class=\"ovp-bt\" x=\"300.0\" y=\"60.5\" "
                                                        "text-anchor=\"middle\">A</text>"));
  EXPECT_TRUE(has(f->body, node_at("418.0", "219.5")));
  EXPECT_TRUE(has(f->body, node_at("182.0", "219.5")));
  EXPECT_TRUE(has(f->body, "<line class=\"ovp-k\" x1=\"300.0\" y1=\"56.0\" x2=\"418.0\" y2=\"219.5\"/>"));
  // The weight stands 4 right of and 4 above the middle of its edge: the middle of A-B is (359,
  // 137.75), which gives 363 and, rounded, 133.8.
  EXPECT_TRUE(has(f->body, "<text class=\"ovp-vt\" x=\"363.0\" y=\"133.8\" text-anchor=\"middle\">2</text>"));
  EXPECT_EQ(count(f->body, "class=\"ovp-d4\""), 3u);
  EXPECT_TRUE(has(f->body, ">E = 2 J<"));  // the headline
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(Network, WeightsAndRadiusByGraphSize) {
  // Two separate limits are met here: weights are written for up to 30 edges, and the node radius
  // drops from 13 to 9 at the 17th node.
  HandContext h30;
  h30.text("g", "edges", chain(30));
  const auto f30 = network_figure(h30.context());
  ASSERT_TRUE(f30);
  EXPECT_TRUE(has(f30->caption, " (weights written on them)"));
  EXPECT_EQ(count(f30->body, "ovp-vt"), 30u);
  EXPECT_EQ(count(f30->body, "r=\"9\""), 31u);  // 31 nodes

  HandContext h31;
  h31.text("g", "edges", chain(31));
  const auto f31 = network_figure(h31.context());
  ASSERT_TRUE(f31);
  EXPECT_EQ(f31->caption, "The 31 edges as given, drawn with the nodes on a circle.");
  EXPECT_FALSE(has(f31->body, "ovp-vt"));
  EXPECT_TRUE(testing::renders(f31->body));

  HandContext h16;
  h16.text("g", "edges", chain(15));  // 16 nodes
  EXPECT_EQ(count(network_figure(h16.context())->body, "r=\"13\""), 16u);
  HandContext h17;
  h17.text("g", "edges", chain(16));  // 17 nodes
  EXPECT_EQ(count(network_figure(h17.context())->body, "r=\"9\""), 17u);
}

TEST(Network, EdgeAndNodeLimits) {
  HandContext many;
  many.text("g", "edges", chain(61)).output("edges", R"([["A", "B"]])");
  EXPECT_FALSE(network_figure(many.context()));  // the input decides even with too many edges

  HandContext sixty;
  sixty.text("g", "edges", chain(60));
  EXPECT_FALSE(network_figure(sixty.context()));  // 61 nodes

  // A hub with 31 leaves has 32 nodes, the most that are drawn; one more leaf refuses the graph.
  std::string star;
  for (int i = 1; i <= 31; ++i) star += (i > 1 ? ", hub-" : "hub-") + std::to_string(i);
  HandContext nodes32;
  nodes32.text("g", "edges", star);
  EXPECT_TRUE(network_figure(nodes32.context()));
  HandContext nodes33;
  nodes33.text("g", "edges", star + ", hub-32");
  EXPECT_FALSE(network_figure(nodes33.context()));
}

TEST(Network, EdgesFromTheAnswer) {
  HandContext h;
  // Edge lists in the answer are joined, two edges from the first and one from the second, while
  // the title names the last list. Items after the first two of an edge are ignored, and names may
  // be numbers or booleans.
  h.output("edges", R"([["A", "B"], [1, true, "ignored"]])").output("tree_edges", R"([["B", "C"]])");
  const auto f = network_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The computed tree_edges as a graph");
  EXPECT_EQ(f->caption, "The 3 edges as given, drawn with the nodes on a circle.");
  EXPECT_TRUE(has(f->body, ">true<"));
  EXPECT_TRUE(testing::renders(f->body));

  HandContext bad;
  // One edge without a second end spoils the list, even though the other edge is good.
  bad.output("edges", R"([["A", "B"], ["A"]])");
  EXPECT_FALSE(network_figure(bad.context()));
  HandContext nothing;
  EXPECT_FALSE(network_figure(nothing.context()));
}

TEST(Network, BadInputIsPassedOverSilently) {
  // The first text has no edge; the second gives a weight to one edge but not to the other.
  // Neither counts as an edge list, so the answer is used if it has one.
  for (const char* text : {"A", "A-B 2, B-C"}) {
    HandContext h;
    h.text("g", "edges", text).output("edges", R"([["X", "Y"]])");
    const auto f = network_figure(h.context());
    ASSERT_TRUE(f) << text;
    EXPECT_EQ(f->title, "The computed edges as a graph");
    HandContext alone;
    alone.text("g", "edges", text).output("y", "1");
    EXPECT_FALSE(network_figure(alone.context())) << text;
  }
  HandContext undeclared;
  undeclared.value_only("g", EngineValue::text("A-B")).output("y", "1");
  EXPECT_FALSE(network_figure(undeclared.context()));
}

TEST(Network, GivenCoordinates) {
  HandContext h;
  // Row i of the matrix places the node named i, counting from 0. The two nodes end up 100.9 to
  // either side of x = 300.
  h.text("g", "edges", "0-1").text("pos", "matrix", "0 0; 1 0");
  const auto f = network_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_TRUE(has(f->body, node_at("199.1", "161.0")));
  EXPECT_TRUE(has(f->body, node_at("400.9", "161.0")));
  EXPECT_EQ(f->caption, "The 1 edges as given, drawn at the given coordinates.");
  EXPECT_TRUE(testing::renders(f->body));

  // Each list has a node without a row in the two-row matrix: a name that is no number, a negative
  // one, and 2, which is past the last row. One such node puts the whole graph back on the
  // ellipse.
  for (const char* edges : {R"([["0", "A"]])", R"([["0", "-1"]])", R"([["0", "2"]])"}) {
    HandContext e;
    e.input("g", "edges", EngineValue::json(testing::json_of(edges))).text("pos", "matrix", "0 0; 1 0");
    const auto on_ellipse = network_figure(e.context());
    ASSERT_TRUE(on_ellipse) << edges;
    EXPECT_TRUE(has(on_ellipse->caption, "with the nodes on a circle")) << edges;
  }
  HandContext bad;
  bad.text("g", "edges", "0-1").text("pos", "matrix", "0 0; 1");
  EXPECT_TRUE(has(network_figure(bad.context())->caption, "with the nodes on a circle"));
  HandContext three_columns;
  three_columns.text("g", "edges", "0-1").text("pos", "matrix", "0 0 0; 1 0 0");
  EXPECT_TRUE(has(network_figure(three_columns.context())->caption, "with the nodes on a circle"));

  HandContext last;  // the last qualifying matrix gives the coordinates
  last.text("g", "edges", "0-1").text("p", "matrix", "0 0; 1 0").text("q", "matrix", "0 0; 0 1");
  // The matrix q sets the nodes one above the other, so the 100.9 is now taken from y: 161 - 100.9
  // = 60.1. With p both would be at y = 161.
  EXPECT_TRUE(has(network_figure(last.context())->body, "cx=\"300.0\" cy=\"60.1\""));
}

TEST(Network, FilledNodes) {
  HandContext h;
  // The output's name decides whether its value fills a node: distance holds "A", a real node, and
  // is still left out. C is named by two outputs, so it is listed twice but filled once.
  h.text("g", "edges", "A-B, B-C, C-2")
      .output("best_node", "\"C\"")
      .output("farthest", "2")
      .output("distance", "\"A\"")
      .output("most_central", "\"C\"");
  const auto f = network_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->caption,
            "The 3 edges as given, drawn with the nodes on a circle. Filled: nodes named by the answer (C, 2, C).");
  EXPECT_EQ(count(f->body, "class=\"ovp-d\""), 2u);
  EXPECT_EQ(count(f->body, "class=\"ovp-d4\""), 2u);

  HandContext list;  // a short list of node names fills them, once each
  // B is already named by best, so the list adds only A.
  list.text("g", "edges", "A-B, B-C, C-D").output("best", "\"B\"").output("path", R"(["A", "B", "A"])");
  EXPECT_TRUE(has(network_figure(list.context())->caption, "(B, A)."));
}

TEST(Network, PerNodeList) {
  HandContext h;
  // A list with one number per node is written under the nodes in order. Only the first such list
  // is used, so the 6 from more must not appear.
  h.text("g", "edges", "A-B, B-C").output("dist", "[0, 1.23456, 2]").output("more", "[5, 6, 7]");
  const auto f = network_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->caption.ends_with(" Under each node: its dist."));
  EXPECT_TRUE(has(f->body, "<text class=\"ovp-vt\" x=\"300.0\" y=\"84.0\" text-anchor=\"middle\">0</text>"));
  EXPECT_TRUE(has(f->body, ">1.23<"));
  EXPECT_FALSE(has(f->body, ">6<"));
  EXPECT_TRUE(testing::renders(f->body));

  HandContext named;  // every entry names a node: not a per-node list
  named.text("g", "edges", "1-2, 2-3").output("order", "[3, 1, 2]");
  EXPECT_FALSE(has(network_figure(named.context())->caption, "Under each node"));
}

TEST(Network, RingedNodes) {
  HandContext h;
  // A text input that names every node singles out none and is skipped, and the choice x is passed
  // over although B is a node. The ring's radius is the node's 13 plus 5.
  h.text("g", "edges", "A-B, B-C, C-D").text("start", "text", "A, C").text("all", "text", "A B C D");
  h.input("k", "integer", EngineValue::integer(3)).text("x", "choice", "B");
  const auto f = network_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->caption.ends_with(" Ringed: nodes named in the inputs (A, C)."));
  EXPECT_EQ(count(f->body, "r=\"18.0\""), 2u);
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(Network, LongNamesAreCut) {
  HandContext h;
  // Names longer than four characters are cut to four, dots included. The length is taken before
  // escaping: "G<&>" has four characters and stays whole, though its escaped form is much longer.
  h.text("g", "edges", "Alpha-Beta, Beta-G<&>");
  const auto f = network_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_TRUE(has(f->body, ">A...</text>"));
  EXPECT_TRUE(has(f->body, ">Beta</text>"));
  EXPECT_TRUE(has(f->body, ">G&lt;&amp;&gt;</text>"));
  EXPECT_TRUE(testing::renders(f->body));
}

}  // namespace
}  // namespace ov::fig
