// The font database of figures: SVG text is laid out and rasterised with the
// program's own DejaVu Sans faces only, so figures look the same on every
// computer whatever fonts it has.
//
// The SVG renderer (librsvg, through Pango) finds fonts through fontconfig's
// current configuration, so the database is a private fontconfig
// configuration made current for the whole process: it holds DejaVu Sans,
// DejaVu Sans Bold and DejaVu Sans Mono, loaded from the program's own bytes
// (anonymous memory files, nothing written to disk), and no font of the
// system. Generic families: serif and sans-serif stand for DejaVu Sans,
// monospace for DejaVu Sans Mono, and any other family (or none) falls back
// to DejaVu Sans.
#pragma once

#include <string>

struct _FcConfig;

namespace tamsel {

struct FigureSvgOptions {
  std::string default_family;  // "DejaVu Sans": text that names no family
  _FcConfig* font_db = nullptr;
};

// FIGURE_SVG_OPTIONS: built on first use (any thread, once per process) and
// kept until the process ends. Its first use installs the database as the
// process's fontconfig configuration; it must come before any SVG is drawn.
const FigureSvgOptions& figure_svg_options();

// Builds the settings: creates the database, loads the three faces, sets the
// generic families. Cannot fail (a face that cannot be loaded is left out).
FigureSvgOptions figure_font_db();

}  // namespace tamsel
