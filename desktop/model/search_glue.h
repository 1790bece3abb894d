// Capability rows and the search behind the search panel: the question
// reader's capability search, trimmed, cached for the last query and put in
// the order the panel shows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/records.h"
#include "engine/base/json.h"

namespace tamsel {

// The two entries of the question reader that the desktop calls. The program
// uses the model-bound ones; a test installs fakes.
struct ReaderSeam {
  // The JSON text of at most `limit` hits for a query.
  std::function<std::string(std::string_view query, std::size_t limit)> capability_search;
  // The ask outcome of a question, as a JSON object.
  std::function<ov::Json(std::string_view question)> read_question;
};

// The seam in use (the built-in model's entries until one is installed).
const ReaderSeam& reader_seam();

// Installs a seam and empties the search cache; returns the seam it replaced.
ReaderSeam install_reader_seam(ReaderSeam seam);

// A capability row, named and placed by the catalogue when it lists the key.
HitRow hit_row(std::string_view model_id, std::string_view key, std::string_view name, std::string_view topic,
               float score);

// A score as the rows keep it: a double beyond the float range becomes an
// infinity of its sign.
float score_to_float(double score);

// At most `limit` rows for a query, best first. A blank query gives none.
std::vector<HitRow> search(std::string_view query, std::size_t limit);

// The rows, in order, other than the given capability's.
std::vector<HitRow> other_hits(const std::vector<HitRow>& rows, std::string_view model_id, std::string_view key);

}  // namespace tamsel
