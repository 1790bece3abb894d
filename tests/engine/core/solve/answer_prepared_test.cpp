// Answers written with the texts a package prepares against the same answers
// of records built by hand, which have nothing prepared, on random outputs,
// inputs and changes made to the answer after solving: the two texts are the
// same byte for byte.
#include "engine/core/answer_prepared.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/last_solved.h"
#include "engine/core/solve_json.h"
#include "tests/engine/core/solve/fixture.h"
#include "tests/xorshift.h"

namespace ov {
namespace {

// The fixture package without anything prepared for its answers.
Package built_by_hand() {
  Package by_hand = fixture::package();
  fixture::clear_prepared_texts(by_hand);
  return by_hand;
}

struct Random {
  ov::testing_random::Xorshift64 xorshift{0x9e3779b97f4a7c15ull};
  std::uint64_t next() { return xorshift(); }
  std::string pick(std::initializer_list<const char*> options) { return options.begin()[next() % options.size()]; }
  double number() {
    double x;
    const std::uint64_t bits = next();
    std::memcpy(&x, &bits, sizeof x);
    return next() % 2 ? x : static_cast<double>(next() % 1000) / 8;  // any double, or a short one
  }
  Json value() {
    switch (next() % 5) {
      case 0: return Json::number(static_cast<std::int64_t>(next() % 100));
      case 1: return Json::string(pick({"e", "a\"b", "caf\xC3\xA9", ""}));
      case 2: return Json::array({Json::number(1.5), Json::null()});
      default: return Json::number(number());
    }
  }
};

// The answer of the same request through both packages, with the same
// outputs from the dispatcher.
std::pair<Answer, std::string> solve_with(const Package& package, const NativeOutcome& outcome,
                                          const std::string& request) {
  fixture::next_outcome = outcome;
  std::string text = solve_json(package, request);
  Answer answer = last_solved() ? last_solved()->answer : Answer{};
  return {std::move(answer), std::move(text)};
}

TEST(AnswerPrepared, WritesAsTheGeneralWriter) {
  const Package by_hand = built_by_hand();
  Random r;
  std::size_t solved = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::pair<std::string, Json>> outputs;
    const std::size_t count = r.next() % 4;
    for (std::size_t k = 0; k < count; ++k) outputs.emplace_back(r.pick({"y", "z", "extra", "w\"x", "y"}), r.value());
    const NativeOutcome outcome = NativeOutcome::computed(outputs, r.next() % 8 ? 0.0 : 1.0);
    const std::string length = std::to_string(1 + r.next() % 9) + r.pick({" km", " m", ""});
    const std::string number = std::to_string(1 + r.next() % 50);
    const std::string request =
        r.next() % 4 ? R"({"key":"k","inputs":{"E":)" + number + R"(,"V0":"3 eV","x":")" + length + R"("}})"
                     : R"({"key":"f","inputs":{"a":)" + number + R"(,"b":")" + length + R"("}})";
    auto [prepared, prepared_text] = solve_with(fixture::package(), outcome, request);
    auto [general, general_text] = solve_with(by_hand, outcome, request);
    ASSERT_EQ(prepared_text, general_text) << request;
    if (prepared.outcome != Outcome::Solved) continue;
    ++solved;
    // Members changed after solving are written as they are, by both.
    const std::string unit = r.pick({"", "km", "m"});
    const std::string target = r.pick({"", "z", "y", "area"});
    const std::string message = r.pick({"", "", "a note"});
    const bool without_solved_for = r.next() % 4 == 0;
    for (Answer* a : {&prepared, &general}) {
      if (!unit.empty()) a->unit = unit;
      if (!target.empty()) a->target = target;
      if (without_solved_for) a->solved_for.reset();
      a->message = message;
      if (!a->si.empty()) a->si.front().first = "x";
    }
    ASSERT_EQ(answer_to_json(prepared), answer_to_json(general)) << request;
  }
  EXPECT_GT(solved, 1000u);
}

}  // namespace
}  // namespace ov
