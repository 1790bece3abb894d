// The About window's view: the program's name and version, the counts of
// the built-in model, and the notes on privacy, keys and licences.
#pragma once

#include <cstdint>
#include <string>

#include <imgui.h>

namespace tamsel {

void about_window(ImU32 muted, ImU32 accent);

// The counts line of the About window.
std::string about_counts_line();

}  // namespace tamsel
