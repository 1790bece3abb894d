/*
 * Checks object_bars_figure, which draws the numeric entries of a JSON object in the answer as
 * bars. Its second argument is the least number of numeric entries an object must have, and the
 * first output that qualifies is drawn. The caption lists the values under their full keys, while
 * the labels at the bars are shortened.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/figures/kinds.h"
#include "tests/engine/figures/hand_context.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using testing::HandContext;
using testing::has;

TEST(ObjectBars, TwoNumbers) {
  HandContext h;
  h.output("amp", R"({"a": 1, "b": 2})", "m", "amplitudes");
  const auto f = object_bars_figure(h.context(), 2);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The computed amplitudes");
  EXPECT_EQ(f->caption, "Amplitudes for your inputs: a 1, b 2.");
  EXPECT_TRUE(has(f->body, ">Amplitudes (m)<"));
  EXPECT_TRUE(has(f->body, "<rect class=\"ovp-b\""));
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(ObjectBars, LeastCount) {
  HandContext h;
  h.output("z", R"({"re": 1, "im": 2})")
      .output("mixed", R"({"a": 1, "b": "two"})")
      .output("pair", R"({"left_hand_side": 0.25, "bad": 1e999, "right": 3})");
  // z is passed over at both limits, although re and im are two numbers. In pair, 1e999 is too
  // large for a double and is dropped, which still leaves two values.
  const auto two = object_bars_figure(h.context(), 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->caption, "Pair for your inputs: left_hand_side 0.25, right 3.");  // whole keys in the caption
  EXPECT_TRUE(has(two->body, ">left_ha...<"));                                    // labels of 10 characters
  EXPECT_TRUE(testing::renders(two->body));

  const auto one = object_bars_figure(h.context(), 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->caption, "Mixed for your inputs: a 1.");
  EXPECT_TRUE(testing::renders(one->body));
}

TEST(ObjectBars, AtMostThirtyKeys) {
  auto object = [](int keys) {
    std::string text = "{";
    for (int i = 0; i < keys; ++i) text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}";
  };
  HandContext h30;
  h30.output("o", object(30));
  EXPECT_TRUE(object_bars_figure(h30.context(), 2));
  HandContext h31;
  // Asking for just one number here leaves the 31 keys as the only reason to refuse.
  h31.output("o", object(31));
  EXPECT_FALSE(object_bars_figure(h31.context(), 1));
}

}  // namespace
}  // namespace ov::fig
