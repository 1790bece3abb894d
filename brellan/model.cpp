/*
 * Builds the model from its package text, binds each procedure to its body, and keeps one instance
 * in a cell that get_model fills on first use.
 */
#include "brellan/model.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "brellan/dispatch.h"
#include "brellan/shared/once.h"
#include "data/embedded.h"
#include "engine/script/value.h"

namespace brellan {

namespace {

constinit OnceCell<Model> model_cell;
std::atomic<int> reads{0};


}  // namespace

Model load_model(std::string_view package_text) {
  ov::Fallible<ov::Package> read = ov::read_package(package_text);
  if (!read.ok()) throw ModelDataError("the bundled model data is valid: " + ov::debug_quoted(read.error()));
  Model model{std::move(read).value(), &native_dispatch};
  model.package.native = &native_dispatch;
  // Bound rows lie in the dispatcher's static table, not in the package, so they stay valid when
  // the model is moved out.
  if (std::optional<std::string> mismatch = bind_bodies(model.package))
    throw ModelDataError("the bundled model data is valid: " + ov::debug_quoted(*mismatch));
  return model;
}

const Model& get_model() {
  return model_cell.get_or_init([] {
    // Counted before the load, so a read that throws counts too.
    reads.fetch_add(1, std::memory_order_relaxed);
    return load_model(ov::data::file("package.json"));
  });
}

int package_reads() { return reads.load(std::memory_order_relaxed); }

}  // namespace brellan
