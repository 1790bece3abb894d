// Answers solve requests for the range tests: reads one JSON request a line
// on standard input and writes its Answer's JSON as one line on standard
// output, in order, through the same JSON interface as the window.
#include <iostream>
#include <string>

#include "brellan/model.h"
#include "engine/core/solve_json.h"

int main() {
  std::ios::sync_with_stdio(false);
  const ov::Package& package = brellan::get_model().package;
  std::string line;
  while (std::getline(std::cin, line)) std::cout << ov::solve_json(package, line) << '\n';
  return std::cout.flush() ? 0 : 1;
}
