#include "engine/figures/plot.h"

#include <algorithm>
#include <cmath>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/measure.h"
#include "engine/figures/svg.h"
#include "engine/figures/text.h"

namespace ov::fig {

double AxisScale::position(double v) const {
  double t;
  if (logarithmic) {
    const double l = std::log10(lo);
    t = (std::log10(v) - l) / (std::log10(hi) - l);
  } else {
    t = (v - lo) / (hi - lo);
  }
  return start + t * (end - start);
}

namespace {

constexpr std::size_t kMaxTicks = 12;
constexpr double kFigureWidth = 520;
constexpr double kEdge = 2;  // the least room between a text and the figure's edge

std::vector<double> linear_ticks(const AxisScale& s) {
  const double span = s.hi - s.lo;
  if (!(span > 0) || !std::isfinite(span)) return {s.lo};
  const double raw = span / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double r = raw / magnitude;
  const double nice = r < 1.5 ? 1 : r < 3 ? 2 : r < 7 ? 5 : 10;
  const double step = nice * magnitude;
  double t = std::ceil(s.lo / step) * step;
  const double eps = step * 1e-9;
  const double limit = s.hi + eps;
  std::vector<double> ticks;
  while (t <= limit && ticks.size() < kMaxTicks) {
    ticks.push_back(std::fabs(t) < eps ? 0.0 : t);
    t = t + step;
  }
  if (ticks.empty()) ticks.push_back(s.lo);  // a step too coarse to land inside
  return ticks;
}

std::vector<double> log_ticks(const AxisScale& s) {
  const double la = std::ceil(std::log10(s.lo));
  const double lb = std::floor(std::log10(s.hi));
  if (!std::isfinite(la) || !std::isfinite(lb)) return {s.lo};
  if (lb < la) return {s.lo * std::sqrt(s.hi / s.lo)};
  const long long a = static_cast<long long>(la);
  const long long b = static_cast<long long>(lb);
  const long long n = b - a + 1;
  const long long step = std::max<long long>(1, (n + 5) / 6);
  std::vector<double> ticks;
  for (long long k = a; k <= b && ticks.size() < kMaxTicks; k += step) {
    ticks.push_back(std::pow(10.0, static_cast<double>(k)));
  }
  return ticks;
}

// The stretch of the x axis that a tick label covers.
struct LabelSpan {
  double from = 0;
  double to = 0;
};

// The least k for which every k-th label from the first stands clear of the
// next one kept by at least `gap`: labels too close to be read apart
// ("1.2e-301.4e-30") are thinned evenly, so that those kept still mark
// evenly spaced ticks. Their grid lines are all kept.
std::size_t label_stride(const std::vector<LabelSpan>& spans, double gap) {
  const auto clear = [&](std::size_t k) {
    for (std::size_t i = k; i < spans.size(); i += k) {
      const LabelSpan& a = spans[i - k];
      const LabelSpan& b = spans[i];
      if (std::max(a.from, b.from) - std::min(a.to, b.to) < gap) return false;
    }
    return true;
  };
  std::size_t k = 1;
  while (k < spans.size() && !clear(k)) ++k;
  return k;
}

void draw_x_ticks(std::string& body, const AxisScale& x) {
  const TextStyle tick = class_style("ovp-t");
  const std::vector<double> ticks = axis_ticks(x);
  std::vector<std::string> labels;
  std::vector<double> centres;
  std::vector<LabelSpan> spans;
  for (double t : ticks) {
    // A label at the right end is moved in so that it stays on the figure.
    labels.push_back(format_number(t, 4));
    const double half = text_width(labels.back(), tick) / 2;
    centres.push_back(std::max(std::min(x.position(t), kFigureWidth - kEdge - half), kEdge + half));
    spans.push_back({centres.back() - half, centres.back() + half});
  }
  // Each label a blank of its font clear of the next.
  const std::size_t stride = label_stride(spans, text_width(" ", tick));
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const std::string px = dec1(x.position(ticks[i]));
    body += "<line class=\"ovp-g\" x1=\"" + px + "\" y1=\"44\" x2=\"" + px + "\" y2=\"278\"/>";
    if (i % stride != 0) continue;  // its grid line kept
    body += "<text class=\"ovp-t\" x=\"" + dec1(centres[i]) + "\" y=\"298\" text-anchor=\"middle\">" +
            xml_escape(labels[i]) + "</text>";
  }
}

}  // namespace

std::vector<double> axis_ticks(const AxisScale& scale) {
  return scale.logarithmic ? log_ticks(scale) : linear_ticks(scale);
}

void draw_axes(std::string& body, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
               std::string_view x_label, std::string_view y_label, std::string_view headline) {
  if (x) draw_x_ticks(body, *x);
  if (y) {
    for (double t : axis_ticks(*y)) {
      const double py = y->position(t);
      const std::string p = dec1(py);
      body += "<line class=\"ovp-g\" x1=\"96\" y1=\"" + p + "\" x2=\"504\" y2=\"" + p +
              "\"/><text class=\"ovp-t\" x=\"90\" y=\"" + dec1(py + 5) + "\" text-anchor=\"end\">" +
              xml_escape(format_number(t, 4)) + "</text>";
    }
  }
  body += "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  if (!x_label.empty()) {
    body += "<text class=\"ovp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">" +
            xml_escape(fit_axis_label(x_label, class_style("ovp-l"), kXLabelWidth)) + "</text>";
  }
  if (!y_label.empty()) {
    body +=
        "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">" +
        xml_escape(fit_axis_label(y_label, class_style("ovp-l"), kYLabelWidth)) + "</text>";
  }
  draw_headline(body, headline);
}

std::string fit_headline(std::string_view headline) {
  const TextStyle style = class_style("ovp-mt");
  if (text_width(headline, style) <= kHeadlineWidth) return std::string(headline);
  // Whole items of a list of values before words: "a = 1 J; b = 2 J" keeps
  // "a = 1 J; …" rather than "a = 1 J; b =…".
  const std::string_view kMore = "; \u2026";
  for (std::size_t cut = headline.rfind(';'); cut != std::string_view::npos && cut > 0;
       cut = headline.rfind(';', cut - 1)) {
    const std::string kept = std::string(headline.substr(0, cut)) + std::string(kMore);
    if (text_width(kept, style) <= kHeadlineWidth) return kept;
  }
  return fit_text(headline, style, kHeadlineWidth);
}

void draw_headline(std::string& body, std::string_view headline) {
  if (headline.empty()) return;
  body += "<text class=\"ovp-mt\" x=\"96\" y=\"20\">" + xml_escape(fit_headline(headline)) + "</text>";
}

std::vector<Box> draw_legend(std::string& body, const std::vector<LegendEntry>& entries) {
  constexpr double kSwatch = 16;     // the swatch and the room before the text
  constexpr double kGap = 12;        // between entries of a row
  constexpr double kRow = 16;        // from one row to the next
  constexpr double kLabelWidth = 180;
  const TextStyle style = class_style("ovp-lt");
  std::vector<Box> rows;
  double x = kPlotRight;
  double top = 28;
  std::size_t drawn = 0;
  for (auto it = entries.rbegin(); it != entries.rend() && drawn < 4; ++it) {
    if (it->label.empty()) continue;
    const std::string label = fit_text(it->label, style, kLabelWidth);
    const double w = kSwatch + text_width(label, style);
    if (x - w < kPlotLeft && x < kPlotRight) {  // the row is full: the next one starts below
      x = kPlotRight;
      top += kRow;
    }
    const double left = x - w;
    body += "<rect class=\"";
    body += it->css_class;
    body += "\" x=\"" + dec1(left) + "\" y=\"" + plain_decimal(top) +
            "\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"" + dec1(left + kSwatch) + "\" y=\"" +
            plain_decimal(top + 9) + "\">" + xml_escape(label) + "</text>";
    if (rows.empty() || rows.back().top != top) rows.push_back(Box{left, top - 2, kPlotRight, top + 13});
    rows.back().left = left;
    x = left - kGap;
    ++drawn;
  }
  return rows;
}

std::string path_data(std::span<const PlotPoint> points, const AxisScale& x, const AxisScale& y) {
  constexpr double kPoleJump = 0.6 * kPlotHeight;  // 140.4
  std::string d;
  bool pen_down = false;
  bool written = false;
  double last_y = 0;
  double last_py = 0;
  for (const PlotPoint& p : points) {
    if (!p || (x.logarithmic && !(p->x > 0)) || (y.logarithmic && !(p->y > 0))) {
      pen_down = false;
      continue;
    }
    const double px = x.position(p->x);
    const double py = y.position(p->y);
    if (!std::isfinite(px) || !std::isfinite(py)) {
      pen_down = false;
      continue;
    }
    const bool pole = written && p->y * last_y < 0 && std::fabs(py - last_py) > kPoleJump;
    d += (pen_down && !pole) ? 'L' : 'M';
    append_fixed(d, px, 1);
    d += ',';
    append_fixed(d, py, 1);
    d += ' ';
    pen_down = true;
    written = true;
    last_y = p->y;
    last_py = py;
  }
  if (!d.empty()) d.pop_back();
  return d;
}

}  // namespace ov::fig
