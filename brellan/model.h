// The carried model as one process-wide, read-only record: the model package
// (with its native slot set) and the native dispatcher, built on first use.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/pack.h"

namespace brellan {

struct Model {
  ov::Package package;                       // native slot set to native_dispatch, each procedure its body
  ov::NativeDispatcher native = nullptr;     // native_dispatch
};

// A built-in package that does not read: "the bundled model data is valid: "
// followed by the reader's message in double quotes.
class ModelDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The process's Model; the first call reads the built-in package. Throws
// ModelDataError when it does not read (the next call tries again).
const Model& get_model();

// The model read from a package text, with both native fields set; throws
// ModelDataError when the text does not read.
Model load_model(std::string_view package_text);

// How many times the built-in package has been read in this process.
int package_reads();

}  // namespace brellan
