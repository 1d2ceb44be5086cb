// A scope's trigram listing as the server writes it: each query's candidates by pg_trgm's
// quotient, the query's own text and rows not in token form left out where asked, best first
// with equal scores in listing order; listings that do not read so are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/trigram_listing.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::db {
namespace {

std::string row(const std::string& id_tail, const char* token, const char* text,
                const std::string& trigrams) {
  return "00000000-0000-0000-0000-0000000000" + id_tail + '\x02' + token + '\x02' + text + '\x02' +
         trigrams;
}

std::string joined(const std::vector<std::string>& trigrams) {
  std::string out;
  for (const std::string& trigram : trigrams) {
    if (!out.empty()) out.push_back('\x01');
    out += trigram;
  }
  return out;
}

// "ab" -> "  a", " ab", "ab "; "ac" -> "  a", " ac", "ac "; a multibyte trigram in hex.
const std::string kAb = joined({"  a", " ab", "ab "});
const std::string kAc = joined({"  a", " ac", "ac "});
const std::string kAbHex = joined({"  a", " ab", "ab ", "0x1f2e3d"});

std::string listing() {
  return row("01", "0", "0", kAb) + '\x03' + row("02", "1", "1", kAb) + '\x03' +
         row("03", "1", "0", kAc) + '\x03' + row("04", "0", "0", kAbHex) + '\x03' +
         row("05", "0", "0", "");
}

TEST(TrigramListing, ScoresAreSharedOverEitherInSinglePrecision) {
  TrigramListing scope(listing());
  ASSERT_EQ(scope.size(), 5u);
  const TrigramSet query = scope.query_set(kAb);
  std::vector<ScoredRow> found = scope.candidates(query, 0, 0.0f, false);
  std::vector<float> scores;
  for (const ScoredRow& candidate : found) scores.push_back(candidate.score);
  // Shared over either: 3/3, 3/3, 1/5, 3/4, and 0 for an empty set.
  EXPECT_EQ(scores, (std::vector<float>{1.0f, 1.0f, 1.0f / 5.0f, 3.0f / 4.0f, 0.0f}));
  EXPECT_EQ(trigram_similarity(scope.query_set(kAc), query), 1.0f / 5.0f);
  EXPECT_EQ(trigram_similarity(TrigramSet{}, query), 0.0f);
}

TEST(TrigramListing, LeavesOutTheQuerysOwnTextAndRowsNotInTokenForm) {
  TrigramListing scope(listing());
  const TrigramSet query = scope.query_set(kAb);
  auto ids = [&](const std::vector<ScoredRow>& rows) {
    std::vector<std::string> out;
    for (const ScoredRow& candidate : rows) out.emplace_back(scope.id(candidate.row).substr(34));
    return out;
  };
  EXPECT_EQ(ids(scope.candidates(query, 1, 0.5f, false)), (std::vector<std::string>{"01", "04"}));
  EXPECT_EQ(ids(scope.candidates(query, 0, 0.2f, true)), (std::vector<std::string>{"02", "03"}));
  // A score equal to the threshold passes.
  EXPECT_EQ(ids(scope.candidates(query, 0, 0.75f, false)),
            (std::vector<std::string>{"01", "02", "04"}));
}

TEST(TrigramListing, OrdersBestFirstAndEqualScoresInListingOrder) {
  TrigramListing scope(listing());
  std::vector<ScoredRow> found = scope.candidates(scope.query_set(kAb), 0, 0.0f, false);
  std::size_t ordered = order_candidates(found, 0, 2);
  EXPECT_EQ(ordered, 2u);
  EXPECT_EQ(found[0].row, 0u);
  EXPECT_EQ(found[1].row, 1u);
  ordered = order_candidates(found, ordered, 100);
  EXPECT_EQ(ordered, 5u);
  std::vector<std::uint32_t> rows;
  for (const ScoredRow& candidate : found) rows.push_back(candidate.row);
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{0, 1, 3, 2, 4}));
}

TEST(TrigramListing, RefusesWhatTheServerDoesNotWrite) {
  const std::vector<std::string> bad = {
      row("01", "2", "0", kAb),                      // token flag
      row("01", "0", "x", kAb),                      // text position
      row("01", "0", "", kAb),                       // empty position
      row("01", "0", "0", joined({"  a", "abcd"})),  // a trigram of 4 bytes
      "00000000-0000-0000-0000-00000000001\x02"
      "0\x02"
      "0\x02",  // short id
      "00000000-0000-0000-0000-000000000001\x02"
      "0",  // fields missing
  };
  for (const std::string& listing : bad) EXPECT_THROW(TrigramListing{listing}, Error) << listing;
  EXPECT_EQ(TrigramListing(std::string()).size(), 0u);
}

}  // namespace
}  // namespace pavix::db
