// Answers solve requests for the range tests: reads one JSON request a line
// on standard input and writes its Answer's JSON as one line on standard
// output, in order, through the same JSON interface as the window.
//
// With --proof-check BITS, every body runs once more at BITS bits from the
// exact inputs after its answer (brellan/route.h), and each answer gains a
// member "route": whether it settled on doubles, the bits of the run that
// stood and how many runs on multiprecision numbers it took, and that forced
// run's outputs ("forced"), each rounded once, or the error it ended with;
// null where no body ran. run.py judges every solved answer against them.
//
// The route reads the overflow and underflow flags of the SSE register
// alone, where the program and the libraries its formulas call compute
// every double. A request whose steps compute on the x87 unit (long
// doubles), whose flags it does not read, stops the program with an error.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "brellan/model.h"
#include "brellan/route.h"
#include "engine/core/solve_json.h"

namespace {

// One request's answer line, with the route's report where the check is on
// ("route": null where no body ran: an input refused as it was read).
std::string answer_line(const ov::Package& package, const std::string& request) {
  brellan::clear_route_report();
  std::string answer = ov::solve_json(package, request);
  if (!brellan::proof_check_bits() || answer.empty() || answer.back() != '}') return answer;
  const brellan::RouteReport r = brellan::last_route_report();
  if (!r.ran) return answer.insert(answer.size() - 1, R"(,"route":null)");
  std::string route = R"(,"route":{"doubles":)";
  route += r.on_doubles ? "true" : "false";
  route += R"(,"bits":)" + std::to_string(r.bits) + R"(,"runs":)" + std::to_string(r.runs);
  route += R"(,"forced":)" + (r.forced.empty() ? std::string("null") : r.forced) + "}";
  answer.insert(answer.size() - 1, route);
  return answer;
}

// The exception flags of the x87 status word: invalid, denormal, division
// by zero, overflow, underflow and inexact. Almost any step on long doubles
// raises one, if only inexact.
unsigned x87_exception_flags() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return status & 0x3Fu;
}

std::uint64_t proof_bits(int argc, char** argv) {
  if (argc < 3 || std::string_view(argv[1]) != "--proof-check") return 0;
  std::uint64_t bits = 0;
  const std::string_view text(argv[2]);
  std::from_chars(text.data(), text.data() + text.size(), bits);
  return bits;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  brellan::set_proof_check(proof_bits(argc, argv));
  const ov::Package& package = brellan::get_model().package;
  asm volatile("fnclex");
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << answer_line(package, line) << '\n';
    if (x87_exception_flags() != 0) {
      std::cerr << "a step computed on long doubles (the x87 unit) for: " << line << '\n';
      return 2;
    }
  }
  return std::cout.flush() ? 0 : 1;
}
