#include "desktop/model/svg.h"

#include <cairo.h>
#include <gio/gio.h>
#include <gmp.h>
#include <librsvg/rsvg.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "desktop/model/figure_fonts.h"
#include "engine/base/num.h"

namespace tamsel {

namespace {

constexpr double kClipThreshold = 3000.0;
constexpr double kNumberClamp = 100000.0;
constexpr std::uint32_t kLargestSide = 4096;

// The area a clipped path keeps, bounds included: 4000 units beyond each side
// of the 520 x 340 canvas.
struct ClipBox {
  static constexpr double x_min = -4000.0;
  static constexpr double x_max = 4520.0;
  static constexpr double y_min = -4000.0;
  static constexpr double y_max = 4340.0;
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kDarkTones = {{
    {"#85828f", "#b4b1bf"},
    {"#7f7c8a", "#b9b6c4"},
    {"#8a8794", "#a19eac"},
}};

constexpr std::array<std::string_view, 15> kGeometricNames = {
    "d", "x", "y", "r", "cx", "cy", "x1", "y1", "x2", "y2", "rx", "ry", "width", "height", "points"};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_'; }
bool ends_in_exponent(const std::string& token) {
  return !token.empty() && (token.back() == 'e' || token.back() == 'E');
}

// --- Reading a path -----------------------------------------------------------------

struct PathCommand {
  char letter = 0;
  std::vector<double> numbers;
};

// The path's commands with the numbers that read; numbers before the first
// command and numbers that do not read are dropped.
std::vector<PathCommand> read_path(std::string_view d) {
  std::vector<PathCommand> commands;
  std::string token;
  auto flush = [&] {
    if (token.empty()) return;
    if (!commands.empty()) {
      if (std::optional<double> x = ov::parse_decimal(token)) commands.back().numbers.push_back(*x);
    }
    token.clear();
  };
  for (const char c : d) {
    if (is_ascii_letter(c) && c != 'e' && c != 'E') {
      flush();
      commands.push_back(PathCommand{c, {}});
    } else if (c == ' ' || c == ',') {
      flush();
    } else if (c == '-' && !ends_in_exponent(token)) {
      flush();
      token += c;
    } else {
      token += c;
    }
  }
  flush();
  return commands;
}

bool is_plain_polyline(const std::vector<PathCommand>& commands) {
  return std::all_of(commands.begin(), commands.end(), [](const PathCommand& c) {
    return (c.letter == 'M' || c.letter == 'L') && c.numbers.size() % 2 == 0;
  });
}

bool exceeds_threshold(const std::vector<PathCommand>& commands) {
  for (const PathCommand& c : commands)
    for (const double x : c.numbers)
      if (!(std::fabs(x) <= kClipThreshold)) return true;
  return false;
}

// --- Exact clipping ---------------------------------------------------------------

struct Point {
  double x = 0.0;
  double y = 0.0;
};

bool in_box(Point p) {
  return p.x >= ClipBox::x_min && p.x <= ClipBox::x_max && p.y >= ClipBox::y_min && p.y <= ClipBox::y_max;
}

// An exact rational, freed with its scope.
class Rational {
 public:
  Rational() { mpq_init(q_); }
  explicit Rational(double x) : Rational() { mpq_set_d(q_, x); }
  Rational(const Rational&) = delete;
  Rational& operator=(const Rational&) = delete;
  ~Rational() { mpq_clear(q_); }
  mpq_ptr get() { return q_; }
  mpq_srcptr get() const { return q_; }

 private:
  mpq_t q_;
};

// The rational rounded once to the nearest double.
double nearest_double(mpq_srcptr q) {
  mpfr_t f;
  mpfr_init2(f, std::numeric_limits<double>::digits);
  mpfr_set_q(f, q, MPFR_RNDN);
  const double x = mpfr_get_d(f, MPFR_RNDN);
  mpfr_clear(f);
  return x;
}

// Narrows [t0, t1] by one side of the box: p * t <= q must hold. False when
// the interval becomes empty.
bool narrow(mpq_srcptr p, mpq_srcptr q, Rational& t0, Rational& t1) {
  const int p_sign = mpq_sgn(p);
  if (p_sign == 0) return mpq_sgn(q) >= 0;
  Rational r;
  mpq_div(r.get(), q, p);
  if (p_sign < 0) {
    if (mpq_cmp(r.get(), t1.get()) > 0) return false;
    if (mpq_cmp(r.get(), t0.get()) > 0) mpq_set(t0.get(), r.get());
  } else {
    if (mpq_cmp(r.get(), t0.get()) < 0) return false;
    if (mpq_cmp(r.get(), t1.get()) < 0) mpq_set(t1.get(), r.get());
  }
  return true;
}

// The point start + t * delta, computed exactly and rounded once.
double at(const Rational& start, const Rational& delta, const Rational& t) {
  Rational v;
  mpq_mul(v.get(), delta.get(), t.get());
  mpq_add(v.get(), v.get(), start.get());
  return nearest_double(v.get());
}

// Liang-Barsky over exact rationals: the part of the segment inside the box,
// or none. Both end points are finite.
std::optional<std::pair<Point, Point>> clip_segment(Point a, Point b) {
  const Rational x0(a.x), y0(a.y), x1(b.x), y1(b.y);
  Rational dx, dy, neg_dx, neg_dy;
  mpq_sub(dx.get(), x1.get(), x0.get());
  mpq_sub(dy.get(), y1.get(), y0.get());
  mpq_neg(neg_dx.get(), dx.get());
  mpq_neg(neg_dy.get(), dy.get());
  const Rational x_min(ClipBox::x_min), x_max(ClipBox::x_max), y_min(ClipBox::y_min), y_max(ClipBox::y_max);
  Rational q_left, q_right, q_top, q_bottom;
  mpq_sub(q_left.get(), x0.get(), x_min.get());
  mpq_sub(q_right.get(), x_max.get(), x0.get());
  mpq_sub(q_top.get(), y0.get(), y_min.get());
  mpq_sub(q_bottom.get(), y_max.get(), y0.get());
  Rational t0(0.0), t1(1.0);
  if (!narrow(neg_dx.get(), q_left.get(), t0, t1) || !narrow(dx.get(), q_right.get(), t0, t1) ||
      !narrow(neg_dy.get(), q_top.get(), t0, t1) || !narrow(dy.get(), q_bottom.get(), t0, t1)) {
    return std::nullopt;
  }
  return std::pair{Point{at(x0, dx, t0), at(y0, dy, t0)}, Point{at(x0, dx, t1), at(y0, dy, t1)}};
}

// Writes the path's pairs as clipped line pieces.
class ClippedPathWriter {
 public:
  void pair(Point p, bool continues_line) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      pen_down_ = false;
      previous_.reset();
      return;
    }
    if (previous_ && continues_line) {
      segment(*previous_, p);
    } else if (in_box(p)) {
      write('M', p);
    } else {
      pen_down_ = false;
    }
    previous_ = p;
  }

  std::string finish() {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    return out_.empty() ? std::string("M0,0") : std::move(out_);
  }

 private:
  void segment(Point a, Point b) {
    const auto clipped = clip_segment(a, b);
    if (!clipped) return;
    const auto [start, end] = *clipped;
    if (!pen_down_ || start.x != last_.x || start.y != last_.y) write('M', start);
    write('L', end);
  }

  void write(char command, Point p) {
    out_ += command;
    out_ += format_coordinate(p.x);
    out_ += ',';
    out_ += format_coordinate(p.y);
    out_ += ' ';
    last_ = p;
    pen_down_ = true;
  }

  std::string out_;
  std::optional<Point> previous_;
  Point last_;
  bool pen_down_ = false;
};

std::string clip_polyline(const std::vector<PathCommand>& commands) {
  ClippedPathWriter writer;
  for (const PathCommand& c : commands) {
    for (std::size_t i = 0; i + 1 < c.numbers.size(); i += 2) {
      const bool continues_line = c.letter == 'L' || i > 0;
      writer.pair(Point{c.numbers[i], c.numbers[i + 1]}, continues_line);
    }
  }
  return writer.finish();
}

// --- The attribute pass --------------------------------------------------------------

bool is_geometric(std::string_view name) {
  return std::find(kGeometricNames.begin(), kGeometricNames.end(), name) != kGeometricNames.end();
}

void append_value(std::string& out, std::string_view name, std::string_view value) {
  if (name == "d")
    out += clip_path_value(value);
  else
    out += clamp_attribute_numbers(value);
}

std::string rewrite_attributes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t eq = text.find("=\"", pos);
    if (eq == std::string_view::npos) break;
    const std::size_t value_start = eq + 2;
    const std::size_t close = text.find('"', value_start);
    if (close == std::string_view::npos) break;
    std::size_t name_start = eq;
    while (name_start > 0 && is_name_char(text[name_start - 1])) --name_start;
    const std::string_view name = text.substr(name_start, eq - name_start);
    const std::string_view value = text.substr(value_start, close - value_start);
    out.append(text.substr(pos, value_start - pos));
    if (is_geometric(name) && name_start > 0 && text[name_start - 1] == ' ')
      append_value(out, name, value);
    else
      out.append(value);
    out += '"';
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// --- Rasterising ---------------------------------------------------------------------

// One side in pixels: the document's size times the scale in single
// precision, rounded up, within 1..4096.
std::uint32_t side_pixels(double document_side, float scale) {
  const float product = std::ceil(static_cast<float>(document_side) * scale);
  std::uint32_t side = 0;
  if (product >= 4294967296.0f)
    side = std::numeric_limits<std::uint32_t>::max();
  else if (product > 0.0f)
    side = static_cast<std::uint32_t>(product);
  return std::clamp<std::uint32_t>(side, 1, kLargestSide);
}

std::uint8_t unpremultiply(std::uint32_t c, std::uint32_t alpha) {
  const float straight = static_cast<float>(c) / (static_cast<float>(alpha) / 255.0f) + 0.5f;
  return static_cast<std::uint8_t>(std::clamp(straight, 0.0f, 255.0f));
}

// unpremultiply for every alpha and channel value, filled once per process:
// the translucent edges and fills of a figure are a good part of its pixels.
using StraightTable = std::array<std::array<std::uint8_t, 256>, 256>;

const StraightTable& straight_table() {
  static const StraightTable* table = [] {
    auto* t = new StraightTable{};
    for (std::uint32_t a = 1; a < 256; ++a)
      for (std::uint32_t c = 0; c < 256; ++c) (*t)[a][c] = unpremultiply(c, a);
    return t;
  }();
  return *table;
}

// One of cairo's premultiplied native-endian ARGB words rewritten in place as
// straight R, G, B, A bytes.
void straighten_pixel(unsigned char* bytes, const StraightTable& table) {
  std::uint32_t w = 0;
  std::memcpy(&w, bytes, 4);
  const std::uint32_t a = w >> 24;
  const std::uint32_t r = (w >> 16) & 0xFF, g = (w >> 8) & 0xFF, b = w & 0xFF;
  if (a == 255) {
    bytes[0] = static_cast<std::uint8_t>(r), bytes[1] = static_cast<std::uint8_t>(g);
    bytes[2] = static_cast<std::uint8_t>(b);
  } else if (a != 0) {
    const std::array<std::uint8_t, 256>& row = table[a];
    bytes[0] = row[r], bytes[1] = row[g], bytes[2] = row[b];
  } else {
    bytes[0] = bytes[1] = bytes[2] = 0;
  }
  bytes[3] = static_cast<std::uint8_t>(a);
}

// The image's pixels as cairo drew them, rewritten in place to straight alpha.
// Most of a figure is fully transparent, already 0, 0, 0, 0: such runs are
// passed over four pixels at a time.
void straighten(RasterImage& image) {
  const StraightTable& table = straight_table();
  unsigned char* bytes = image.pixels.data();
  const std::size_t count = std::size_t{image.width} * image.height;
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4, bytes += 16) {
    std::uint64_t words[2];
    std::memcpy(words, bytes, 16);
    if ((words[0] | words[1]) == 0) continue;
    for (int k = 0; k < 4; ++k) straighten_pixel(bytes + 4 * k, table);
  }
  for (; i < count; ++i, bytes += 4) straighten_pixel(bytes, table);
}

// A fully transparent image of the size with a cairo surface that draws
// straight into its pixels, so that the picture is never copied. Cairo's
// 32-bit rows need no padding, so the rows of the surface are the image's;
// moving the canvas keeps the pixel buffer where the surface has it.
struct Canvas {
  RasterImage image;
  cairo_surface_t* surface = nullptr;
};

std::optional<Canvas> make_canvas(std::uint32_t width, std::uint32_t height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width));
  if (stride != static_cast<int>(width) * 4) return std::nullopt;
  Canvas canvas;
  canvas.image.width = width;
  canvas.image.height = height;
  canvas.image.pixels.resize(std::size_t{width} * height * 4);
  canvas.surface = cairo_image_surface_create_for_data(canvas.image.pixels.data(), CAIRO_FORMAT_ARGB32,
                                                       static_cast<int>(width), static_cast<int>(height), stride);
  if (cairo_surface_status(canvas.surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(canvas.surface);
    return std::nullopt;
  }
  return canvas;
}

// The document read from memory with no base file, so that nothing outside
// it is ever loaded. Null when it does not read.
RsvgHandle* read_document(std::string_view svg) {
  GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr);
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
  g_object_unref(stream);
  if (error != nullptr) g_error_free(error);
  return handle;
}

std::optional<RasterImage> render(RsvgHandle* handle, float scale) {
  double doc_width = 0.0, doc_height = 0.0;
  rsvg_handle_get_intrinsic_size_in_pixels(handle, &doc_width, &doc_height);
  std::optional<Canvas> canvas = make_canvas(side_pixels(doc_width, scale), side_pixels(doc_height, scale));
  if (!canvas) return std::nullopt;
  cairo_t* cr = cairo_create(canvas->surface);
  cairo_scale(cr, scale, scale);
  const RsvgRectangle viewport{0.0, 0.0, doc_width, doc_height};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  cairo_destroy(cr);
  cairo_surface_finish(canvas->surface);
  cairo_surface_destroy(canvas->surface);
  if (!drawn) return std::nullopt;
  straighten(canvas->image);
  return std::move(canvas->image);
}

}  // namespace

// --- Numbers ------------------------------------------------------------------------

std::string format_coordinate(double x) {
  if (!std::isfinite(x)) return "0";
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
  std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty() || text == "-") return "0";
  return text;
}

void clamp_svg_number(std::string& token, std::string& out) {
  if (token.empty()) return;
  const std::optional<double> x = ov::parse_decimal(token);
  if (!x || std::fabs(*x) <= kNumberClamp)
    out += token;
  else if (!std::isfinite(*x))
    out += '0';
  else
    out += format_coordinate(std::clamp(*x, -kNumberClamp, kNumberClamp));
  token.clear();
}

std::string clamp_attribute_numbers(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  std::string token;
  for (const char c : value) {
    const bool extends = is_ascii_digit(c) || c == '.' ||
                         ((c == '+' || c == '-') && (token.empty() || ends_in_exponent(token))) ||
                         ((c == 'e' || c == 'E') && !token.empty());
    if (extends) {
      token += c;
    } else {
      clamp_svg_number(token, out);
      out += c;
    }
  }
  clamp_svg_number(token, out);
  return out;
}

// --- Preparation ------------------------------------------------------------------------

std::string clip_path_value(std::string_view d) {
  const std::vector<PathCommand> commands = read_path(d);
  if (!is_plain_polyline(commands)) return clamp_attribute_numbers(d);
  if (!exceeds_threshold(commands)) return std::string(d);
  return clip_polyline(commands);
}

std::string prepare_svg_text(std::string_view svg, bool dark) {
  std::string text = rewrite_attributes(svg);
  if (dark) {
    for (const auto& [from, to] : kDarkTones) replace_all(text, from, to);
  }
  return text;
}

std::optional<RasterImage> rasterise_svg(std::string_view svg, float scale) {
  if (svg.empty()) return std::nullopt;
  // Makes the figures' own fonts the process's font configuration before
  // this thread's first drawing.
  (void)figure_svg_options();
  RsvgHandle* handle = read_document(svg);
  if (handle == nullptr) return std::nullopt;
  std::optional<RasterImage> image = render(handle, scale);
  g_object_unref(handle);
  return image;
}

std::optional<RasterImage> prepare_svg(std::string_view svg, bool dark, float scale) {
  if (svg.empty()) return std::nullopt;
  return rasterise_svg(prepare_svg_text(svg, dark), scale);
}

}  // namespace tamsel
