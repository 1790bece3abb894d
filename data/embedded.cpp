/*
 * Both queries scan the blob table linearly up to its null name; a missing file and an empty one
 * both give an empty view, and has() tells them apart.
 */
#include "data/embedded.h"

namespace ov::data {

namespace {
const detail::Blob* lookup(std::string_view name) {
  for (const detail::Blob* b = detail::kBlobs; b->name != nullptr; ++b) {
    if (name == b->name) return b;
  }
  return nullptr;
}
}  // namespace

std::string_view file(std::string_view name) {
  const detail::Blob* b = lookup(name);
  if (b == nullptr) return {};
  return std::string_view(b->begin, static_cast<std::size_t>(b->end - b->begin));
}

bool has(std::string_view name) { return lookup(name) != nullptr; }

}  // namespace ov::data
