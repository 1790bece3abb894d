#include "brellan/model.h"

#include <atomic>
#include <utility>

#include "brellan/dispatch.h"
#include "brellan/once.h"
#include "data/embedded.h"
#include "engine/script/value.h"

namespace brellan {

namespace {

constinit OnceCell<Model> model_cell;
std::atomic<int> reads{0};

// The text between double quotes, with quotes, backslashes and control
// characters escaped.
std::string quoted(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u{";
          if (c >= 0x10) out += hex[c >> 4];
          out += hex[c & 15];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

Model load_model(std::string_view package_text) {
  ov::Fallible<ov::Package> read = ov::read_package(package_text);
  if (!read.ok()) throw ModelDataError("the bundled model data is valid: " + quoted(read.error()));
  Model model{std::move(read).value(), &native_dispatch};
  model.package.native = &native_dispatch;
  return model;
}

const Model& get_model() {
  return model_cell.get_or_init([] {
    reads.fetch_add(1, std::memory_order_relaxed);
    return load_model(ov::data::file("package.json"));
  });
}

int package_reads() { return reads.load(std::memory_order_relaxed); }

}  // namespace brellan
