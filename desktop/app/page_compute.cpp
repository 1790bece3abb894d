#include "desktop/app/page_compute.h"

#include <utility>

namespace tamsel {

void start_compute(App& app, const RepaintHandle& gui) { start_compute(app, gui, compute_road()); }

void start_compute(App& app, const RepaintHandle& gui, const ComputeSteps& steps) {
  CapabilityPage* page = app.capability_page();
  if (page == nullptr) return;
  app.job_ticket += 1;
  page->busy = true;
  ComputeJob job{app.job_sender, page->form, page->model_entry, gui, app.job_ticket, app.dark};
  // A thread that cannot be created leaves the page busy until the next
  // computation; nothing is reported.
  spawn_job_thread([job = std::move(job), steps]() mutable { compute_worker(std::move(job), steps); });
}

void cancel_compute(App& app) {
  CapabilityPage* page = app.capability_page();
  if (page == nullptr || !page->busy) return;
  app.job_ticket += 1;
  page->busy = false;
}

}  // namespace tamsel
