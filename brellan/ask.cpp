#include "brellan/ask.h"

#include "brellan/model.h"
#include "engine/ask/cache.h"
#include "engine/ask/question.h"
#include "engine/ask/search.h"

namespace brellan {

ov::Json read_question(std::string_view question) { return ov::ask::read_question(get_model().package, question); }

std::shared_ptr<const ov::ask::AskIndex> ask_index_for() { return ov::ask::ask_index_for(get_model().package); }

std::string capability_search(std::string_view query, std::size_t limit) {
  return ov::ask::capability_search(get_model().package, query, limit);
}

}  // namespace brellan
