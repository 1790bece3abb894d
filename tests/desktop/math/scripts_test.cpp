// Scripts, primes and big operators.
#include <algorithm>

#include "fixture.h"

namespace mtest {
namespace {

const float kScript = 0.71f * S;  // script size at the top of a formula

float baseline_of(const TextItem* t) { return t->pos.y + t->run->baseline; }

TEST_F(MathLayout, SuperscriptFollowsItalicLettersFurther) {
  const float x = run_width("x", "math-it");
  MathBox letter = lay(R"j(["^", ["i", "x"], ["n", "2"]])j");
  const TextItem* two = text_item(letter, "2");
  EXPECT_NEAR(two->run->size, kScript, kTol);
  EXPECT_NEAR(two->pos.x, x + 0.06f * S, kTol);
  EXPECT_NEAR(baseline_of(two), -0.42f * S, kTol);
  EXPECT_NEAR(letter.width, x + 0.06f * S + run_width("2", "math", kScript) + 0.04f * S, kTol);
  EXPECT_FALSE(letter.italic_letter);
  MathBox group = lay(R"j(["^", ["g", [["i", "x"]]], ["n", "2"]])j");
  EXPECT_NEAR(text_item(group, "2")->pos.x, x + 0.02f * S, kTol);
  // Subscripts start 0.02 em after the base and drop 0.18 em.
  MathBox sub = lay(R"j(["_", ["i", "m"], ["n", "1"]])j");
  EXPECT_NEAR(text_item(sub, "1")->pos.x, run_width("m", "math-it") + 0.02f * S, kTol);
  EXPECT_NEAR(baseline_of(text_item(sub, "1")), 0.18f * S, kTol);
  // Scripts never shrink below half the base size.
  MathBox deep = lay(R"j(["^", ["i", "e"], ["^", ["i", "x"], ["^", ["i", "y"], ["n", "2"]]]])j");
  EXPECT_NEAR(text_item(deep, "x")->run->size, kScript, kTol);
  EXPECT_NEAR(text_item(deep, "y")->run->size, 0.71f * kScript, kTol);
  EXPECT_NEAR(text_item(deep, "2")->run->size, 0.5f * S, kTol);
}

// Primes are drawn 1.6 times the 0.92 em they would be: the serif's prime
// is a small tick that would read as a dot.
constexpr float kPrimeFactor = 0.92f * 1.6f;

TEST_F(MathLayout, PrimesFollowTheBase) {
  const float kPrime = kPrimeFactor * S;
  const float lambda = run_width("λ", "math-it");
  MathBox p = lay(R"j(["^", ["i", "λ"], ["r", "′"]])j");
  ASSERT_EQ(texts(p).size(), 2u);
  const TextItem* prime = text_item(p, "′");
  EXPECT_NEAR(prime->run->size, kPrime, kTol);
  EXPECT_NEAR(prime->pos.x, lambda + 0.17f * S, kTol);
  // Lowered so that its ink starts 0.56 em up, where a 0.92 em prime
  // raised 0.06 em would start; the box stays within the letters' height.
  EXPECT_NEAR(baseline_of(prime), (-0.06f + 0.547f * (kPrime / S - 0.92f)) * S, kTol);
  EXPECT_NEAR(0.547f * kPrime - baseline_of(prime), 0.5632f * S, 0.01f);
  EXPECT_LE(p.height, std::max(lay(R"j(["i", "λ"])j").height, 0.75f * kPrime - baseline_of(prime)) + kTol);
  EXPECT_NEAR(p.width, lambda + 0.17f * S + run_width("′", "math", kPrime), kTol);
  EXPECT_FALSE(p.italic_letter);
  // After a group the prime keeps close: 0.04 em.
  MathBox g = lay(R"j(["^", ["g", [["i", "y"]]], ["g", [["r", "′"]]]])j");
  EXPECT_NEAR(text_item(g, "′")->pos.x, run_width("y", "math-it") + 0.04f * S, kTol);

  // A double prime, then the rest of the group as a superscript.
  MathBox f = lay(R"j(["^", ["i", "f"], ["g", [["r", "″"], ["n", "2"]]]])j");
  const float after_prime =
      run_width("f", "math-it") + 0.17f * S + run_width("″", "math", kPrime);
  EXPECT_NEAR(text_item(f, "″")->pos.x, run_width("f", "math-it") + 0.17f * S, kTol);
  EXPECT_NEAR(text_item(f, "2")->pos.x, after_prime + 0.02f * S, kTol);
  EXPECT_NEAR(f.width, after_prime + 0.02f * S + run_width("2", "math", kScript) + 0.04f * S,
              kTol);
  // A prime with a subscript keeps the subscript.
  MathBox ps = lay(R"j(["^_", ["i", "x"], ["n", "0"], ["r", "′"]])j");
  EXPECT_NE(text_item(ps, "0"), nullptr);
  EXPECT_NEAR(text_item(ps, "0")->pos.x,
              run_width("x", "math-it") + 0.17f * S + run_width("′", "math", kPrime) +
                  0.02f * S,
              kTol);
}

TEST_F(MathLayout, ScriptShifts) {
  // A tall subscript drops until its top is 0.55 em below the base's top line.
  const char* sub_tree = R"j(["m", [[["n", "1"]], [["n", "2"]]], "", ""])j";
  MathBox sub = lay(sub_tree, MathStyle{kScript, S, false});
  std::string tree = std::string(R"j(["_", ["i", "x"], )j") + sub_tree + "]";
  MathBox b = lay(tree);
  const float down = sub.height - 0.55f * S;
  ASSERT_GT(down, 0.18f * S);
  EXPECT_NEAR(b.depth, down + sub.depth, kTol);

  // Both scripts keep 0.12 em between them.
  for (const char* both : {R"j(["^_", ["i", "x"], ["n", "2"], ["n", "3"]])j",
                           R"j(["^_", ["i", "x"], ["n", "10"], ["i", "y"]])j",
                           R"j(["^_", ["r", "Σ"], ["i", "j"], ["i", "g"]])j"}) {
    MathBox m = lay(both);
    auto t = texts(m);
    ASSERT_EQ(t.size(), 3u) << both;
    const TextItem* sup = t[1];  // placed first
    const TextItem* sb = t[2];
    const float sup_bottom = baseline_of(sup) + (sup->run->text == "y" ? 0.22f : 0.02f) * kScript;
    const float sub_top = baseline_of(sb) - (sb->run->text == "10" ? 0.74f : 0.54f) * kScript;
    EXPECT_GE(sub_top - sup_bottom, 0.12f * S - kTol) << both;
    EXPECT_GE(baseline_of(sb), 0.25f * S - kTol) << both;
  }
}

TEST_F(MathLayout, SumStacksLimitsInDisplayStyle) {
  const char* tree = R"j(["L", "∑", ["g", [["i", "n"]]], ["i", "N"]])j";
  MathBox d = lay(tree);
  const TextItem* sigma = text_item(d, "∑");
  ASSERT_NE(sigma, nullptr);
  EXPECT_NEAR(sigma->run->size, 1.45f * S, kTol);
  const float k = 1.45f * S;
  const float a = 0.77f * k, b = 0.25f * k;
  const float y0 = -0.3f * S + (a - b) / 2;
  EXPECT_NEAR(baseline_of(sigma), y0, kTol);
  const TextItem* lo = text_item(d, "n");
  const TextItem* up = text_item(d, "N");
  const float glyph_mid = sigma->pos.x + sigma->run->width / 2;
  EXPECT_NEAR(lo->pos.x + lo->run->width / 2, glyph_mid, kTol);
  EXPECT_NEAR(up->pos.x + up->run->width / 2, glyph_mid, kTol);
  const float oh = a - y0, od = b + y0, g = 0.12f * S;
  EXPECT_NEAR(baseline_of(lo), od + g + 0.54f * kScript, kTol);
  EXPECT_NEAR(baseline_of(up), -(oh + g + 0.02f * kScript), kTol);
  EXPECT_NEAR(d.width, sigma->run->width + 0.1f * S, kTol);

  // Outside display style: a smaller sign with the limits beside it.
  MathBox t = lay(tree, S, false);
  const TextItem* small = text_item(t, "∑");
  EXPECT_NEAR(small->run->size, 1.1f * S, kTol);
  const float ow = small->run->width;
  EXPECT_NEAR(text_item(t, "N")->pos.x, ow + 0.04f * S, kTol);
  EXPECT_NEAR(text_item(t, "n")->pos.x, ow, kTol);
  const float extent = std::max(run_width("n", "math-it", kScript), run_width("N", "math-it", kScript));
  EXPECT_NEAR(t.width, ow + extent + 0.12f * S, kTol);
  const float k2 = 1.1f * S;
  const float y2 = -0.3f * S + (0.77f * k2 - 0.25f * k2) / 2;
  const float oh2 = 0.77f * k2 - y2, od2 = 0.25f * k2 + y2;
  EXPECT_NEAR(baseline_of(text_item(t, "N")), -(std::min(0.02f * kScript, 0.1f * S) + oh2 - 0.35f * S), kTol);
  EXPECT_NEAR(baseline_of(text_item(t, "n")), 0.5f * 0.54f * kScript + od2 - 0.1f * S, kTol);
}

TEST_F(MathLayout, IntegralsKeepLimitsBeside) {
  const char* tree = R"j(["L", "∫", ["g", [["n", "0"]]], ["g", [["i", "R"]]]])j";
  for (bool display : {true, false}) {
    MathBox b = lay(tree, S, display);
    const TextItem* sign = text_item(b, "∫");
    EXPECT_NEAR(sign->run->size, (display ? 1.75f : 1.25f) * S, kTol);
    const float ow = sign->run->width;
    EXPECT_NEAR(text_item(b, "R")->pos.x, ow, kTol) << display;
    EXPECT_NEAR(text_item(b, "0")->pos.x, ow - 0.18f * S, kTol) << display;
  }
}

TEST_F(MathLayout, WordOperatorsStackInEveryStyle) {
  for (bool display : {true, false}) {
    MathBox b = lay(R"j(["L", "lim", ["g", [["i", "x"]]], null])j", S, display);
    const TextItem* lim = text_item(b, "lim");
    EXPECT_FLOAT_EQ(lim->run->size, S);
    EXPECT_NEAR(baseline_of(lim), 0.0f, kTol);
    const TextItem* x = text_item(b, "x");
    EXPECT_NEAR(baseline_of(x), 0.02f * S + 0.12f * S + 0.54f * kScript, kTol);
    EXPECT_NEAR(x->pos.x + x->run->width / 2, lim->run->width / 2, kTol);
  }
}

TEST_F(MathLayout, ScriptsOnABigOperatorBecomeItsLimits) {
  MathBox a = lay(R"j(["_", ["L", "∑", null, null], ["i", "n"]])j");
  MathBox b = lay(R"j(["L", "∑", ["i", "n"], null])j");
  EXPECT_FLOAT_EQ(a.width, b.width);
  EXPECT_FLOAT_EQ(a.depth, b.depth);
  EXPECT_FLOAT_EQ(text_item(a, "n")->pos.y, text_item(b, "n")->pos.y);
  // The operator's own limits give way to the script node's.
  MathBox c = lay(R"j(["_", ["L", "∑", ["i", "a"], ["i", "b"]], ["i", "c"]])j");
  EXPECT_EQ(texts(c).size(), 2u);
  EXPECT_NE(text_item(c, "c"), nullptr);
  EXPECT_EQ(text_item(c, "a"), nullptr);
  // Without limits: the sign widened by 0.1 em stacked or 0.12 em beside.
  MathBox bare = lay(R"j(["L", "∏", null, null])j");
  EXPECT_NEAR(bare.width, text_item(bare, "∏")->run->width + 0.1f * S, kTol);
  MathBox bare_inline = lay(R"j(["L", "∏", null, null])j", S, false);
  EXPECT_NEAR(bare_inline.width, text_item(bare_inline, "∏")->run->width + 0.12f * S, kTol);
}

}  // namespace
}  // namespace mtest
