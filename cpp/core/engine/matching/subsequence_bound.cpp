/*
 * Computes the length of the longest common subsequence of a stored query and a candidate on
 * 64-bit words. Setting the query builds one row of position bits for each distinct symbol. A pass
 * over the candidate then updates one column of bits, and the length is the number of bits
 * cleared.
 */
#include "matching/subsequence_bound.hpp"

#include <bit>

namespace pavix::matching {

void SubsequenceBound::set_query(std::span<const Symbol> query, std::size_t alphabet_size) {
  for (Symbol s : query_symbols_) row_of_[s] = 0;
  query_symbols_.clear();
  if (row_of_.size() < alphabet_size) row_of_.resize(alphabet_size, 0);
  query_length_ = query.size();
  words_ = (query.size() + 63) / 64;
  masks_.assign(words_, 0);  // row 0
  for (std::size_t i = 0; i < query.size(); ++i) {
    const Symbol s = query[i];
    if (row_of_[s] == 0) {
      // Row 0 already fills words_ entries, so the first symbol gets row 1 and 0 can mean absent.
      row_of_[s] = static_cast<std::uint32_t>(masks_.size() / words_);
      masks_.resize(masks_.size() + words_, 0);
      query_symbols_.push_back(s);
    }
    masks_[row_of_[s] * words_ + i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

std::size_t SubsequenceBound::common_length(std::span<const Symbol> b) {
  if (words_ == 0) return 0;
  // A set bit is a query position not yet taken into the subsequence.
  columns_.assign(words_, ~std::uint64_t{0});
  for (Symbol s : b) {
    const std::uint64_t* mask = masks_.data() + (s < row_of_.size() ? row_of_[s] : 0) * words_;
    bool carry = false;
    for (std::size_t k = 0; k < words_; ++k) {
      const std::uint64_t v = columns_[k];
      const std::uint64_t u = v & mask[k];
      std::uint64_t sum = 0;
      const bool first = __builtin_add_overflow(v, u, &sum);
      // The carry links the words, so they add up as one long integer.
      const bool second = __builtin_add_overflow(sum, std::uint64_t{carry}, &sum);
      carry = first || second;
      columns_[k] = sum | (v - u);
    }
  }
  std::size_t open = 0;
  for (std::size_t k = 0; k + 1 < words_; ++k) open += std::popcount(columns_[k]);
  // Bits past the query's end stay out of the count: 70 symbols take 2 words and the last one
  // counts 6 bits.
  const std::size_t tail = query_length_ - (words_ - 1) * 64;
  const std::uint64_t last =
      tail == 64 ? columns_.back() : columns_.back() & ((std::uint64_t{1} << tail) - 1);
  open += std::popcount(last);
  return query_length_ - open;
}

}  // namespace pavix::matching
