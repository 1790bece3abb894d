#include "desktop/app/jobs.h"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "brellan/ask.h"
#include "brellan/model.h"
#include "desktop/model/compute.h"

namespace tamsel {

// --- Channel ---------------------------------------------------------------------

bool JobSender::send(JobMessage message) const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->receiver_alive) return false;
  state_->queue.push_back(std::move(message));
  return true;
}

JobReceiver& JobReceiver::operator=(JobReceiver&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

JobReceiver::~JobReceiver() { close(); }

void JobReceiver::close() {
  if (!state_) return;
  std::deque<JobMessage> dropped;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->receiver_alive = false;
    dropped.swap(state_->queue);
  }
  state_.reset();
}

std::optional<JobMessage> JobReceiver::try_receive() {
  if (!state_) return std::nullopt;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->queue.empty()) return std::nullopt;
  JobMessage message = std::move(state_->queue.front());
  state_->queue.pop_front();
  return message;
}

JobChannel make_job_channel() {
  auto state = std::make_shared<detail::ChannelState>();
  return JobChannel{JobSender(state), JobReceiver(state)};
}

// --- Threads -----------------------------------------------------------------------

namespace {

void* job_thread_main(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  try {
    (*body)();
  } catch (...) {
    // None may end the program from a job thread. A compute job reports its
    // own failure as the page's INTERNAL_ERROR (compute_worker), so what
    // arrives here is the warm-up's brellan::ModelDataError (the first
    // computation meets it again and refuses), or a std::bad_alloc or a
    // lock's std::system_error in a figure re-render (the figures keep their
    // old theme) or in sending a result (the page stays busy until the next
    // computation, as when the thread cannot be made).
  }
  return nullptr;
}

// Reads the model package and initialises the model once per process
// (get_model), then searches for "energy" once so that the question reader's
// index is built before the user types; the hit itself is not wanted.
void warm_up_caches() {
  (void)brellan::get_model();
  (void)brellan::capability_search("energy", 1);
}

// For the window tests only (a build with the tests): with
// TAMSEL_COMPUTE_DELAY_MS set to a number of milliseconds (at most ten minutes),
// every compute job waits that long before it solves, so that a test sees the
// page while a job runs.
std::chrono::milliseconds compute_delay() {
#ifdef TAMSEL_WINDOW_TEST_HOOKS
  const char* text = std::getenv("TAMSEL_COMPUTE_DELAY_MS");
  if (text == nullptr) return std::chrono::milliseconds(0);
  unsigned ms = 0;
  const char* end = text + std::strlen(text);
  if (std::from_chars(text, end, ms).ec != std::errc()) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(std::min(ms, 600'000u));
#else
  return std::chrono::milliseconds(0);
#endif
}

ComputeRun run_after_delay(const ModelEntry& entry, const CapabilityForm& form) {
  const std::chrono::milliseconds delay = compute_delay();
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  return run_capability(entry, form);
}

const ComputeSteps kComputeRoad = {&run_after_delay, &build_figures};

}  // namespace

bool spawn_job_thread(std::function<void()> body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, kJobStackBytes) == 0 &&
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  if (ok) {
    auto* arg = new std::function<void()>(std::move(body));
    pthread_t thread;
    ok = pthread_create(&thread, &attr, &job_thread_main, arg) == 0;
    if (!ok) delete arg;
  }
  pthread_attr_destroy(&attr);
  return ok;
}

// --- Jobs ----------------------------------------------------------------------------

const ComputeSteps& compute_road() { return kComputeRoad; }

void compute_worker(ComputeJob job) { compute_worker(std::move(job), kComputeRoad); }

void compute_worker(ComputeJob job, const ComputeSteps& steps) {
  ComputeOutcome outcome;
  outcome.ticket = job.ticket;
  outcome.dark = job.dark;
  try {
    if (job.model_entry == nullptr) throw std::logic_error("a compute job without its model");
    ComputeRun run = steps.run(*job.model_entry, job.form);
    std::vector<Figure> figures;
    if (run.result.solved) figures = steps.figures(*job.model_entry, run.request, job.dark, 2.0f);
    outcome.result = std::move(run.result);
    outcome.request = std::move(run.request);
    outcome.figures = std::move(figures);
  } catch (...) {
    ComputeResult stopped;
    stopped.outcome = "INTERNAL_ERROR";
    stopped.message = std::string(kComputeStopped);
    outcome.result = std::move(stopped);
    outcome.request.clear();
    outcome.figures.clear();
  }
  outcome.form = std::move(job.form);
  job.job_sender.send(std::move(outcome));
  job.gui_context.request_repaint();
}

void figure_rerender_worker(FigureJob job) {
  for (Figure& figure : job.figures) {
    std::optional<RasterImage> image = prepare_svg(figure.svg, job.dark, 2.0f);
    figure.image = image ? std::make_shared<const RasterImage>(std::move(*image)) : nullptr;
  }
  job.job_sender.send(FigureSet{std::move(job.figures), job.ticket, job.dark});
  job.gui_context.request_repaint();
}

void warm_up() { warm_up_caches(); }

}  // namespace tamsel
