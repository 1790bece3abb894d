// The self-test over what this program carries: the carried models with
// their catalogue rows, descriptions and the compute road, the question
// reader, the processor count, the monotonic clock, the environment and the
// process's standard streams.
#pragma once

#include "desktop/selftest/driver.h"

namespace tamsel {

// The program's SelftestSystem; `typeset` lays out the formula trees (the
// typesetting is linked into the program, not into the application's
// objects, so the caller supplies it).
SelftestSystem builtin_selftest_system(SelftestTypeset typeset);

}  // namespace tamsel
