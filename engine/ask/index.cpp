/*
 * Turns a package's relations and procedures into capabilities holding weighted word groups, then
 * derives the index's lookup tables from those groups. build_ask_index drives the steps, and their
 * order matters: document frequencies need every capability in place, and name weights read the
 * finished idf. Postings and name words refer to capabilities by position, relations before
 * procedures, and capability_of computes a procedure's position from that same order. The lookup
 * functions return null when the index does not hold the procedure; ProcedureWordsOf and
 * indexed_asked_output then work from the procedure itself.
 */
#include "engine/ask/index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/ask/forms.h"
#include "engine/ask/fuzzy.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

std::string spaced(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

std::string group_of(std::string_view topic, std::string_view fallback) {
  return topic.empty() ? std::string(fallback) : spaced(topic);
}

void add_group(std::vector<WordGroup>& groups, float weight, std::initializer_list<std::string> texts) {
  add_word_group(groups, weight, std::span<const std::string>(texts.begin(), texts.size()));
}

template <class... Lists>
std::vector<std::string> joined(const Lists&... lists) {
  std::vector<std::string> out;
  (out.insert(out.end(), lists.begin(), lists.end()), ...);
  return out;
}

AskCapability relation_capability(const Relation& r) {
  AskCapability c;
  c.key = r.key;
  c.name = r.name;
  c.group = group_of(r.family, "formulas");
  c.method = r.equation;
  c.kind = kFormulaKind;
  // A word may stand in several groups; add_postings keeps the largest weight, so a name word
  // counts 4.0 even if an example repeats it at 1.0.
  add_group(c.word_groups, 4.0f, {r.name});
  add_group(c.word_groups, 3.5f, {spaced(r.key)});
  add_group(c.word_groups, 2.0f, {spaced(r.family)});
  std::vector<std::string> symbols;
  for (const RelationSymbol& s : r.symbols) symbols.push_back(s.desc + " " + spaced(s.kind));
  add_word_group(c.word_groups, 1.5f, symbols);
  add_word_group(c.word_groups, 1.0f, r.examples);
  add_word_group(c.word_groups, 0.7f, r.assumptions);
  c.snippet_texts = joined(r.examples, std::vector<std::string>{r.equation});
  return c;
}

AskCapability procedure_capability(const Procedure& p) {
  AskCapability c;
  c.key = p.key;
  c.name = p.name;
  c.group = group_of(p.topic, "other");
  c.method = p.method;
  c.kind = kProcedureKind;
  add_group(c.word_groups, 4.0f, {p.name});
  add_group(c.word_groups, 3.5f, {spaced(p.key)});
  add_word_group(c.word_groups, 3.0f, p.keywords);
  add_group(c.word_groups, 2.0f, {spaced(p.topic)});
  std::vector<std::string> meanings;
  for (const InputSpec& in : p.inputs) meanings.push_back(in.meaning);
  for (const OutputSpec& out : p.outputs) meanings.push_back(out.meaning);
  add_word_group(c.word_groups, 1.5f, meanings);
  add_word_group(c.word_groups, 1.0f, joined(p.templates, p.questions));
  add_group(c.word_groups, 0.7f, {p.method});
  c.snippet_texts = joined(p.templates, p.questions, std::vector<std::string>{p.method});
  c.output_texts = output_texts(p);
  c.procedure_words = procedure_words(p);
  return c;
}

// Each capability counts once for every word it holds in any group.
std::unordered_map<std::string, std::uint32_t, WordHash, std::equal_to<>> document_frequencies(
    const std::vector<AskCapability>& caps) {
  std::unordered_map<std::string, std::uint32_t, WordHash, std::equal_to<>> df;
  for (const AskCapability& c : caps) {
    // A fresh set per capability keeps a word found in both name and keywords from counting twice.
    // Each df therefore lies between 1 and the number of capabilities and can serve as a divisor.
    WordSet seen;
    for (const WordGroup& g : c.word_groups)
      for (const std::string& w : g.words)
        if (seen.insert(w).second) ++df[w];
  }
  return df;
}

void add_idf(AskIndex& index) {
  const std::size_t n = index.capabilities.empty() ? 1 : index.capabilities.size();
  for (const auto& [word, df] : document_frequencies(index.capabilities)) {
    index.idf.emplace(word, inverse_document_frequency(n, df));
    index.vocabulary.push_back(word);
  }
  // The hash map yields words in no fixed order, so they are sorted here. The heads are made after
  // the sort because fuzzy_matches pairs heads[i] with vocabulary[i].
  std::sort(index.vocabulary.begin(), index.vocabulary.end());
  for (const std::string& word : index.vocabulary) index.vocabulary_heads.push_back(edit_head(word));
}

// What the search reads of each capability's fixed texts, read once.
void add_search_texts(AskCapability& c) {
  c.lower_key = uni::to_lower(c.key);
  c.lower_name = uni::to_lower(c.name);
  for (const std::string& text : c.snippet_texts) {
    WordSet words;
    for (std::string& w : content_words(text)) words.insert(std::move(w));
    // Pushed even when the text has no content words, so snippet_words stays parallel to
    // snippet_texts.
    c.snippet_words.push_back(std::move(words));
  }
}

NameWords name_words_of(std::string_view name, const WordWeights& idf) {
  NameWords out;
  out.words = content_words(name);
  // std::unique drops only adjacent repeats, hence the sort. A word repeated in a name then adds
  // its idf to the weight once.
  std::sort(out.words.begin(), out.words.end());
  out.words.erase(std::unique(out.words.begin(), out.words.end()), out.words.end());
  for (const std::string& w : out.words) {
    const auto it = idf.find(w);
    out.weight += it == idf.end() ? 0.0f : it->second;
  }
  return out;
}

void add_signature(AskIndex& index, Signature signature, const std::string& key) {
  index.signatures[std::move(signature)].push_back(key);
}

}  // namespace

// df must be at least 1. With n = 10 and df = 2 the ratio is 6 and the result about 1.79; a word
// in all 10 capabilities still gets ln 2, about 0.69.
float inverse_document_frequency(std::size_t n, std::size_t df) {
  const float ratio = static_cast<float>(n) / static_cast<float>(df) + 1.0f;
  return static_cast<float>(std::log(static_cast<double>(ratio)));
}

void add_word_group(std::vector<WordGroup>& groups, float weight, std::span<const std::string> texts) {
  WordGroup g;
  g.weight = weight;
  for (const std::string& text : texts)
    for (std::string& w : content_words(text)) g.words.insert(std::move(w));
  groups.push_back(std::move(g));
}

Signature input_signature(std::span<const InputSpec> inputs, bool required_only) {
  Signature out;
  for (const InputSpec& in : inputs) {
    if (required_only && !in.required) continue;
    out.emplace_back(std::string(input_type_name(in.type)), in.kind);
  }
  // Sorting makes the signature independent of declaration order. Repeats stay, so two inputs of
  // the same type and kind give two pairs.
  std::sort(out.begin(), out.end());
  return out;
}

// Expects empty postings, since a second run over several capabilities would append their entries
// again.
void add_postings(AskIndex& index) {
  for (std::size_t i = 0; i < index.capabilities.size(); ++i) {
    for (const WordGroup& g : index.capabilities[i].word_groups) {
      for (const std::string& w : g.words) {
        std::vector<Posting>& list = index.postings[w];
        // Positions only rise, so an entry for this capability can only be the last one, and
        // looking at the back is enough to avoid duplicates.
        if (list.empty() || list.back().capability != i) list.push_back({i, g.weight});
        else list.back().weight = std::max(list.back().weight, g.weight);
      }
    }
  }
}

namespace {

// The index's capability of a procedure of its package, or null.
const AskCapability* capability_of(const AskIndex& index, const Package& package, const Procedure& procedure) {
  // The address gives the position, so the procedure must be an element of package.procedures; a
  // separate copy of one yields null. With 3 relations, the procedure at place 2 is capability 5.
  const Procedure* first = package.procedures.data();
  if (&procedure < first || &procedure >= first + package.procedures.size()) return nullptr;
  const std::size_t at = package.relations.size() + static_cast<std::size_t>(&procedure - first);
  if (at >= index.capabilities.size()) return nullptr;
  const AskCapability& c = index.capabilities[at];
  // Catches an index whose entry at this position is another capability, as can happen when it was
  // built from a different package.
  if (c.kind != kProcedureKind || c.key != procedure.key) return nullptr;
  return &c;
}

}  // namespace

const OutputTexts* output_texts_of(const AskIndex& index, const Package& package, const Procedure& procedure) {
  const AskCapability* c = capability_of(index, package, procedure);
  return c == nullptr ? nullptr : &c->output_texts;
}

const ProcedureWords* procedure_words_of(const AskIndex& index, const Package& package, const Procedure& procedure) {
  const AskCapability* c = capability_of(index, package, procedure);
  return c == nullptr ? nullptr : &c->procedure_words;
}

ProcedureWordsOf::ProcedureWordsOf(const MatchContext& ctx)
    : words_(procedure_words_of(ctx.index, ctx.package, ctx.procedure)) {
  // The words computed here are held in own_, which words_ then points to.
  if (words_ == nullptr) words_ = &own_.emplace(procedure_words(ctx.procedure));
}

std::optional<std::string> indexed_asked_output(const AskIndex& index, const Package& package,
                                                const Procedure& procedure, std::span<const WordToken> tokens) {
  if (const OutputTexts* texts = output_texts_of(index, package, procedure))
    return asked_output(procedure, *texts, tokens);
  return asked_output(procedure, tokens);
}

AskIndex build_ask_index(const Package& package) {
  AskIndex index;
  for (const Relation& r : package.relations) index.capabilities.push_back(relation_capability(r));
  for (const Procedure& p : package.procedures) index.capabilities.push_back(procedure_capability(p));
  for (AskCapability& c : index.capabilities) add_search_texts(c);
  add_idf(index);
  add_postings(index);
  // Forms that give no question are skipped, so positions in doc_questions need not match those in
  // package.forms.
  for (const Json& form : package.forms)
    if (auto doc = build_doc_question(package, form)) index.doc_questions.push_back(std::move(*doc));
  for (const Relation& r : package.relations)
    for (const RelationSymbol& s : r.symbols) index.symbols.insert(uni::to_lower(s.name));
  for (const Procedure& p : package.procedures)
    for (const InputSpec& in : p.inputs) index.symbols.insert(uni::to_lower(in.symbol));
  for (const AskCapability& c : index.capabilities) index.name_words.push_back(name_words_of(c.name, index.idf));
  for (const Procedure& p : package.procedures) {
    add_signature(index, input_signature(p.inputs, true), p.key);
    Signature full = input_signature(p.inputs, false);
    // Added after the sort, so the marker stands last. It keeps the two signatures of a procedure
    // apart even when all its inputs are required and the pairs are otherwise equal.
    full.emplace_back("*", "all");
    add_signature(index, std::move(full), p.key);
  }
  return index;
}

}  // namespace ov::ask
