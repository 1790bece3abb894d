/*
 * Answers a figure request given as JSON text. The text is parsed and its fields read, this
 * thread's last solve is looked up by fingerprint, and both go to make_figures, whose figures are
 * then written as a JSON array. A budget or time that cannot be read is passed on as absent and
 * does not fail the request.
 */
#include "engine/figures/entry.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>

#include "engine/core/last_solved.h"
#include "engine/figures/builder.h"

namespace ov::fig {
namespace {

std::optional<std::uint64_t> read_budget(const Json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  const std::string_view text = value->as_number_text();
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Parsing must reach the end of the text: "1e3" would otherwise stop at the "e" and read as 1.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<double> read_ms(const Json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  const std::optional<double> x = value->to_double();
  // Written as !(x > 0) so that NaN is refused along with zero and negative numbers.
  if (!x || !(*x > 0) || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// The stored answer when this thread's last solve was the same request.
std::optional<SolvedRequest> stored_answer(const Json& request) {
  const std::optional<LastSolved>& last = last_solved();
  // An empty fingerprint never counts as a match, and the request's own is computed only once
  // there is something to compare.
  if (!last || last->fingerprint.empty()) return std::nullopt;
  if (request_fingerprint(request) != last->fingerprint) return std::nullopt;
  return SolvedRequest{last->answer, last->work_units};
}

std::string figure_list_text(const std::vector<SvgFigure>& figures) {
  std::vector<Json> items;
  items.reserve(figures.size());
  for (const SvgFigure& f : figures) {
    items.push_back(Json::object({{"slug", Json::string(f.slug)},
                                  {"title", Json::string(f.title)},
                                  {"svg", Json::string(f.svg)},
                                  {"caption", Json::string(f.caption)}}));
  }
  try {
    return Json::array(std::move(items)).dump();
  } catch (const std::exception&) {
    // A list that cannot be written as JSON is given up whole, so the caller still gets a valid
    // array.
    return "[]";
  }
}

}  // namespace

FigureRequest read_figure_request(const Json& request) {
  FigureRequest r;
  r.request = read_request(request);
  // Inputs past the limit are dropped silently, keeping the first ones in order.
  if (r.request.inputs.size() > kMaxFigureInputs)
    r.request.inputs.erase(r.request.inputs.begin() + kMaxFigureInputs, r.request.inputs.end());
  r.budget = read_budget(request.find("budget"));
  r.ms = read_ms(request.find("ms"));
  return r;
}

std::string figures_request(const Package& package, std::string_view text, const FigureClock& clock) {
  const JsonParse parsed = parse_json(text);
  if (!parsed.ok() || !parsed.value->is_object()) return "[]";
  const Json& request = *parsed.value;
  FigureRequest r = read_figure_request(request);
  std::optional<SolvedRequest> last = stored_answer(request);
  const std::vector<SvgFigure> figures = make_figures(package, r.request.key, r.request.inputs, r.request.target,
                                                      r.budget, r.ms, std::move(last), clock);
  if (figures.empty()) return "[]";
  return figure_list_text(figures);
}

}  // namespace ov::fig
