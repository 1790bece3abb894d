// How far each letter of a text input moves along the alphabet to become the
// letter at the same place of a text output with as many letters: one bar per
// pair of letters, for a letter-for-letter cipher's answer.
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/charts.h"
#include "engine/figures/declared_input.h"
#include "engine/figures/kinds.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

// Texts of 2 to 400 letters are compared; at most 40 bars are drawn.
constexpr std::size_t kMinLetters = 2;
constexpr std::size_t kMaxLetters = 400;
constexpr std::size_t kMaxBars = 40;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The ASCII letters of a text, in order; everything else is passed over.
std::string letters_of(std::string_view text) {
  std::string out;
  for (char c : text)
    if (is_ascii_letter(c)) out += c;
  return out;
}

int alphabet_index(char c) { return c >= 'a' ? c - 'a' : c - 'A'; }

// How many places along the alphabet `from` moves to reach `to`, 0 to 25.
int shift_of(char from, char to) { return ((alphabet_index(to) - alphabet_index(from)) % 26 + 26) % 26; }

// The first output that is a text of as many letters as the input's.
const OutputEntry* matching_output(const std::vector<OutputEntry>& outputs, std::size_t letter_count) {
  if (letter_count < kMinLetters || letter_count > kMaxLetters) return nullptr;
  for (const OutputEntry& e : outputs)
    if (e.value.is_string() && letters_of(e.value.as_string()).size() == letter_count) return &e;
  return nullptr;
}

DrawnFigure shift_figure(const FigureContext& context, const std::string& symbol, const std::string& in,
                         const OutputEntry& output) {
  const std::string out = letters_of(output.value.as_string());
  const std::size_t n = in.size();
  std::vector<std::string> labels;
  BarSeries shifts;
  for (std::size_t i = 0; i < std::min(n, kMaxBars); ++i) {
    labels.push_back(std::string{in[i], out[i]});
    shifts.values.push_back(static_cast<double>(shift_of(in[i], out[i])));
  }
  DrawnFigure figure;
  figure.title = "How far each letter of " + symbol + " moves";
  figure.body = bar_chart(labels, {shifts}, {}, "Letter (in, out)", "Shift in the alphabet", context.headline);
  figure.caption = "For each letter of " + symbol + " and the same position of " + output.symbol +
                   ": how many places along the alphabet (A to Z, wrapping round) it moved" +
                   (n > kMaxBars ? " (first 40 letters)" : "") + ".";
  return figure;
}

}  // namespace

std::optional<DrawnFigure> letter_shift_figure(const FigureContext& context) {
  for (const auto& [symbol, value] : context.request_inputs) {
    const InputDescriptor* d = find_descriptor(context.inputs, symbol);
    if (!d || d->type != "text") continue;
    const std::optional<std::string> text = input_value_text(value);
    if (!text) continue;
    const std::string in = letters_of(*text);
    if (in.empty()) continue;
    if (const OutputEntry* output = matching_output(context.outputs, in.size()))
      return shift_figure(context, symbol, in, *output);
  }
  return std::nullopt;
}

}  // namespace ov::fig
