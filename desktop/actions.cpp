// Placeholders until the capability page and asking in words are part of the
// build: opening a capability changes nothing yet (as for a key the model does
// not have), and a question is not read.
#include "desktop/actions.h"

namespace tamsel {

void open_capability(App&, GuiContext&, std::string_view, std::string_view, bool) {}

void submit_ask(App&, GuiContext&) {}

}  // namespace tamsel
