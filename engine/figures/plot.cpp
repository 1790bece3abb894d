#include "engine/figures/plot.h"

#include <cmath>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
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

}  // namespace

std::vector<double> axis_ticks(const AxisScale& scale) {
  return scale.logarithmic ? log_ticks(scale) : linear_ticks(scale);
}

void draw_axes(std::string& body, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
               std::string_view x_label, std::string_view y_label, std::string_view headline) {
  if (x) {
    for (double t : axis_ticks(*x)) {
      const std::string px = dec1(x->position(t));
      body += "<line class=\"ovp-g\" x1=\"" + px + "\" y1=\"44\" x2=\"" + px +
              "\" y2=\"278\"/><text class=\"ovp-t\" x=\"" + px +
              "\" y=\"298\" text-anchor=\"middle\">" + xml_escape(format_number(t, 4)) + "</text>";
    }
  }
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
            xml_escape(shorten(x_label, 62)) + "</text>";
  }
  if (!y_label.empty()) {
    body +=
        "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">" +
        xml_escape(shorten(y_label, 34)) + "</text>";
  }
  draw_headline(body, headline);
}

void draw_headline(std::string& body, std::string_view headline) {
  if (headline.empty()) return;
  body += "<text class=\"ovp-mt\" x=\"96\" y=\"20\">" + xml_escape(headline) + "</text>";
}

void draw_legend(std::string& body, const std::vector<LegendEntry>& entries) {
  double x = kPlotRight;
  std::size_t drawn = 0;
  for (auto it = entries.rbegin(); it != entries.rend() && drawn < 4; ++it) {
    if (it->label.empty()) continue;
    const std::string label = shorten(it->label, 22);
    x -= 7.0 * static_cast<double>(uni::count_chars(label)) + 22;
    body += "<rect class=\"";
    body += it->css_class;
    body += "\" x=\"" + dec1(x) + "\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"" +
            dec1(x + 16) + "\" y=\"37\">" + xml_escape(label) + "</text>";
    ++drawn;
  }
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
