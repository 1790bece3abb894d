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

void rerender_figures(App& app, const RepaintHandle& gui) {
  const CapabilityPage* page = app.capability_page();
  if (page == nullptr || page->figures.empty() || page->figures_dark == app.dark) return;
  FigureJob job;
  job.job_sender = app.job_sender;
  for (const ShownFigure& shown : page->figures) job.figures.push_back(shown.figure);
  job.gui_context = gui;
  job.ticket = app.job_ticket;
  job.dark = app.dark;
  // A thread that cannot be created leaves the figures in the old theme
  // until the next computation; nothing is reported.
  spawn_job_thread([job = std::move(job)]() mutable { figure_rerender_worker(std::move(job)); });
}

void cancel_compute(App& app) {
  CapabilityPage* page = app.capability_page();
  if (page == nullptr || !page->busy) return;
  app.job_ticket += 1;
  page->busy = false;
}

}  // namespace tamsel
