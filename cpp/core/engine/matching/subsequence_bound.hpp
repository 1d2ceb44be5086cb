// A bound of difflib's ratio tighter than the symbol counts: the matching blocks difflib
// finds are a common subsequence of the two sequences, so M never exceeds the length of their
// longest common subsequence. That length takes one pass over b with the query's positions
// as bit vectors (Hyyro's bit-parallel LCS), a word operation per symbol for queries of up
// to 64 symbols: cheap enough to spare most candidates the full ratio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "matching/sequence_ratio.hpp"

namespace pavix::matching {

// Holds the bit vectors of one query; one per thread, reused across queries.
class SubsequenceBound {
 public:
  // Symbols of `query` and of later candidates are below `alphabet_size`.
  void set_query(std::span<const Symbol> query, std::size_t alphabet_size);
  // The length of the longest common subsequence of the query and `b`.
  std::size_t common_length(std::span<const Symbol> b);
  // 2 * common_length / total, computed as ratio() computes its value, so bound >= ratio.
  double bound(std::span<const Symbol> b) {
    return ratio_of(common_length(b), query_length_ + b.size());
  }

 private:
  std::size_t query_length_ = 0;
  std::size_t words_ = 0;
  // Row of each symbol's position bits in masks_; row 0, all clear, for symbols the query
  // lacks. Only the rows of the last query's symbols are set.
  std::vector<std::uint32_t> row_of_;
  std::vector<Symbol> query_symbols_;
  std::vector<std::uint64_t> masks_;
  std::vector<std::uint64_t> columns_;
};

}  // namespace pavix::matching
