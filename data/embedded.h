// The files built into the program: fonts ("fonts/DejaVuSans.ttf", ...),
// the window icon ("icon.png") and the merged JSON documents
// ("package.json", "description.json", "catalogue.json").
#pragma once

#include <string_view>

namespace ov::data {

// The bytes of a built-in file; empty when the build carries no such file.
std::string_view file(std::string_view name);
bool has(std::string_view name);

namespace detail {
struct Blob {
  const char* name;
  const char* begin;
  const char* end;
};
extern const Blob kBlobs[];  // ends with a null name
}  // namespace detail

}  // namespace ov::data
