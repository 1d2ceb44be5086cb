#include "db/match_classification.hpp"

#include <algorithm>

#include "db/match_text.hpp"
#include "matching/carried_translation.hpp"
#include "matching/match_text.hpp"
#include "placeholder/options.hpp"

namespace pavix::db {

std::pair<std::optional<std::string>, bool> reformed_translation(std::string_view candidate_source,
                                                                 std::string_view candidate_target,
                                                                 std::string_view query_source) {
  static const placeholder::PlaceholderOptions defaults{};
  return matching::reformed_translation(candidate_source, candidate_target, query_source, defaults);
}

std::vector<ClassifiedMatch> classify_candidates(const MatchQuery& query,
                                                 const std::vector<CandidateRow>& rows) {
  const placeholder::CanonicalText query_key = canonical_match_text(query.source);
  const std::string query_previous = matching::normalize_text(query.previous_source);
  const std::string query_next = matching::normalize_text(query.next_source);
  const std::string_view written = query.written_source.value_or(query.source);
  static const TagSignature kNoTags;
  const TagSignature& query_tags = query.tags ? *query.tags : kNoTags;

  std::vector<ClassifiedMatch> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CandidateRow& row = rows[i];
    ClassifiedMatch match;
    match.row = i;
    if (!row.source_match_text.empty() && !row.placeholder_signature.empty()) {
      match.source_equal = row.source_match_text == query_key.text &&
                           row.placeholder_signature == query_key.signature;
    } else {
      // A row stored before its key was computed: key it now, by the same rule.
      const placeholder::CanonicalText key = canonical_match_text(row.source_text);
      match.source_equal = key.text == query_key.text && key.signature == query_key.signature;
    }
    if (query.require_context) {
      match.previous_equal = matching::normalize_text(row.previous_source) == query_previous;
      match.next_equal = matching::normalize_text(row.next_source) == query_next;
    }
    if (query.require_tags) match.tags_equal = (row.tags ? *row.tags : kNoTags) == query_tags;
    const bool in_context = match.source_equal && (query.require_context || query.require_tags) &&
                            match.previous_equal && match.next_equal && match.tags_equal;
    match.kind = in_context ? "ice" : (match.source_equal ? "exact" : "fuzzy");
    auto [translation, changed] =
        matching::carried_translation(row.source_text, row.target_text, row.codes, written);
    match.translation = std::move(translation);
    match.placeholders_reformed = changed;
    match.score = in_context ? 1.0 : row.score;
    match.can_apply = match.translation.has_value() && match.tags_equal;
    out.push_back(std::move(match));
  }
  // Best first: the query's own source before fuzzy matches, what can be applied before what
  // cannot, then higher scores.
  std::stable_sort(out.begin(), out.end(), [](const ClassifiedMatch& a, const ClassifiedMatch& b) {
    if (a.source_equal != b.source_equal) return a.source_equal;
    if (a.can_apply != b.can_apply) return a.can_apply;
    return a.score > b.score;
  });
  return out;
}

}  // namespace pavix::db
