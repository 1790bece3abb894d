// Answers solve requests for the range tests: reads one JSON request a line
// on standard input and writes its Answer's JSON as one line on standard
// output, in order, through the same JSON interface as the window.
#include <iostream>
#include <string>

#include "brellan/model.h"
#include "engine/core/solve_json.h"

namespace {

// One request's answer line. The test build that checks the one
// multiprecision route adds its report here: an answer whose range flag rose
// outside the route, and whose forced rerun of the whole body on 40-digit
// numbers answers otherwise, gains a member "off_route" (what the rerun
// answered); run.py fails every answer that carries it.
std::string answer_line(const ov::Package& package, const std::string& request) {
  return ov::solve_json(package, request);
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  const ov::Package& package = brellan::get_model().package;
  std::string line;
  while (std::getline(std::cin, line)) std::cout << answer_line(package, line) << '\n';
  return std::cout.flush() ? 0 : 1;
}
