// The capability page's jobs: its computation, started as a job thread or
// abandoned while it runs, and its figures drawn again in another theme.
#pragma once

#include "desktop/app/app.h"
#include "desktop/app/jobs.h"
#include "desktop/app/repaint.h"

namespace tamsel {

// Starts a compute job for the capability page on screen: raises the ticket,
// marks the page busy and moves a ComputeJob into a new job thread. Does
// nothing on any other page.
void start_compute(App& app, const RepaintHandle& gui);
// Same, with the steps given (tests).
void start_compute(App& app, const RepaintHandle& gui, const ComputeSteps& steps);

// Gives up waiting for the running computation of the page on screen: the
// page is no longer busy and keeps what it shows, and the job's outcome is
// dropped when it arrives (the ticket moves on). Nothing when none runs.
void cancel_compute(App& app);

// After a theme switch: while the page on screen shows figures drawn for the
// other theme, moves a FigureJob (copies of the figures, the ticket as it
// is) into a new job thread that draws them again in the App's theme.
// Nothing on any other page.
void rerender_figures(App& app, const RepaintHandle& gui);

}  // namespace tamsel
