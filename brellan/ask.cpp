#include "brellan/ask.h"

#include <memory>

#include "brellan/model.h"
#include "engine/ask/cache.h"
#include "engine/ask/question.h"
#include "engine/ask/search.h"

namespace brellan {
namespace {

// The built-in package never changes while the process runs, so the index
// the cache gives on the first call is kept here: later questions and
// keystrokes skip the cache's fingerprint of the package.
const std::shared_ptr<const ov::ask::AskIndex>& kept_index() {
  static const std::shared_ptr<const ov::ask::AskIndex> kept = ov::ask::ask_index_for(get_model().package);
  return kept;
}

}  // namespace

ov::Json read_question(std::string_view question) {
  const ov::Package& package = get_model().package;
  return ov::ask::read_question(package, *kept_index(), question);
}

std::shared_ptr<const ov::ask::AskIndex> ask_index_for() { return kept_index(); }

std::string capability_search(std::string_view query, std::size_t limit) {
  return ov::ask::search_index(*kept_index(), query, limit);
}

}  // namespace brellan
