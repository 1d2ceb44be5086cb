// A page of candidates classified against a query: kinds, the tag comparison and the ranking:
// exact matches first, then applicable results, then higher scores.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "db/match_classification.hpp"
#include "db/match_text.hpp"

namespace pavix::db {
namespace {

// Builds stored rows from a source, a target and a score, turns them into candidate rows and
// checks what classify_candidates makes of them. The match text and signature are derived from the
// source by canonical_match_text, so rows and query can agree although their placeholder names
// differ. Results name their row by its position in the page, which lets the ranking tests compare
// order directly.
struct StoredRow {
  std::string source, target, match_text, signature;
  double score;
};

StoredRow stored(const std::string& source, const std::string& target, double score) {
  const placeholder::CanonicalText key = canonical_match_text(source);
  return {source, target, key.text, key.signature, score};
}

// The tags are passed on as a pointer, so the signature must outlive the candidate; null stands
// for a row without tags.
CandidateRow view(const StoredRow& row, const TagSignature* tags = nullptr) {
  CandidateRow out;
  out.unit_key = row.source;
  out.source_text = row.source;
  out.target_text = row.target;
  out.source_match_text = row.match_text;
  out.placeholder_signature = row.signature;
  out.score = row.score;
  out.tags = tags;
  return out;
}

// The rows as one page, classified against the query `source`.
std::vector<ClassifiedMatch> classify_page(std::string_view source,
                                           const std::vector<StoredRow>& rows) {
  MatchQuery query;
  query.source = source;
  std::vector<CandidateRow> page;
  for (const StoredRow& row : rows) page.push_back(view(row));
  return classify_candidates(query, page);
}

TEST(MatchClassification, OnlyRequiredTagsMakeASameSourceRowInContext) {
  // Case, double spaces and placeholder names do not separate "SAVE  {file}" from "Save {name}".
  // The match therefore scores 1.0 instead of the stored 0.4, and the translation takes the
  // query's {file}.
  const StoredRow row = stored("Save {name}", "{name} speichern", 0.4);
  const TagSignature bold{{"b.open", std::nullopt}};
  MatchQuery query;
  query.source = "SAVE  {file}";
  query.require_tags = true;
  query.tags = &bold;
  const std::vector<ClassifiedMatch> found = classify_candidates(query, {view(row, &bold)});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_STREQ(found[0].kind, "ice");
  EXPECT_EQ(found[0].score, 1.0);
  EXPECT_EQ(found[0].translation, std::optional<std::string>("{file} speichern"));
  EXPECT_TRUE(found[0].placeholders_reformed);
  EXPECT_TRUE(found[0].can_apply);

  // The same row without tags no longer equals the required ones, so it drops from "ice" to
  // "exact" and cannot be applied.
  const std::vector<ClassifiedMatch> untagged = classify_candidates(query, {view(row)});
  EXPECT_STREQ(untagged[0].kind, "exact");
  EXPECT_FALSE(untagged[0].tags_equal);
  EXPECT_FALSE(untagged[0].can_apply);
}

TEST(MatchClassification, RefusedTranslationsRankLastAndTiesKeepTheirOrder) {
  // The first target uses {b}, which its source lacks, so it yields no translation and ranks last
  // despite its 0.9. The two rows at 0.6 keep their page order.
  const std::vector<StoredRow> rows{stored("Open {a}", "{b} öffnen", 0.9),
                                    stored("Open {a} now", "{a} jetzt öffnen", 0.6),
                                    stored("Open {a} here", "{a} hier öffnen", 0.6)};
  const std::vector<ClassifiedMatch> found = classify_page("Open {a} there", rows);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].row, 1u);
  EXPECT_EQ(found[1].row, 2u);
  EXPECT_EQ(found[2].row, 0u);
  EXPECT_FALSE(found[2].translation.has_value());
  EXPECT_STREQ(found[2].kind, "fuzzy");
}

TEST(MatchClassification, ExactMatchesRankFirstApplicableOrNot) {
  // Row 1 is exact but its target's {y} is not in its source, so it cannot be applied. It still
  // ranks above the applicable fuzzy row, and below row 2, which is both exact and applicable.
  const std::vector<StoredRow> rows{stored("Open {a} now", "{a} jetzt öffnen", 0.9),
                                    stored("open  {x}", "{y} öffnen", 1.0),
                                    stored("Open {a}", "{a} öffnen", 1.0)};
  std::vector<std::tuple<std::size_t, std::string_view, bool>> ranked;
  for (const ClassifiedMatch& match : classify_page("Open {a}", rows)) {
    // The kind is kept as a view after the matches are gone, so it must point at text that
    // outlives them.
    ranked.emplace_back(match.row, match.kind, match.can_apply);
  }
  EXPECT_EQ(ranked, (std::vector<std::tuple<std::size_t, std::string_view, bool>>{
                        {2, "exact", true}, {1, "exact", false}, {0, "fuzzy", true}}));
}

}  // namespace
}  // namespace pavix::db
