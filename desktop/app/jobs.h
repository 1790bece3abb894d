// Background jobs: the job channel between job threads and the window, the
// records moved into job threads, the threads themselves (64 MiB stacks,
// detached) and the job bodies.
//
// A job thread never touches the App: it sends one owned JobMessage stamped
// with the ticket it was started with and asks the window to repaint. The
// frame loop applies a message only while a capability page is shown and only
// when its ticket equals the App's job_ticket.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/app/repaint.h"
#include "desktop/model/model_data.h"
#include "desktop/model/records.h"

namespace tamsel {

// --- Messages and the channel -------------------------------------------------

struct ComputeOutcome {
  ComputeResult result;
  std::string request;          // the compact JSON text of the request; empty after a failure
  std::vector<Figure> figures;  // empty unless the result is solved
  std::uint64_t ticket = 0;
  bool dark = false;
  CapabilityForm form;  // the form it was computed from, also after a failure
};

struct FigureSet {
  std::vector<Figure> figures;
  std::uint64_t ticket = 0;
  bool dark = false;
};

using JobMessage = std::variant<ComputeOutcome, FigureSet>;

namespace detail {
struct ChannelState {
  std::mutex mutex;
  std::deque<JobMessage> queue;
  bool receiver_alive = true;
};
}  // namespace detail

// The sending end: copied into every job. Unbounded; many senders.
class JobSender {
 public:
  JobSender() = default;
  explicit JobSender(std::shared_ptr<detail::ChannelState> state) : state_(std::move(state)) {}
  // Queues the message; false (and the message dropped) when the receiving
  // end is gone.
  bool send(JobMessage message) const;

 private:
  std::shared_ptr<detail::ChannelState> state_;
};

// The receiving end, held by the App for its whole life. Dropping it closes
// the channel: later sends are dropped.
class JobReceiver {
 public:
  JobReceiver() = default;
  explicit JobReceiver(std::shared_ptr<detail::ChannelState> state) : state_(std::move(state)) {}
  JobReceiver(JobReceiver&&) noexcept = default;
  JobReceiver& operator=(JobReceiver&& other) noexcept;
  JobReceiver(const JobReceiver&) = delete;
  JobReceiver& operator=(const JobReceiver&) = delete;
  ~JobReceiver();

  // The next waiting message, without waiting.
  std::optional<JobMessage> try_receive();

 private:
  void close();
  std::shared_ptr<detail::ChannelState> state_;
};

struct JobChannel {
  JobSender sender;
  JobReceiver receiver;
};
JobChannel make_job_channel();

// --- Threads ---------------------------------------------------------------------

inline constexpr std::size_t kJobStackBytes = std::size_t{64} << 20;

// Starts body on a new detached thread with a 64 MiB stack and no name. An
// exception escaping body is caught and dropped at the thread's boundary.
// False when the thread cannot be created (callers ignore it).
bool spawn_job_thread(std::function<void()> body);

// --- Jobs ------------------------------------------------------------------------

struct ComputeJob {
  JobSender job_sender;
  CapabilityForm form;  // a deep copy of the page's form
  const ModelEntry* model_entry = nullptr;
  RepaintHandle gui_context;
  std::uint64_t ticket = 0;
  bool dark = false;
};

struct FigureJob {
  JobSender job_sender;
  std::vector<Figure> figures;
  RepaintHandle gui_context;
  std::uint64_t ticket = 0;  // the App's ticket at the switch, not raised
  bool dark = false;         // the new theme
};

// The two steps of a compute job; compute_worker(job) uses run_capability and
// build_figures of the compute road.
struct ComputeSteps {
  ComputeRun (*run)(const ModelEntry& entry, const CapabilityForm& form);
  std::vector<Figure> (*figures)(const ModelEntry& entry, std::string_view request_text, bool dark,
                                 float scale);
};

inline constexpr std::string_view kComputeStopped = "This computation stopped unexpectedly. Try other inputs.";

// The compute road's steps: run_capability (after the window tests' delay,
// when one is set) and build_figures.
const ComputeSteps& compute_road();

// Body of a compute thread: computes, draws the figures when solved, sends one
// ComputeOutcome and asks for a repaint. An exception from either step becomes
// the outcome INTERNAL_ERROR with kComputeStopped.
void compute_worker(ComputeJob job);
void compute_worker(ComputeJob job, const ComputeSteps& steps);

// Body of a figure re-render thread: draws each figure's SVG again for the
// job's theme, sends one FigureSet and asks for a repaint.
void figure_rerender_worker(FigureJob job);

// Body of the warm-up thread, started once the first frame is on screen:
// fills the model's process-wide caches so that the user's first action
// finds them ready.
void warm_up();

}  // namespace tamsel
