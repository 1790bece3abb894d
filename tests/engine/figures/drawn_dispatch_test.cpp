// The kinds that draw from the answer alone, in their places of the dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/figures/drawn_fixture.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using testing::has;

// Resets the fixture's thread-local controls on both sides of each test, so that scripted outputs
// or charges set elsewhere on this thread cannot change these answers.
class DrawnDispatch : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  void TearDown() override { figfix::reset(); }

  // Collects the titles in order and renders each svg on the way, so a call whose result is
  // dropped still checks the drawings.
  static std::vector<std::string> titles(const std::vector<SvgFigure>& figures) {
    std::vector<std::string> out;
    for (const SvgFigure& f : figures) {
      out.push_back(f.title);
      const testing::RenderResult r = testing::render_svg(f.svg);
      EXPECT_TRUE(r.parsed && r.rendered) << f.title << ": " << r.error;
    }
    return out;
  }

  // The pointer points into the given vector, which must outlive it; nullptr when no title
  // matches.
  static const SvgFigure* titled(const std::vector<SvgFigure>& figures, const std::string& title) {
    for (const SvgFigure& f : figures)
      if (f.title == title) return &f;
    return nullptr;
  }
};

// The answer holds levels, rho and amp, yet two figures are expected: amp, the third value, gets
// none.
TEST_F(DrawnDispatch, OnlyTheFirstTwoOfTheGroupArePushed) {
  const auto figures = figfix::drawn_figures("drawn_shapes", {});
  EXPECT_EQ(titles(figures),
            (std::vector<std::string>{"The levels, as computed", "The computed density matrix (2 x 2)"}));
}

// Of info's two members just the number, count 3, reaches the caption; the text "odd" does not.
TEST_F(DrawnDispatch, ObjectBarsOfOneNumberComeLast) {
  const auto figures = figfix::drawn_figures("drawn_object", {});
  ASSERT_EQ(titles(figures), (std::vector<std::string>{"The summary, as computed"}));
  EXPECT_EQ(figures[0].caption, "The summary for your inputs: count 3.");
}

TEST_F(DrawnDispatch, LetterShift) {
  const auto figures = figfix::drawn_figures("drawn_caesar", {{"t", EngineValue::text("Hello")}});
  ASSERT_EQ(titles(figures), (std::vector<std::string>{"How far each letter of t moves"}));
  EXPECT_TRUE(figures[0].caption.ends_with("it moved. Your inputs: t = Hello."));
}

// With A-B 2 and B-C 3 the fixture sums the weights at each node to A 2, B 5, C 3, so B is the
// answer's node and the one drawn filled.
TEST_F(DrawnDispatch, NetworkThenSeries) {
  const auto figures = figfix::drawn_figures("drawn_route", {{"g", EngineValue::text("A-B 2, B-C 3")}});
  ASSERT_EQ(titles(figures),
            (std::vector<std::string>{"The network of g (3 nodes, 2 edges)", "The weight at each node, as computed"}));
  EXPECT_EQ(figures[0].caption,
            "The 2 edges as given (weights written on them), drawn with the nodes on a circle. "
            "Filled: nodes named by the answer (B). Under each node: its dist. Your inputs: g = A-B 2, B-C 3.");
  EXPECT_TRUE(has(figures[1].svg, ">A</text>"));  // the bars are labelled by the node names
}

TEST_F(DrawnDispatch, PointsInThePlane) {
  const auto figures = figfix::drawn_figures(
      "drawn_points", {{"pts", EngineValue::text("0 0; 1 1; 2 2")}, {"w", EngineValue::text("1, 1")},
                       {"b", EngineValue::text("-1")}});
  // Called for its render checks; the figure is then looked up by title, so other figures may
  // stand beside it.
  titles(figures);
  const SvgFigure* f = titled(figures, "The points of pts in the plane");
  ASSERT_NE(f, nullptr);
  // With w = (1, 1) and b = -1 the line is x + y = 1, which parts (0, 0) from (1, 1) and (2, 2).
  EXPECT_TRUE(has(f->caption, "as points (first column across, second up), coloured by cls. Line: where w.x + b = 0."));
  EXPECT_TRUE(has(f->svg, "stroke-dasharray"));
}

TEST_F(DrawnDispatch, VectorsInThePlane) {
  const auto figures = figfix::drawn_figures("drawn_vectors", {{"a", EngineValue::text("1, 2")}});
  titles(figures);
  const SvgFigure* f = titled(figures, "The vectors in the plane");
  ASSERT_NE(f, nullptr);
  // From a = (1, 2) doubling gives (2, 4), and a quarter turn left, (-y, x), gives (-2, 1).
  EXPECT_TRUE(has(f->caption, "Each vector drawn from the origin: a = (1, 2), twice = (2, 4), turned = (-2, 1) "
                              "(answers drawn bold)."));
}

}  // namespace
}  // namespace ov::fig
