// The input form card of a capability page: the "Find" row of a relation,
// a grid of input cells (symbol, meaning, value and unit fields or a choice
// list) and the Compute and Reset buttons. It edits the page's form in place
// and raises the compute and reset requests that the page carries out after
// the frame's cards are drawn.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/app.h"
#include "desktop/look/visuals.h"

namespace tamsel {

struct FormRequests {
  bool compute = false;
  bool reset = false;
  bool cancel = false;  // stop waiting for the running computation
};

// Grid columns for an available width: one per 330 pixels, 1 to 3.
int form_columns(float available_width);

// The widths of a cell's value and unit fields. A kind unit of "" or "1"
// has no unit field (width 0).
struct FieldWidths {
  float value;
  float unit;
};
FieldWidths field_widths(std::string_view kind_unit, float available_width);

// The combo text of a choice or boolean input.
std::string_view choice_text(const FormRow& row);

// The entries of a choice or boolean input's list, in order: "— default —"
// first when the input is optional, then "true" and "false" for a boolean,
// else the declared choices.
std::vector<std::string> choice_entries(const FormRow& row);

// The rows the grid shows: every row but the target's.
std::vector<std::size_t> visible_rows(const CapabilityForm& form);

void input_form(CapabilityPage& page, const std::optional<std::string>& pending_input, const Palette& palette,
                FormRequests& requests);

}  // namespace tamsel
