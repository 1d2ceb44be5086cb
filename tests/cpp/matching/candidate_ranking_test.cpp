// The ranking skips candidates by cheap upper bounds of the ratio; the lists it returns must be
// those that scoring every candidate gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "matching/match_index.hpp"
#include "matching/sequence_ratio.hpp"

namespace pavix::matching {
namespace {

// The reference result: scores every candidate on the wanted side of has_target, drops those below
// the threshold and keeps the best. It prunes nothing, so a difference from rank_candidates points
// to a candidate wrongly skipped or misordered.
std::vector<ScoredCandidate> best_by_full_scoring(const MatchIndex& index, const std::string& query,
                                                  const std::vector<Position>& candidates,
                                                  const std::vector<std::uint8_t>& has_target,
                                                  bool target, double threshold, std::size_t keep) {
  std::vector<ScoredCandidate> all;
  // The rank counts all candidates, including those passed over, because has_target is indexed by
  // it and the ranking reports it.
  for (std::uint32_t rank = 0; rank < candidates.size(); ++rank) {
    if ((has_target[rank] != 0) != target) continue;
    const double score = text_ratio(query, index.match_text(candidates[rank]));
    if (score >= threshold) all.push_back({candidates[rank], score, rank});
  }
  // The stable sort leaves equal scores in candidate order; without it ties could come out in
  // another order than the ranking's.
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& x, const auto& y) { return x.score > y.score; });
  if (all.size() > keep) all.resize(keep);
  return all;
}

// Joins zero to six words from a small vocabulary, so empty texts, duplicates and equal scores
// turn up often.
std::string random_text(std::mt19937& random) {
  static const char* const words[] = {"open", "the", "file", "files", "close", "a", "%s", "{0}"};
  std::string text;
  const int count = std::uniform_int_distribution<int>(0, 6)(random);
  for (int n = 0; n < count; ++n) {
    if (!text.empty()) text += ' ';
    text += words[std::uniform_int_distribution<int>(0, 7)(random)];
  }
  return text;
}

TEST(CandidateRanking, PruningLeavesTheListsOfFullScoring) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> sources;
    const int units = std::uniform_int_distribution<int>(0, 60)(random);
    for (int n = 0; n < units; ++n) sources.push_back(random_text(random));
    // The views point into the strings of sources, so sources must be complete before this line
    // and stay unchanged while the index may use them.
    const std::vector<std::string_view> views(sources.begin(), sources.end());
    const MatchIndex index(views);
    // With units present, the query is the first text plus a word outside the vocabulary: close to
    // some candidates but not simply one of them. An empty index still gets a query.
    const std::string query = index.size() ? std::string(index.match_text(0)) + " x" : "open";
    const std::vector<Position> candidates = index.candidates(query, {}, 1000, query);
    std::vector<std::uint8_t> has_target;
    // About two candidates in three get a target, so both lists are exercised.
    for (std::size_t n = 0; n < candidates.size(); ++n) has_target.push_back(random() % 3 != 0);
    // One of 0, 0.2, 0.4, 0.6 and 0.8; at 0 the threshold drops nothing and only `keep` limits the
    // lists.
    const double threshold = std::uniform_int_distribution<int>(0, 4)(random) / 5.0;
    const std::size_t keep = std::uniform_int_distribution<std::size_t>(1, 8)(random);

    const Ranking ranking =
        rank_candidates(index, query, candidates, has_target, threshold, keep, keep);
    for (const bool target : {true, false}) {
      const auto expected =
          best_by_full_scoring(index, query, candidates, has_target, target, threshold, keep);
      const auto& got = target ? ranking.with_target : ranking.without_target;
      ASSERT_EQ(got.size(), expected.size()) << query;
      for (std::size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].position, expected[n].position) << query;
        // Compared exactly, since a listed score must be the real ratio and not a bound that came
        // close to it.
        EXPECT_EQ(got[n].score, expected[n].score) << query;
        EXPECT_EQ(got[n].rank, expected[n].rank) << query;
      }
    }
    // Keeping as many as there are candidates cuts nothing, so the size is the true number that
    // qualify.
    const auto all_with_target = best_by_full_scoring(index, query, candidates, has_target, true,
                                                      threshold, candidates.size());
    // Complete means nothing that qualifies was left out; a list that had to leave some out
    // is never complete.
    if (all_with_target.size() > keep) {
      // With keep = 3 and five qualifying, two were left out and the flag must be false. When all
      // fit, either value passes, as the ranking may be unable to tell.
      EXPECT_FALSE(ranking.with_target_complete) << query;
    }
    if (ranking.with_target_complete) {
      EXPECT_LE(all_with_target.size(), keep) << query;
    }
  }
}

}  // namespace
}  // namespace pavix::matching
