// The relation solver, the check of its values and the wording of its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/relation.h"
#include "engine/core/relwords.h"

namespace ov {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A package holding one relation over symbols of kind "ratio" (unit "1")
// and "length" (unit "m").
Package one_relation(const std::string& relation) {
  // The argument is pasted in as the only element of the relations array, so it must be one
  // complete JSON object.
  auto p = read_package(R"({"kinds":{"ratio":{"unit":"1","dim":[]},"length":{"unit":"m","dim":["0","1"]}},)"
                        R"("relations":[)" + relation + "]}");
  // EXPECT records the failure with the reader's own message but lets the helper go on, because a
  // function that returns a value cannot use ASSERT.
  EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error());
  // After a failed read the caller gets an empty Package, so it must not assume that a relation is
  // there.
  return p.ok() ? std::move(p).value() : Package();
}

// A relation "r" over z (the target, with the given sign), a and b, whose
// forms for z are the given expression nodes and whose residual terms are
// given too.
Relation relation(const std::string& z_forms, const std::string& residual = "[]",
                  const std::string& z_sign = "any", const std::string& b_sign = "any") {
  std::string forms;
  // The arguments are spliced in as raw JSON: z_forms and residual must be whole arrays, while the
  // two signs are bare words that land between quotes already in the text. The symbol a gets no
  // sign entry.
  Package p = one_relation(
      R"({"key":"r","name":"R","order":["z","a","b"],"symbols":{"z":{"kind":"ratio","sign":")" + z_sign +
      R"("},"a":{"kind":"ratio"},"b":{"kind":"length","sign":")" + b_sign +
      R"("}},"dimensions_consistent":true,"residual_terms":)" + residual +
      R"(,"residual_bounded":[],"forms":{"z":)" + z_forms + "}}");
  // An unreadable package has no relations, and front() on an empty vector is undefined. The
  // failure is already recorded by then, so an empty Relation is enough to finish the test.
  return p.relations.empty() ? Relation() : p.relations.front();
}

// A list of forms, one per expression node.
std::string forms(std::initializer_list<std::string> nodes) {
  std::string out = "[";
  for (const std::string& n : nodes) {
    // The text starts as "[", so a length above 1 means a node has been written and a comma is
    // due. Two nodes give [{...},{...}], and an empty list gives [].
    if (out.size() > 1) out += ',';
    out += R"({"form":)" + n + R"(,"terms":[],"bounded_terms":[]})";
  }
  return out + "]";
}

// Unwraps the expected failure. std::get on the wrong alternative would throw, so a mismatch is
// recorded and a default failure returned, which lets the remaining checks of the test still run.
SolveFailure failure_of(const RelationSolution& s) {
  EXPECT_TRUE(std::holds_alternative<SolveFailure>(s));
  return std::holds_alternative<SolveFailure>(s) ? std::get<SolveFailure>(s) : SolveFailure();
}

// The counterpart for successes. When a failure turns up instead, its kind is printed as a number
// to show why the solve did not succeed; -1 stands for a solution that is not a failure either.
SolveResult result_of(const RelationSolution& s) {
  EXPECT_TRUE(std::holds_alternative<SolveResult>(s)) << "failure kind "
                                                     << (std::holds_alternative<SolveFailure>(s)
                                                             ? int(std::get<SolveFailure>(s).kind)
                                                             : -1);
  return std::holds_alternative<SolveResult>(s) ? std::get<SolveResult>(s) : SolveResult{};
}

using FK = SolveFailure::Kind;

TEST(SolveRelations, KnownSignsAreCheckedFirst) {
  // The form for z uses only a, so a complaint about b can come only from checking the signs of
  // all known values, not from evaluating the form.
  Relation r = relation(forms({R"({"s":"a"})"}), "[]", "any", "positive");
  const SolveFailure f = failure_of(solve_relations(r, "z", {{"a", 1.0}, {"b", 0.0}}));
  EXPECT_EQ(f.kind, FK::SignViolated);
  EXPECT_EQ(f.symbol, "b");
  EXPECT_EQ(f.values, std::vector<double>{0.0});
  // Positive means strictly above zero with no tolerance: 0.0 is refused above, yet 1e-300 passes.
  EXPECT_EQ(result_of(solve_relations(r, "z", {{"a", 1.0}, {"b", 1e-300}})).value, 1.0);
}

TEST(SolveRelations, CandidatesAndTheirDecision) {
  // No forms for the target.
  EXPECT_EQ(failure_of(solve_relations(relation("[]"), "z", {})).kind, FK::NoRealValue);
  // The relation has forms for z only. Asking for a, which has no entry at all, must end the same
  // way as the empty list above.
  EXPECT_EQ(failure_of(solve_relations(relation(forms({R"({"n":1})"})), "a", {})).kind, FK::NoRealValue);
  // Near-equal values are one; distinct values are ambiguous.
  SolveResult one = result_of(solve_relations(relation(forms({R"({"n":2.0000001})", R"({"n":2.0000002})"})), "z", {}));
  // The two candidates differ by about 5e-8 relative to their size and are merged. The first one
  // is kept as it stands, not the second and not an average.
  EXPECT_EQ(one.value, 2.0000001);
  const SolveFailure two = failure_of(solve_relations(relation(forms({R"({"n":2})", R"({"n":-2})"})), "z", {}));
  EXPECT_EQ(two.kind, FK::Ambiguous);
  // The candidates are reported in the order of their forms, and the wording of the failure lists
  // them in that same order.
  EXPECT_EQ(two.values, (std::vector<double>{2.0, -2.0}));
  // The target's sign rejects candidates.
  EXPECT_EQ(result_of(solve_relations(relation(forms({R"({"n":2})", R"({"n":-2})"}), "[]", "nonnegative"), "z", {}))
                .value,
            2.0);
  // A real value was found here but the sign forbids it. That is a different failure from having
  // no real value, and it carries the rejected candidate so that the message can quote it.
  const SolveFailure none =
      failure_of(solve_relations(relation(forms({R"({"n":-3})"}), "[]", "positive"), "z", {}));
  EXPECT_EQ(none.kind, FK::NoAdmissibleValue);
  EXPECT_EQ(none.values, std::vector<double>{-3.0});
  // A complex value is no candidate: sqrt(-4).
  EXPECT_EQ(failure_of(solve_relations(relation(forms({R"({"^":[{"n":-4},{"q":[1,2]}]})"})), "z", {})).kind,
            FK::NoRealValue);
  // A form that fails to evaluate is passed over.
  EXPECT_EQ(result_of(solve_relations(relation(forms({R"({"s":"missing"})", R"({"n":7})"})), "z", {})).value, 7.0);
}

TEST(SolveRelations, ValueLostInItsErrorIsZero) {
  // (1 + 2^-52) - 1: the error bound exceeds the value.
  const std::string gap = forms({R"({"+":[{"s":"a"},{"n":-1}]})"});
  // This literal is the double just above 1, so the form yields about 2.2e-16, which is no larger
  // than the rounding error of the sum.
  const Bindings known{{"a", 1.0000000000000002}};
  // The value is replaced by exactly 0, but the uncertainty stays positive and finite, so the
  // caller can still tell this from an exact zero.
  SolveResult zero = result_of(solve_relations(relation(gap), "z", known));
  EXPECT_EQ(zero.value, 0.0);
  EXPECT_GT(zero.uncertainty, 0.0);
  EXPECT_TRUE(std::isfinite(zero.uncertainty));
  // The replacement comes before the sign check: 2.2e-16 would pass as positive, whereas the
  // reported candidate is 0.0 and is refused.
  const SolveFailure f = failure_of(solve_relations(relation(gap, "[]", "positive"), "z", known));
  EXPECT_EQ(f.kind, FK::NoAdmissibleValue);
  EXPECT_EQ(f.values, std::vector<double>{0.0});
}

TEST(SolveRelations, BeyondTheRangeOfDoubles) {
  // The product overflows a double, so the failure carries the decimal exponent instead of a
  // value: 200 + 200 = 400.
  const SolveFailure big = failure_of(solve_relations(relation(forms({R"({"*":[{"n":1e200},{"n":1e200}]})"})), "z", {}));
  EXPECT_EQ(big.kind, FK::OutOfRange);
  EXPECT_NEAR(big.exponent, 400.0, 1e-9);
  // The sign survives the overflow. A result near -1e400 for a nonnegative target gets its own
  // kind, with the exponent describing the magnitude and the sign held apart.
  const SolveFailure wrong = failure_of(solve_relations(
      relation(forms({R"({"*":[{"n":-1e200},{"n":1e200}]})"}), "[]", "nonnegative"), "z", {}));
  EXPECT_EQ(wrong.kind, FK::OutOfRangeSign);
  EXPECT_EQ(wrong.sign, -1.0);
  EXPECT_NEAR(wrong.exponent, 400.0, 1e-9);
  // 1e-320 does not underflow to zero but is subnormal, with few digits left, and it counts as out
  // of range too. The wider tolerance leaves room for that coarse rounding.
  const SolveFailure tiny = failure_of(solve_relations(relation(forms({R"({"*":[{"n":1e-200},{"n":1e-120}]})"})), "z", {}));
  EXPECT_EQ(tiny.kind, FK::OutOfRange);
  EXPECT_NEAR(tiny.exponent, -320.0, 0.01);
  // An exact zero of a positive quantity estimated below the smallest double.
  const SolveFailure under = failure_of(solve_relations(
      relation(forms({R"({"*":[{"n":1e-200},{"n":1e-200}]})"}), "[]", "positive"), "z", {}));
  EXPECT_EQ(under.kind, FK::OutOfRange);
  EXPECT_NEAR(under.exponent, -400.0, 1e-9);
}

// The residual terms are summed, so the list reads z^3 - a. For the form that gives 3, the sum is
// 27 - 8 = 19 against a scale of 27 + 8 = 35, a relative residual of about 0.54, which is far too
// large to accept.
TEST(SolveRelations, PolishesOnTheResidual) {
  // z^3 = a with a rough cube root: Newton steps on the residual find 2.
  const std::string residual = R"([{"^":[{"s":"z"},{"n":3}]},{"*":[{"n":-1},{"s":"a"}]}])";
  // The rough exponent gives about 1.99999986, wrong by 1.4e-7. The 1e-15 bound below therefore
  // holds only if the polishing has run.
  SolveResult r = result_of(
      solve_relations(relation(forms({R"({"^":[{"s":"a"},{"n":0.3333333}]})"}), residual), "z", {{"a", 8.0}}));
  EXPECT_NEAR(r.value, 2.0, 1e-15);
  EXPECT_LT(r.uncertainty, 1e-14);
  // A form far from the root is not dragged there (steps are small), and its
  // residual then refuses it.
  EXPECT_EQ(failure_of(solve_relations(relation(forms({R"({"n":3})"}), residual), "z", {{"a", 8.0}})).kind,
            FK::NoRealValue);
}

TEST(RelationResidual, ScaleAndFailures) {
  Relation r = relation("[]", R"([{"s":"z"},{"*":[{"n":-1},{"s":"a"}]}])");
  auto exact = relation_residual(r, {{"z", 2.0}, {"a", 2.0}});
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->first, 0.0);
  auto off = relation_residual(r, {{"z", 3.0}, {"a", 1.0}});
  ASSERT_TRUE(off);
  EXPECT_EQ(off->first, 0.5);  // |3 - 1| / (3 + 1)
  // With a unbound the residual cannot be evaluated, and the result is empty rather than a number.
  EXPECT_FALSE(relation_residual(r, {{"z", 2.0}}));
  // No terms means both the sum and the scale are zero. The answer must be a plain 0, not the NaN
  // of 0 / 0.
  auto empty = relation_residual(relation("[]"), {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, (std::pair{0.0, 0.0}));
  // The value of z is passed apart from the bindings. The first number is the raw sum, 4 - 1 = 3,
  // not divided by the scale as in relation_residual.
  auto sum = eval_sum_at(r.residual_terms, {{"a", 1.0}}, "z", 4.0);
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->first, 3.0);
  EXPECT_FALSE(eval_sum_at(r.residual_terms, {}, "z", 4.0));
}

TEST(CheckSolution, Verdicts) {
  Relation r = relation("[]");  // no residual terms: every value is accepted
  using CK = SolutionCheck::Kind;
  // The expected digits follow the relative error u / |v|, rounded down: 1.5e-5 gives 4.8 and so
  // 4, 0.003 gives 2.5 and so 2, and -2 with 1 gives 0.3 and so 0. An error of 1e-5 is still
  // precise enough. A value of zero has no relative error and is Done whatever its uncertainty.
  const struct {
    double v, u;
    CK kind;
    unsigned digits;
  } cases[] = {
      {1.0, 1e-5, CK::Done, 0},        {1.0, 1.5e-5, CK::Imprecise, 4}, {1.0, 0.003, CK::Imprecise, 2},
      {1.0, 0.05, CK::Imprecise, 1},   {1.0, kInf, CK::Imprecise, 0},   {-2.0, 1.0, CK::Imprecise, 0},
      {0.0, 1.0, CK::Done, 0},
  };
  for (const auto& c : cases) {
    SolutionCheck check = check_solution(r, {}, c.v, c.u);
    EXPECT_EQ(check.kind, c.kind) << c.v << " " << c.u;
    EXPECT_EQ(check.digits, c.digits) << c.v << " " << c.u;
    if (c.kind == CK::Done) {
      EXPECT_TRUE(check.good);
    }
  }
  // An error of 0.5 on 1.0 would be Imprecise for r. With inconsistent dimensions the precision
  // check is skipped, so the verdict is Done but not good.
  Relation loose = r;
  loose.dimensions_consistent = false;
  SolutionCheck check = check_solution(loose, {}, 1.0, 0.5);
  EXPECT_EQ(check.kind, CK::Done);
  EXPECT_FALSE(check.good);
  // The residual is z - 1, so z = 3 gives |3 - 1| / (3 + 1) = 0.5 and the value is refused.
  Relation refused = relation("[]", R"([{"s":"z"},{"n":-1}])");
  EXPECT_FALSE(check_solution(refused, {{"z", 3.0}}, 3.0, 0.0).good);
  // The residual reads z from the bindings only. The value passed as the third argument does not
  // stand in for it, so empty bindings make the check impossible.
  EXPECT_EQ(check_solution(refused, {}, 3.0, 0.0).kind, CK::NotComputable);
}

TEST(ExplainFailure, Wording) {
  // Only z has a description, so it is worded as "the share", while m and L fall back to the words
  // of their kind.
  Package p = one_relation(
      R"({"key":"r","name":"R","order":["z","m","L"],"symbols":{"z":{"kind":"ratio","desc":"the share"},)"
      R"("m":{"kind":"ratio","sign":"positive"},"L":{"kind":"length","sign":"nonnegative"}},)"
      R"("residual_terms":[],"residual_bounded":[],"forms":{}})");
  const auto& symbols = p.relations.at(0).symbols;
  // Only m has a note. Its message quotes "3 kg" in place of the value 0.003, while L shows the
  // number with the unit of its kind.
  NameMap<std::string> notes{{"m", "3 kg"}};
  auto explain = [&](SolveFailure f) { return explain_failure(symbols, p, f, notes); };
  const std::string sentence = "These inputs cannot all hold at once: check each value and its unit.";

  EXPECT_EQ(explain(SolveFailure::of(FK::SignViolated, "m", {0.003})),
            "ratio (m) must be greater than zero, but it was given as 3 kg. Check this input.");
  EXPECT_EQ(explain(SolveFailure::of(FK::SignViolated, "L", {-0.5})),
            "length (L) must be zero or more, but it was given as -0.5 m. Check this input.");
  // Only the first value is quoted, rounded to four significant digits; the 4 after it does not
  // appear.
  EXPECT_EQ(explain(SolveFailure::of(FK::NoAdmissibleValue, "L", {-1.23456, 4})),
            "with these inputs, length (L) would come out as -1.235 m, which is impossible: it must be zero or "
            "more. " + sentence);
  EXPECT_EQ(explain(SolveFailure::of(FK::Ambiguous, "z", {0.5, -0.5, 2})),
            "these inputs allow 3 values of the share (z): 0.5, -0.5, 2. The formula alone cannot choose between "
            "them; use a capability or a condition that tells them apart.");
  // The sign of the exponent picks between the "smaller than" and "larger than" wordings. The
  // exponent is rounded down, not towards zero: -320.4 becomes 1e-321.
  SolveFailure tiny = SolveFailure::of(FK::OutOfRange, "L");
  tiny.exponent = -320.4;
  EXPECT_EQ(explain(tiny),
            "with these inputs, length (L) comes out at about 1e-321 m, smaller than the smallest number this "
            "program can represent (about 1e-308): it is effectively zero.");
  SolveFailure huge = SolveFailure::of(FK::OutOfRange, "z");
  huge.exponent = 400.2;
  EXPECT_EQ(explain(huge),
            "with these inputs, the share (z) comes out at about 1e400, larger than the largest number this "
            "program can represent (about 1e308).");
  // The separate sign goes in front of the power of ten, and 350.7 is rounded down to 350.
  SolveFailure wrong = SolveFailure::of(FK::OutOfRangeSign, "L");
  wrong.sign = -1.0;
  wrong.exponent = 350.7;
  EXPECT_EQ(explain(wrong), "with these inputs, length (L) would come out at about -1e350 m, which is impossible: "
                            "it must be zero or more. " + sentence);
  EXPECT_EQ(explain(SolveFailure::of(FK::Cancelled, "z")),
            "with these inputs the share (z) cannot be computed reliably: nearly equal quantities cancel in the "
            "formula and no digit of the result survives in double precision. Check each value and its unit.");

  EXPECT_EQ(failure_outcome(SolveFailure::of(FK::Ambiguous, "z")), Outcome::Ambiguous);
  EXPECT_EQ(failure_outcome(SolveFailure::of(FK::OutOfRange, "z")), Outcome::OutOfScope);
  EXPECT_EQ(failure_outcome(SolveFailure::of(FK::Cancelled, "z")), Outcome::OutOfScope);
  // A result that is merely too large is out of scope, but one that also has an impossible sign
  // points to wrong inputs.
  EXPECT_EQ(failure_outcome(SolveFailure::of(FK::OutOfRangeSign, "z")), Outcome::InvalidInput);
  EXPECT_EQ(failure_outcome(SolveFailure::of(FK::NoAdmissibleValue, "z")), Outcome::InvalidInput);

  // The precision message: a unit "1" is left out.
  const Relation& r = p.relations.at(0);
  EXPECT_EQ(precision_message(r, symbols[0], 0.123456, 3, p),
            "R: with these inputs only about 3 significant digits of the share (z) are certain (nearly equal "
            "quantities cancel in the formula): the share \u2248 0.123. Give the inputs with more significant "
            "digits, or check that they are not almost equal by mistake.");
  // With a single certain digit the message quotes no value at all, unlike the three-digit case
  // above, which shows 0.123.
  EXPECT_EQ(precision_message(r, symbols[2], 5, 1, p),
            "R: with these inputs length (L) cannot be computed reliably: nearly equal quantities cancel in the "
            "formula. Give the inputs with more significant digits, or check that they are not almost equal by "
            "mistake.");
  // Four significant digits are kept. 12345 lies exactly halfway and goes to the even digit, hence
  // 1.234 and not 1.235.
  EXPECT_EQ(value_with_unit(12345.0, ""), "1.234e+04");
}

}  // namespace
}  // namespace ov
