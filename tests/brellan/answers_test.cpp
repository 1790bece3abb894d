// Every documented form of the built-in package, every check of each form and
// each form's inputs pushed to their edges, answered through solve_json and compared with the whole answer text
// recorded in answers.txt (one request and its answer per pair of lines).
// Refactoring the engine or rewriting a body must leave every byte alone.
//
// To record the file again after an intended change of answers:
//   TAMSEL_RECORD_ANSWERS=1 build/release/tests/test_brellan --gtest_filter='Answers.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"
#include "tests/brellan/documents.h"

namespace {

using brellan::testing_documents::with_input;

const char* const kAnswersFile = TAMSEL_SOURCE_DIR "/tests/brellan/answers.txt";

ov::Json request_of(const ov::Json& key, const ov::Json& inputs) {
  return ov::Json::object({{"key", key}, {"inputs", inputs}});
}

// Each input of a form pushed to the edges its checks guard: zero, negative,
// huge and tiny values reach every refusal of the body and of the engine.
void add_edge_requests(const ov::Json& key, const ov::Json& inputs, std::vector<std::string>& out) {
  static const char* const kEdges[] = {"0", "-1", "1e300", "-1e-300"};
  for (const auto& member : inputs.members())
    for (const char* edge : kEdges)
      out.push_back(request_of(key, with_input(inputs, member.first, ov::Json::number_text(edge))).dump());
}

// The requests of every form and check, in document order, each followed by
// its edge requests.
std::vector<std::string> documented_requests() {
  std::vector<std::string> out;
  for (const ov::Json& form : brellan::get_model().package.forms) {
    const ov::Json* key = form.find("key");
    const ov::Json* inputs = form.find("inputs");
    if (!key || !inputs) continue;
    out.push_back(request_of(*key, *inputs).dump());
    add_edge_requests(*key, *inputs, out);
    if (const ov::Json* checks = form.find("checks"))
      for (const ov::Json& check : checks->items())
        if (const ov::Json* ci = check.find("inputs")) out.push_back(request_of(*key, *ci).dump());
  }
  return out;
}

TEST(Answers, EveryDocumentedRequestAnswersAsRecorded) {
  const ov::Package& package = brellan::get_model().package;
  std::vector<std::string> requests = documented_requests();
  ASSERT_GT(requests.size(), 20u);
  if (std::getenv("TAMSEL_RECORD_ANSWERS")) {
    std::ofstream out(kAnswersFile, std::ios::binary);
    for (const std::string& r : requests) out << r << '\n' << ov::solve_json(package, r) << '\n';
    GTEST_SKIP() << "recorded " << requests.size() << " answers";
  }
  std::ifstream in(kAnswersFile, std::ios::binary);
  ASSERT_TRUE(in) << kAnswersFile;
  std::string request, answer;
  size_t compared = 0;
  while (std::getline(in, request) && std::getline(in, answer)) {
    EXPECT_EQ(ov::solve_json(package, request), answer) << request;
    ++compared;
  }
  // Forms added to the package after the recording are not in the file; the
  // recorded ones must all still be asked.
  EXPECT_GE(requests.size(), compared);
  EXPECT_GT(compared, 150u);
}

}  // namespace
