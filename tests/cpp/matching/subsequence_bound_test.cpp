// The subsequence bound against the textbook dynamic programme, over queries that span one
// and several 64-bit words and one bound object reused across queries, as a search reuses it.
#include "matching/subsequence_bound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "matching/sequence_ratio.hpp"

namespace pavix::matching {
namespace {

std::size_t lcs_by_table(const std::vector<Symbol>& a, const std::vector<Symbol>& b) {
  std::vector<std::size_t> previous(b.size() + 1, 0), current(b.size() + 1, 0);
  for (Symbol x : a) {
    for (std::size_t j = 0; j < b.size(); ++j)
      current[j + 1] = x == b[j] ? previous[j] + 1 : std::max(previous[j + 1], current[j]);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::vector<Symbol> random_symbols(std::mt19937& random, std::size_t length, Symbol alphabet) {
  std::vector<Symbol> symbols(length);
  for (Symbol& s : symbols) s = std::uniform_int_distribution<Symbol>(0, alphabet - 1)(random);
  return symbols;
}

TEST(SubsequenceBound, IsTheLongestCommonSubsequenceAndBoundsTheRatio) {
  std::mt19937 random(11);
  SubsequenceBound bound;
  SequenceScorer scorer;
  for (int round = 0; round < 400; ++round) {
    const Symbol alphabet = round % 2 ? 4 : 40;
    // Lengths around the word edges (0, 63, 64, 65, 128, ...) come up often.
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 200)(random);
    const auto query = random_symbols(random, length, alphabet);
    bound.set_query(query, alphabet);
    scorer.reserve_alphabet(alphabet);
    for (int candidate = 0; candidate < 5; ++candidate) {
      const std::size_t other = std::uniform_int_distribution<std::size_t>(0, 200)(random);
      const auto b = random_symbols(random, other, alphabet);
      ASSERT_EQ(bound.common_length(b), lcs_by_table(query, b)) << length << " " << other;
      EXPECT_GE(bound.bound(b), scorer.ratio(query, b));
    }
  }
}

TEST(SubsequenceBound, SymbolsTheQueryLacksMatchNothing) {
  SubsequenceBound bound;
  const std::vector<Symbol> first = {1, 2, 3};
  bound.set_query(first, 10);
  EXPECT_EQ(bound.common_length(std::vector<Symbol>{3, 2, 1}), 1U);
  EXPECT_EQ(bound.common_length(std::vector<Symbol>{9, 1, 9, 3}), 2U);
  // A later query forgets the earlier one's symbols.
  const std::vector<Symbol> second = {7, 7};
  bound.set_query(second, 10);
  EXPECT_EQ(bound.common_length(std::vector<Symbol>{1, 2, 3}), 0U);
  EXPECT_EQ(bound.common_length(std::vector<Symbol>{7, 1, 7, 7}), 2U);
  bound.set_query({}, 10);
  EXPECT_EQ(bound.common_length(std::vector<Symbol>{7}), 0U);
}

}  // namespace
}  // namespace pavix::matching
