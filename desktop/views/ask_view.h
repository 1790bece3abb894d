// Asking in words: the top bar's ask field, and the two cards that tell what
// a question was read as: the notice of a question nothing reads, with the
// closest capabilities, and the read-as card above the capability it opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/look/visuals.h"
#include "desktop/model/records.h"

namespace tamsel {

inline constexpr std::string_view kAskHint =
    "Ask in words, e.g. A 3 kg object moves at 4 m/s. What is its kinetic energy?";

// The ask field's width for the width left in the top bar's row after the
// home button: max(available - 190, 160) - 70, so never below 90.
float ask_field_width(float available);

// The ask field and its "Ask" button, in the top bar's row. The button is
// enabled while the field holds more than white space; a click, or Enter
// that leaves the field, asks the question (submit_ask).
void ask_box(App& app, GuiContext& gui);

// --- Notice card ---------------------------------------------------------------------

// The notice card's content: "Not read", the question, the notice's message
// and the closest capabilities. Returns the capability whose link was
// clicked in this frame.
std::optional<CapabilityRef> ask_notice_card(const AskNotice& notice, std::string_view ask_text, const Palette& palette);

// The row of links to the closest capabilities; returns the clicked one.
std::optional<CapabilityRef> closest_capabilities(const std::vector<HitRow>& hits, const Palette& palette);

// --- Read-as card --------------------------------------------------------------------

// The read-as card's content for the open page; `own` when the page shows
// the reading's own capability, not one of its alternatives. Returns the
// alternative whose link was clicked in this frame.
std::optional<CapabilityRef> read_as_card(const AskReading& reading, const CapabilityPage& page, bool own,
                                          std::string_view ask_text, const Palette& palette);

// "Read as:", the page's name and, for an alternative, "(your choice)".
void read_as_heading(std::string_view display_name, bool own, const Palette& palette);

// "Or read as:" and a link per alternative other than the open page's;
// nothing when none remains. Returns the clicked one.
std::optional<CapabilityRef> other_readings(const std::vector<HitRow>& alternatives, const CapabilityPage& page,
                                            const Palette& palette);

// --- Texts ---------------------------------------------------------------------------

// "Your question: {}" with the ask text trimmed.
std::string your_question(std::string_view ask_text);

// "Read from the question: {}." with each input as "symbol = value unit",
// or "symbol = value" when it has no unit.
std::string read_from_question(const std::vector<ReadInput>& inputs);

// A link's text: "{name} ({model display})", or the name alone when the row
// belongs to `same_model` (the model of the page it is shown on).
std::string hit_link_text(const HitRow& hit, std::string_view same_model = {});

// --- Slanted text --------------------------------------------------------------------

// The tangent of the slant that stands in for italics (12 degrees).
inline constexpr float kSlant = 0.21255656f;

// A wrapped label in the current font, drawn slanted: each glyph's vertices
// are sheared after drawing, the top leaning right of the baseline.
void slanted_label(std::string_view text, ImU32 colour);

}  // namespace tamsel
