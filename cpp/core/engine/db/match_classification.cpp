/*
 * Classifies each candidate row against the query in one pass and sorts the results at the end.
 * The query's key and normalised contexts are computed once before the loop. A row's key decides
 * whether it is exact or fuzzy, context and tags can raise an exact match to "ice", and the
 * carried translation decides whether it can be applied.
 */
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
  matching::CarriedTranslation carried =
      matching::reformed_translation(candidate_source, candidate_target, query_source, defaults);
  return {std::move(carried.text), carried.changed};
}

bool ranks_before(const ClassifiedMatch& a, const ClassifiedMatch& b) {
  if (a.source_equal != b.source_equal) return a.source_equal;
  if (a.can_apply != b.can_apply) return a.can_apply;
  if (a.score != b.score) return a.score > b.score;
  // `kind` is a C string, so it is wrapped to compare the text and not the pointers.
  const bool a_ice = std::string_view(a.kind) == "ice";
  const bool b_ice = std::string_view(b.kind) == "ice";
  if (a_ice != b_ice) return a_ice;
  return a.own_source && !b.own_source;
}

std::vector<ClassifiedMatch> classify_candidates(const MatchQuery& query,
                                                 const std::vector<CandidateRow>& rows) {
  const placeholder::CanonicalText query_key = canonical_match_text(query.source);
  const std::string query_previous = matching::normalize_text(query.previous_source);
  const std::string query_next = matching::normalize_text(query.next_source);
  // Keys are compared on `source`, while translations are carried over to this written form.
  const std::string_view written = query.written_source.value_or(query.source);
  static const TagSignature kNoTags;
  const TagSignature& query_tags = query.tags ? *query.tags : kNoTags;

  std::vector<ClassifiedMatch> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CandidateRow& row = rows[i];
    ClassifiedMatch match;
    match.row = i;
    // Both stored parts must be filled to be used; if either is empty, the key is computed from
    // the source text.
    if (!row.source_match_text.empty() && !row.placeholder_signature.empty()) {
      match.source_equal = row.source_match_text == query_key.text &&
                           row.placeholder_signature == query_key.signature;
    } else {
      // A row stored before its key was computed: key it now, by the same rule.
      const placeholder::CanonicalText key = canonical_match_text(row.source_text);
      match.source_equal = key.text == query_key.text && key.signature == query_key.signature;
    }
    // A check that was not asked for leaves its flags at their default of true, so it cannot block
    // the tests below.
    if (query.require_context) {
      match.previous_equal = matching::normalize_text(row.previous_source) == query_previous;
      match.next_equal = matching::normalize_text(row.next_source) == query_next;
    }
    if (query.require_tags) match.tags_equal = (row.tags ? *row.tags : kNoTags) == query_tags;
    // With neither context nor tags required, an equal source stays "exact", since nothing
    // confirmed its surroundings.
    const bool in_context = match.source_equal && (query.require_context || query.require_tags) &&
                            match.previous_equal && match.next_equal && match.tags_equal;
    match.kind = in_context ? "ice" : (match.source_equal ? "exact" : "fuzzy");
    matching::CarriedTranslation carried = matching::carried_translation(
        row.source_text, row.target_text, row.codes, written, query.query_syntaxes, row.flags);
    match.translation = std::move(carried.text);
    match.placeholders_reformed = carried.changed;
    match.own_source = carried.own_source;
    // An in-context match scores 1.0 whatever the row says; an exact or fuzzy one keeps the row's
    // score.
    match.score = in_context ? 1.0 : row.score;
    // Differing tags forbid applying the translation, but a differing context only costs the "ice"
    // kind.
    match.can_apply = carried.applicable && match.tags_equal;
    out.push_back(std::move(match));
  }
  // Ties keep the order of the page. Sorting moves the results, so `row` is what leads back to the
  // candidate.
  std::stable_sort(out.begin(), out.end(), ranks_before);
  return out;
}

}  // namespace pavix::db
