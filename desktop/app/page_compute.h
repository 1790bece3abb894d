// The capability page's computation: started as a job thread, or abandoned
// while it runs.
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

}  // namespace tamsel
