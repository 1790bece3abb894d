// The model answered from many threads at once: every documented form that
// solves gives, on each of eight concurrent threads, the same whole answer
// text as on one thread alone. Threads get the 64 MiB stacks the program's
// worker and job threads have. Built with -fsanitize=thread this test is also
// the engine's race check.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <latch>
#include <string>
#include <vector>

#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"

namespace {

constexpr int kThreads = 8;
constexpr std::size_t kStackBytes = std::size_t{64} << 20;

// The request text of every documented form whose recorded outcome is SOLVED,
// in package order.
std::vector<std::string> solved_requests() {
  std::vector<std::string> out;
  for (const ov::Json& form : brellan::get_model().package.forms) {
    const ov::Json* outcome = form.find("outcome");
    const ov::Json* key = form.find("key");
    const ov::Json* inputs = form.find("inputs");
    if (!outcome || !key || !inputs || !outcome->is_string() || outcome->as_string() != "SOLVED") continue;
    out.push_back(ov::Json::object({{"key", *key}, {"inputs", *inputs}}).dump());
  }
  return out;
}

void* run_body(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return nullptr;
}

// Runs every body on a thread of its own with a 64 MiB stack; returns once
// all the started threads are joined. A thread that cannot start is a
// failure, and `not_started` is called for it so the others are not kept
// waiting for it.
void run_threads(std::vector<std::function<void()>>& bodies, const std::function<void()>& not_started) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kStackBytes), 0);  // no thread has started yet
  std::vector<pthread_t> started;
  for (std::function<void()>& body : bodies) {
    pthread_t thread;
    if (pthread_create(&thread, &attr, &run_body, &body) == 0)
      started.push_back(thread);
    else {
      ADD_FAILURE() << "a test thread does not start";
      not_started();
    }
  }
  pthread_attr_destroy(&attr);
  for (pthread_t thread : started) pthread_join(thread, nullptr);
}

// Thread t answers the whole list twice: first from its own eighth of the
// list onwards, wrapping round, then backwards from another place, so that
// at any moment the threads are on different forms and, as they drift, on
// the same ones. Answers land by request index: got[round][i].
struct ThreadAnswers {
  std::vector<std::string> got[2];
  std::string escaped;  // what an exception that left solve_json said
};

void answer_all(const ov::Package& package, const std::vector<std::string>& requests, int t, std::latch& start,
                ThreadAnswers& out) {
  const std::size_t n = requests.size();
  for (auto& round : out.got) round.assign(n, std::string());
  start.arrive_and_wait();
  try {
    const std::size_t first = n * static_cast<std::size_t>(t) / kThreads;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (first + k) % n;
      out.got[0][i] = ov::solve_json(package, requests[i]);
    }
    const std::size_t second = n * static_cast<std::size_t>(kThreads - 1 - t) / kThreads + n / (2 * kThreads);
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (second + n - k) % n;
      out.got[1][i] = ov::solve_json(package, requests[i]);
    }
  } catch (const std::exception& e) {
    out.escaped = e.what();
  } catch (...) {
    out.escaped = "an exception of unknown type";
  }
}

TEST(Concurrency, EightThreadsAnswerEverySolvedFormAsOneThreadDoes) {
  const ov::Package& package = brellan::get_model().package;
  const std::vector<std::string> requests = solved_requests();
  ASSERT_GT(requests.size(), 50u);

  // The threads go first: whatever the engine builds on first use is then
  // built under contention when this test runs on its own.
  std::vector<ThreadAnswers> answers(kThreads);
  std::latch start(kThreads);
  std::vector<std::function<void()>> bodies;
  for (int t = 0; t < kThreads; ++t)
    bodies.emplace_back([&, t] { answer_all(package, requests, t, start, answers[t]); });
  run_threads(bodies, [&start] { start.count_down(); });

  std::vector<std::string> want;
  for (const std::string& r : requests) want.push_back(ov::solve_json(package, r));

  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(answers[t].escaped, "") << "thread " << t;
    for (int round = 0; round < 2; ++round)
      for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(answers[t].got[round][i], want[i]) << "thread " << t << ", round " << round << ": " << requests[i];
  }
}

}  // namespace
