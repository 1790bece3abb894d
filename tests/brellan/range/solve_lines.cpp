// Answers solve requests for the range tests: reads one JSON request a line
// on standard input and writes its Answer's JSON as one line on standard
// output, in order, through the same JSON interface as the window.
//
// With --route-check, the model notes a body whose arithmetic left the
// normal doubles outside its formulas' route and runs it again on 40-digit
// numbers (brellan/route_check.h); where that run's outputs differ from the
// answer's at the 12 digits an answer shows, the answer gains a member
// "off_route" holding them, and run.py fails it. A rerun that ends with an
// error (a step that takes no multiprecision number) gives no verdict.
#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "brellan/model.h"
#include "brellan/route_check.h"
#include "engine/base/json.h"
#include "engine/base/num.h"
#include "engine/core/solve_json.h"

namespace {

constexpr std::string_view kBeyondRange = "the result is beyond the range of numbers this program computes with";

// A JSON number, or null, as the double an answer shows: its 12 digits.
std::optional<double> shown(const ov::Json& v) {
  if (v.is_null()) return std::nullopt;
  std::optional<double> d = v.to_double();
  if (!d) return std::nullopt;
  return ov::round_to_digits(*d, 12);
}

// Whether every output of the answer shows what the rerun's outputs (a JSON
// object by symbol) show.
bool agrees(const std::string& answer, const std::string& rerun) {
  ov::JsonParse a = ov::parse_json(answer);
  ov::JsonParse r = ov::parse_json(rerun);
  if (!a.ok()) return false;
  // The rerun ended with an error: a step that takes no multiprecision
  // number (a text format of one) gives no verdict.
  if (!r.ok() || !r.value->is_object()) return true;
  const ov::Json* values = a.value->find("values");
  // A refusal for a result beyond the doubles may stand beside a rerun that
  // gave other outputs; any other refusal is wrong where the rerun answered.
  if (!values) return a.value->find("message")->as_string().find(kBeyondRange) != std::string::npos;
  for (const ov::Json& row : values->items()) {
    const ov::Json& mine = row.items()[1];
    const ov::Json* theirs = r.value->find(row.items()[0].as_string());
    if (!theirs || !(mine.is_number() || mine.is_null())) continue;
    if (shown(mine) != shown(*theirs)) return false;
  }
  return true;
}

// One request's answer line, with the route check's report where it found
// an answer the rerun does not give.
std::string answer_line(const ov::Package& package, const std::string& request) {
  std::string answer = ov::solve_json(package, request);
  const brellan::RouteCheck route = brellan::take_route_check();
  if (!route.left_outside || agrees(answer, route.rerun) || answer.empty() || answer.back() != '}') return answer;
  answer.insert(answer.size() - 1, ",\"off_route\":" + route.rerun);
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  brellan::set_route_check(argc > 1 && std::string_view(argv[1]) == "--route-check");
  const ov::Package& package = brellan::get_model().package;
  std::string line;
  while (std::getline(std::cin, line)) std::cout << answer_line(package, line) << '\n';
  return std::cout.flush() ? 0 : 1;
}
