// The similarity ratio of two sequences exactly as Python's difflib.SequenceMatcher(None, a,
// b).ratio() computes it (no junk function, automatic junk heuristic on), on sequences of
// small integer symbols (code points mapped to dense ids by the caller).
//
// The ratio is 2 * M / (len(a) + len(b)), 1.0 for two empty sequences, where M is the total
// size of the matching blocks. Blocks are found as difflib finds them: the longest block of
// the ranges (the earliest in a, then in b, on ties), built only from symbols that may start
// a block and then extended over equal neighbours of any kind, then the same on the ranges
// left and right of it. When b holds 200 or more symbols, a symbol occurring in it more than
// len(b) / 100 + 1 times may not start a block ("popular"). Swapping a and b can change the
// ratio, since only b is searched for popular symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pavix::matching {

using Symbol = std::uint32_t;

// Reusable working memory for ratios against sequences over symbols below `alphabet_size`.
// One scorer per thread; not safe to share.
class SequenceScorer {
 public:
  explicit SequenceScorer(std::size_t alphabet_size = 0);

  // Symbols must be below the alphabet size given last (reserve_alphabet grows it).
  void reserve_alphabet(std::size_t alphabet_size);

  // M: the total size of difflib's matching blocks of a and b.
  std::size_t matching_size(std::span<const Symbol> a, std::span<const Symbol> b);

  // difflib's ratio(): 2 * M / (len(a) + len(b)), or 1.0 when both are empty.
  double ratio(std::span<const Symbol> a, std::span<const Symbol> b);

 private:
  struct Block {
    std::size_t i, j, size;
  };
  Block longest_match(std::span<const Symbol> a, std::span<const Symbol> b, std::size_t alo,
                      std::size_t ahi, std::size_t blo, std::size_t bhi);
  void index_b(std::span<const Symbol> b);

  // b's positions per symbol, grouped by symbol (positions ascending): symbol s owns
  // positions_[start_[s], start_[s] + count_[s]) when seen_[s] == call_; count 0 when popular.
  std::vector<std::uint64_t> seen_;
  std::vector<std::uint32_t> start_;
  std::vector<std::uint32_t> count_;
  std::vector<std::uint32_t> positions_;
  std::vector<Symbol> distinct_;
  std::uint64_t call_ = 0;
  // Run lengths of the previous and the current row of the longest-block search, by j + 1,
  // valid where their stamp equals the row number (rows are numbered across calls).
  std::vector<std::uint32_t> run_[2];
  std::vector<std::uint64_t> run_row_[2];
  std::uint64_t row_ = 0;
  std::vector<std::size_t> pending_;  // ranges still to search, four bounds each
};

// Upper bounds of the ratio that cost less than the ratio itself (difflib's real_quick_ratio
// and quick_ratio): a candidate whose bound cannot beat what is already held is not scored.
// Holds the symbol counts of one query.
class RatioBound {
 public:
  void set_query(std::span<const Symbol> query, std::size_t alphabet_size);
  // 2 * min(len) / total, as a double computed the way ratio() computes its value, so
  // bound >= ratio holds for the doubles too.
  static double length_bound(std::size_t a, std::size_t b);
  // 2 * (the size of the multiset intersection of the query and b) / total.
  double symbol_bound(std::span<const Symbol> b);

 private:
  std::size_t query_length_ = 0;
  std::vector<std::uint32_t> query_count_;
  std::vector<std::uint32_t> used_;
  std::vector<std::uint64_t> used_call_;
  std::uint64_t call_ = 0;
};

// The ratio of two UTF-8 texts compared code point by code point (an encoded surrogate is one
// code point), `a` first.
double text_ratio(std::string_view a, std::string_view b);

// 2 * matches / total as difflib computes it.
inline double ratio_of(std::size_t matches, std::size_t total) {
  return total ? 2.0 * static_cast<double>(matches) / static_cast<double>(total) : 1.0;
}

}  // namespace pavix::matching
