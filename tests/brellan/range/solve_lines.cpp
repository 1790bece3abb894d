// Answers solve requests for the range tests: reads one JSON request a line
// on standard input and writes its Answer's JSON as one line on standard
// output, in order, through the same JSON interface as the window.
//
// With --route-check, a body that left the normal doubles outside its
// formulas' route adds to its line a tab and the outputs of its run on
// multiprecision numbers (brellan/route_check.h), a JSON object, or the
// error that run ended with.
#include <iostream>
#include <string>
#include <string_view>

#include "brellan/model.h"
#include "brellan/route_check.h"
#include "engine/core/solve_json.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const bool check = argc > 1 && std::string_view(argv[1]) == "--route-check";
  brellan::set_route_check(check);
  const ov::Package& package = brellan::get_model().package;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << ov::solve_json(package, line);
    const brellan::RouteCheck route = brellan::take_route_check();
    if (route.left_outside) std::cout << '\t' << route.rerun;
    std::cout << '\n';
  }
  return std::cout.flush() ? 0 : 1;
}
