// Classification of one page of translation memory candidates against a query: same source
// by match key, contexts and source tags compared, the stored translation carried over to the
// query's placeholders, and the page ranked best first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "placeholder/catalogue.hpp"
#include "unit/unit_record.hpp"

namespace pavix::db {

// (tag type, pair id); an empty pair id is held as nullopt on both sides.
using TagPair = std::pair<std::string, std::optional<std::string>>;
using TagSignature = std::vector<TagPair>;

struct CandidateRow {
  std::string_view unit_key;
  std::string_view source_text;
  std::string_view target_text;
  std::string_view previous_source;
  std::string_view next_source;
  std::string_view source_match_text;
  std::string_view placeholder_signature;
  double score = 0.0;
  // The candidate's source tag signature; null when the page has none for its id.
  const TagSignature* tags = nullptr;
  // The candidate's stored codes, which resolve its projected tokens; null when not fetched.
  const unit::TagsRecord* codes = nullptr;
  // The gettext flags of a catalogue's message ("" for none); none for another unit.
  std::optional<std::string_view> flags;
};

struct MatchQuery {
  // The text the query's match key is made of: as written, or in token form when the
  // memory's projected units are looked up.
  std::string_view source;
  // The query as its program writes it, which the translations are carried over to; absent
  // when it is `source` itself.
  std::optional<std::string_view> written_source;
  std::string_view previous_source;
  std::string_view next_source;
  bool require_context = false;
  bool require_tags = false;
  const TagSignature* tags = nullptr;
  // The syntaxes the query as written is read with beside the engine's defaults (those the
  // memory's loads recorded, or the call's): what applies fits it under each reading.
  std::vector<placeholder::PlaceholderSyntax> query_syntaxes;
};

struct ClassifiedMatch {
  std::size_t row = 0;  // index of the row in the page
  double score = 0.0;
  const char* kind = "fuzzy";
  bool source_equal = false;
  bool tags_equal = true;
  bool previous_equal = true;
  bool next_equal = true;
  std::optional<std::string> translation;
  bool placeholders_reformed = false;
  bool can_apply = false;
  // The candidate's source, as its file has it, is the query as written letter for letter.
  bool own_source = false;
};

// The candidate's target rewritten to the query's placeholders (the engine's defaults) and
// whether that changed it; nullopt when the placeholder engine refuses the rewrite.
std::pair<std::optional<std::string>, bool> reformed_translation(std::string_view candidate_source,
                                                                 std::string_view candidate_target,
                                                                 std::string_view query_source);

// Whether `a` ranks before `b`: the query's own source (by match key) before fuzzy matches,
// what can be applied before what cannot, higher scores first, then an in-context exact match
// before another, and a candidate whose source is the query letter for letter before one
// that only shares its match key. The matchers of the memory and of a document rank alike
// (pavix._matching.query_projection.best_first).
bool ranks_before(const ClassifiedMatch& a, const ClassifiedMatch& b);

// One result per row, stably sorted by ranks_before. Throws the placeholder engine's errors
// other than a refused reform.
std::vector<ClassifiedMatch> classify_candidates(const MatchQuery& query,
                                                 const std::vector<CandidateRow>& rows);

}  // namespace pavix::db
