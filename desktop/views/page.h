// The capability page: a column of cards (header, input form, answer,
// explanation) and the figures, with the compute and reset requests of the
// frame carried out after every card is drawn.
#pragma once

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/look/visuals.h"

namespace tamsel {

// The open capability's cards inside the central column of this width.
void capability_cards(App& app, GuiContext& gui, const Palette& palette, float width);

// The header card's content: breadcrumb, title, formula, purpose and
// conditions.
void capability_header(const CapabilityPage& page, const Palette& palette);

// The "What this means" card's content.
void explanation_card(const std::string& explanation, const Palette& palette);

// The condition's formula to typeset: entry i of cond_math when it exists,
// is not null and passes the check; else none (the text is shown).
const ov::Json* condition_tree(const CapData& cap, std::size_t i);

// Back to the worked example: every row's value and unit, and the target.
void reset_to_example(CapabilityForm& form);

}  // namespace tamsel
