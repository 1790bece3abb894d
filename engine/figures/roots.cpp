// The complex outputs of the answer as labelled markers in the complex
// plane, with the path each one follows as a swept input varies, and the unit
// circle when an output is described as a radius.
#include "engine/figures/roots.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/num.h"
#include "engine/figures/complex.h"
#include "engine/figures/kinds.h"
#include "engine/figures/svg.h"
#include "engine/figures/sweep.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

using Root = std::complex<double>;

// One complex output read at the user's inputs.
struct MarkedRoot {
  std::string symbol;
  Root z;
};

// The roots of one solved sample, one optional value per root symbol.
struct SampleRecord {
  double x = 0;
  std::vector<std::optional<Root>> roots;
};

// Takes the first kMaxRoots outputs whose value is an object with both "re" and "im". Only the
// presence of the members is tested here, so a listed symbol can still fail to give a root in
// root_of.
std::vector<std::string> root_symbols(const std::vector<OutputEntry>& outputs) {
  std::vector<std::string> out;
  for (const OutputEntry& e : outputs) {
    if (out.size() == kMaxRoots) break;
    if (e.value.is_object() && e.value.find("re") && e.value.find("im")) out.push_back(e.symbol);
  }
  return out;
}

std::optional<Root> root_of(const std::vector<OutputEntry>& entries, const std::string& symbol) {
  const OutputEntry* e = find_output(entries, symbol);
  return e ? read_complex(e->value) : std::nullopt;
}

std::vector<SampleRecord> sweep_roots(SamplerState& state, const FigureContext& context,
                                      const SweepCandidate& candidate, const std::vector<std::string>& symbols) {
  const std::vector<double> values = sweep_values(candidate, roots_sample_count(remaining_samples(state)));
  std::vector<SampleRecord> records;
  // Bisection order spreads the solved values over the whole range, so a budget that runs out
  // early still leaves a coarse path rather than only its beginning.
  for (std::size_t i : bisection_order(values.size())) {
    if (!sampler_allows_solve(state)) break;
    const std::optional<Answer> answer = sample_solve(state, inputs_with_sample(context.request_inputs, candidate, values[i]));
    // A sample without an answer leaves no record, so the path joins its neighbours directly.
    if (!answer) continue;
    const std::vector<OutputEntry> entries = answer_outputs(*state.package, state.key, *answer);
    SampleRecord record{values[i], {}};
    // A missing root is stored as an empty value, which keeps roots[k] matched to symbols[k];
    // traces_of relies on this.
    for (const std::string& s : symbols) record.roots.push_back(root_of(entries, s));
    records.push_back(std::move(record));
  }
  // The solves ran in bisection order; without sorting by x the path would jump back and forth.
  std::stable_sort(records.begin(), records.end(),
                   [](const SampleRecord& a, const SampleRecord& b) { return ascending_nan_last(a.x, b.x); });
  return records;
}

// Makes one trace per symbol, in order of the swept input. Only present roots are added, so each
// point in a trace holds a value and view_of can read it unchecked.
std::vector<std::vector<PlotPoint>> traces_of(const std::vector<SampleRecord>& records, std::size_t count) {
  std::vector<std::vector<PlotPoint>> traces(count);
  for (const SampleRecord& r : records)
    for (std::size_t k = 0; k < count; ++k)
      if (r.roots[k]) traces[k].push_back(XY{r.roots[k]->real(), r.roots[k]->imag()});
  return traces;
}

// Looks at all outputs, not just the complex ones. The search in the meaning is case-sensitive and
// also matches inside longer words.
bool wants_unit_circle(const std::vector<OutputEntry>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(), [](const OutputEntry& e) {
    return e.meaning.find("radius") != std::string::npos || e.symbol == "radius";
  });
}

PlaneView view_of(const std::vector<std::vector<PlotPoint>>& traces, const std::vector<MarkedRoot>& marked,
                  bool circle) {
  std::vector<double> re, im;
  for (const auto& trace : traces)
    for (const PlotPoint& p : trace) {
      re.push_back(p->x);
      im.push_back(p->y);
    }
  for (const MarkedRoot& m : marked) {
    re.push_back(m.z.real());
    im.push_back(m.z.imag());
  }
  // The origin is always in view, which also means the lists are never empty when no root could be
  // read.
  re.push_back(0);
  im.push_back(0);
  if (circle) {
    // The corners -1 and 1 on both axes make room for the whole unit circle, even if the roots lie
    // close to 0.
    re.insert(re.end(), {-1.0, 1.0});
    im.insert(im.end(), {-1.0, 1.0});
  }
  return complex_plane_view(re, im);
}

std::string label_of(const MarkedRoot& m) { return m.symbol + " = " + complex_text(m.z); }

std::string plane_body(const FigureContext& context, const std::vector<std::vector<PlotPoint>>& traces,
                       const std::vector<MarkedRoot>& marked, bool circle) {
  const PlaneView view = view_of(traces, marked, circle);
  std::string body;
  draw_axes(body, view.x, view.y, "Real part", "Imaginary part", context.headline);
  body += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
          "<g clip-path=\"url(#CLIPID)\">";
  if (circle) {
    const double x0 = view.x.position(0), y0 = view.y.position(0);
    // The radius is measured along the real axis only. That suits the imaginary axis too, because
    // complex_plane_view gives the view the proportions of the plot area.
    body += "<circle class=\"ovp-c4\" stroke-dasharray=\"5 4\" cx=\"" + dec1(x0) + "\" cy=\"" + dec1(y0) + "\" r=\"" +
            dec1(std::fabs(view.x.position(1) - x0)) + "\"/>";
  }
  for (std::size_t k = 0; k < traces.size(); ++k) {
    // The class follows the symbol's index, so an empty trace that is skipped does not shift the
    // style of later ones.
    const std::string d = path_data(traces[k], view.x, view.y);
    if (!d.empty()) body += "<path class=\"" + std::string(curve_class(k)) + "\" d=\"" + d + "\"/>";
  }
  // The clipped group ends before the markers, so that a marker or label near the border is not
  // cut off.
  body += "</g>";
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const double px = view.x.position(marked[i].z.real()), py = view.y.position(marked[i].z.imag());
    // Each further label sits 16 lower relative to its marker: 8 above for the first, 8 below for
    // the second, 24 below for the third. Labels of coinciding roots therefore do not overprint
    // each other.
    body += "<circle class=\"ovp-m\" cx=\"" + dec1(px) + "\" cy=\"" + dec1(py) + "\" r=\"6\"/><text class=\"ovp-mt\" x=\"" +
            dec1(px + 9) + "\" y=\"" + dec1(py - 8 + 16 * static_cast<double>(i)) + "\">" +
            xml_escape(label_of(marked[i])) + "</text>";
  }
  return body;
}

std::string roots_caption(const std::vector<MarkedRoot>& marked, const SweepCandidate* candidate, bool circle) {
  std::string caption;
  if (marked.empty()) {
    caption = "Your inputs give no finite complex value.";
  } else {
    caption = "Your inputs give ";
    for (std::size_t i = 0; i < marked.size(); ++i) caption += (i ? ", " : "") + label_of(marked[i]);
    caption += ".";
  }
  if (candidate) {
    const auto [lo, hi] = sweep_range(*candidate);
    caption += " The lines trace each root as " + sweep_reference(*candidate) + " runs from " + format_number(lo, 4) +
               " to " + format_number(hi, 4) + " (the other inputs as entered).";
  }
  if (circle) caption += " Dashed: the unit circle.";
  return caption;
}

// Widens a range whose ends meet or whose width is not finite.
void widen_if_empty(AxisScale& scale) {
  // A NaN end fails the comparison and does not return here either.
  if (scale.lo < scale.hi && std::isfinite(scale.hi - scale.lo)) return;
  // Ends that meet at 50 become 45 and 55; at 0, where a tenth would add nothing, they become -1
  // and 1.
  const double d = scale.lo == 0 ? 1 : 0.1 * std::fabs(scale.lo);
  scale.lo -= d;
  scale.hi += d;
}

// Smallest and largest value with NaN ignored; both are NaN if no number is present.
std::pair<double, double> extremes(const std::vector<double>& values) {
  double lo = NAN, hi = NAN;
  for (double v : values) {
    if (std::isnan(v)) continue;
    // The negated comparison is true while lo is still NaN, so the first number sets both ends:
    // NaN, 3, -2 gives 3 and 3, then -2 and 3.
    if (!(v >= lo)) lo = v;
    if (!(v <= hi)) hi = v;
  }
  return {lo, hi};
}

}  // namespace

// Uses three tenths of the remaining samples, but up to 9 when few are left: 5 left gives 5, 20
// gives 9 and 40 gives 12, subject to kMaxRootSamples. With none left it still returns 2, and
// sweep_roots asks the sampler before each solve.
std::size_t roots_sample_count(std::uint64_t remaining) {
  const std::uint64_t scaled = static_cast<std::uint64_t>(static_cast<double>(remaining) * 0.3);
  const std::uint64_t n = std::max({std::min<std::uint64_t>(remaining, 9), scaled, std::uint64_t{2}});
  return static_cast<std::size_t>(std::min<std::uint64_t>(n, kMaxRootSamples));
}

PlaneView complex_plane_view(const std::vector<double>& re, const std::vector<double>& im) {
  const auto [xmin, xmax] = extremes(re);
  const auto [ymin, ymax] = extremes(im);
  const double cx = (xmax + xmin) * 0.5, cy = (ymax + ymin) * 0.5;
  const double xspan = xmax - xmin, yspan = ymax - ymin;
  double h = std::max(xspan, yspan);  // the real span when the other is NaN
  // This is half the height of the view: a span of 2 gives 1.16, so 2.32 is shown, with a margin
  // of 0.16 at each end. The comparison also turns a NaN span into the tiny minimum.
  h = (h >= 1e-300 ? h : 1e-300) * 0.58;
  // Scaling the half width by the plot's proportions gives both axes the same length per unit, so
  // that circles stay round.
  const double w = h * kPlotWidth / kPlotHeight;
  // The lower imaginary end is placed at the plot's bottom, because y grows downward in SVG.
  PlaneView view{{cx - w, cx + w, kPlotLeft, kPlotRight, false}, {cy - h, cy + h, kPlotBottom, kPlotTop, false}};
  widen_if_empty(view.x);
  widen_if_empty(view.y);
  return view;
}

std::optional<DrawnFigure> roots_figure(SamplerState& state, const FigureContext& context,
                                        const SweepCandidate* candidate) {
  const std::vector<std::string> symbols = root_symbols(context.outputs);
  if (symbols.empty()) return std::nullopt;
  std::vector<MarkedRoot> marked;
  // A symbol without a readable root gets no marker, so marked can be shorter than symbols, while
  // its trace keeps its place.
  for (const std::string& s : symbols)
    if (const std::optional<Root> z = root_of(context.outputs, s)) marked.push_back({s, *z});
  // Without a candidate the traces stay empty, no solve is spent and only the markers are drawn.
  std::vector<std::vector<PlotPoint>> traces(symbols.size());
  if (candidate) traces = traces_of(sweep_roots(state, context, *candidate, symbols), symbols.size());
  const bool circle = wants_unit_circle(context.outputs);
  DrawnFigure f;
  f.body = plane_body(context, traces, marked, circle);
  f.title = candidate ? "The roots in the complex plane as " + sweep_reference(*candidate) + " varies"
                      : "The roots in the complex plane";
  f.caption = roots_caption(marked, candidate, circle);
  return f;
}

}  // namespace ov::fig
