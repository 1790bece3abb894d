// Short texts of figures: cutting to a number of characters (Unicode scalar
// values, never bytes), first-letter case, and the phrases that fit an
// output's meaning into a title or caption.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/records.h"

namespace ov::fig {

// At most m characters: a longer text keeps its first m - 3 characters,
// without trailing white space, followed by "...". m is at least 3.
std::string shorten(std::string_view text, std::size_t m);
// At most m characters: a longer text becomes ".." and its last m - 2
// characters. m is at least 2.
std::string shorten_left(std::string_view text, std::size_t m);

// The first character by its full upper- or lower-case mapping (ß -> SS).
std::string upper_first(std::string_view text);
std::string lower_first(std::string_view text);
// Lower-cases a leading capitalised word (Kinetic -> kinetic) for use inside
// a sentence; one-letter symbols, acronyms and mixed-case words stay.
std::string decapitalise(std::string_view text);
// "Kinetic energy (J)" -> "Kinetic energy": drops the last " (...)" of a text
// that ends with ")".
std::string strip_paren_suffix(std::string_view text);

// "The computed {}" or, for a meaning that starts with "the ", "{}, as
// computed".
std::string computed_caption(std::string_view meaning);
// The label of one plotted number: "Energy level, entry 3 (eV)", its meaning
// cut to 48 characters.
std::string output_label(const std::vector<OutputEntry>& entries, const OutputSelector& selector);
// The same label with the meaning whole, for a text that shortens it at a
// word of its own.
std::string whole_output_label(const std::vector<OutputEntry>& entries, const OutputSelector& selector);
// "{name}: {value}" for the pairs of the two lists, "no answer" for an absent
// value; the longer list's extra items are ignored.
std::vector<std::string> value_labels(const std::vector<std::string>& names,
                                      const std::vector<std::optional<double>>& values);

}  // namespace ov::fig
