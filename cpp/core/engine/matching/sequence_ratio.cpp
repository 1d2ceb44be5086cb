/*
 * Computes the similarity ratio of two symbol sequences, and upper bounds for it. A scoring call
 * indexes the positions of b by symbol, then takes ranges from a stack, finds the longest block in
 * each and pushes what is left on both sides, adding up the block sizes. Working arrays live on
 * between calls and are invalidated by raising a counter: an entry counts only while its stamp
 * equals the current call or row, which spares clearing them. The text function maps code points
 * to dense symbols first and then uses the same scorer.
 */
#include "matching/sequence_ratio.hpp"

#include <algorithm>
#include <unordered_map>

#include "pavix/text/utf8.hpp"

namespace pavix::matching {

SequenceScorer::SequenceScorer(std::size_t alphabet_size) {
  reserve_alphabet(alphabet_size);
}

void SequenceScorer::reserve_alphabet(std::size_t alphabet_size) {
  if (seen_.size() >= alphabet_size) return;
  seen_.resize(alphabet_size, 0);
  start_.resize(alphabet_size, 0);
  count_.resize(alphabet_size, 0);
}

void SequenceScorer::index_b(std::span<const Symbol> b) {
  ++call_;
  distinct_.clear();
  for (Symbol s : b) {
    if (seen_[s] != call_) {
      seen_[s] = call_;
      count_[s] = 0;
      distinct_.push_back(s);
    }
    ++count_[s];
  }
  std::uint32_t offset = 0;
  // Prefix sums give each symbol its own slice: for b = 0 1 0 the starts are 0 and 2, and the
  // positions become 0 2 1.
  for (Symbol s : distinct_) {
    start_[s] = offset;
    offset += count_[s];
    count_[s] = 0;  // refilled below while placing positions
  }
  positions_.resize(b.size());
  for (std::size_t j = 0; j < b.size(); ++j) {
    const Symbol s = b[j];
    positions_[start_[s] + count_[s]++] = static_cast<std::uint32_t>(j);
  }
  if (b.size() >= 200) {
    // With 200 symbols the limit is 3, so a symbol occurring 4 times gets an empty slice and
    // starts no block.
    const std::size_t most = b.size() / 100 + 1;
    for (Symbol s : distinct_) {
      if (count_[s] > most) count_[s] = 0;
    }
  }
  for (auto& runs : run_) {
    if (runs.size() < b.size() + 1) runs.resize(b.size() + 1);
  }
  for (auto& rows : run_row_) {
    if (rows.size() < b.size() + 1) rows.resize(b.size() + 1, 0);
  }
}

SequenceScorer::Block SequenceScorer::longest_match(std::span<const Symbol> a,
                                                    std::span<const Symbol> b, std::size_t alo,
                                                    std::size_t ahi, std::size_t blo,
                                                    std::size_t bhi) {
  std::size_t best_i = alo, best_j = blo, best = 0;
  // A row number skipped between searches, so the first row finds no run of the last one.
  ++row_;
  for (std::size_t i = alo; i < ahi; ++i) {
    const std::uint64_t row = ++row_;
    const Symbol s = a[i];
    // A skipped row writes no stamps, so the next row sees no run to continue.
    if (s >= seen_.size() || seen_[s] != call_) continue;
    const std::uint32_t* first = positions_.data() + start_[s];
    const std::uint32_t* last = first + count_[s];
    std::uint32_t* current = run_[row & 1].data();
    std::uint64_t* current_row = run_row_[row & 1].data();
    const std::uint32_t* previous = run_[(row - 1) & 1].data();
    const std::uint64_t* previous_row = run_row_[(row - 1) & 1].data();
    for (const std::uint32_t* at = first; at != last; ++at) {
      const std::size_t j = *at;
      if (j < blo) continue;
      if (j >= bhi) break;
      // Slot j holds the run ending at b[j - 1] in the row before. A stale stamp means there is no
      // such run, and the count starts at 1.
      const std::uint32_t k = (previous_row[j] == row - 1 ? previous[j] : 0) + 1;
      current[j + 1] = k;
      current_row[j + 1] = row;
      // The strict comparison keeps the earliest of equally long blocks, as rows and positions
      // both ascend.
      if (k > best) {
        best_i = i + 1 - k;
        best_j = j + 1 - k;
        best = k;
      }
    }
  }
  // Extension compares the symbols themselves, so popular ones can join here. With best still 0,
  // the second loop can form a block of popular symbols at alo and blo.
  while (best_i > alo && best_j > blo && a[best_i - 1] == b[best_j - 1]) {
    --best_i;
    --best_j;
    ++best;
  }
  while (best_i + best < ahi && best_j + best < bhi && a[best_i + best] == b[best_j + best]) ++best;
  return {best_i, best_j, best};
}

std::size_t SequenceScorer::matching_size(std::span<const Symbol> a, std::span<const Symbol> b) {
  index_b(b);
  std::size_t total = 0;
  pending_.clear();
  pending_.insert(pending_.end(), {0, a.size(), 0, b.size()});
  while (!pending_.empty()) {
    const std::size_t bhi = pending_.back();
    pending_.pop_back();
    const std::size_t blo = pending_.back();
    pending_.pop_back();
    const std::size_t ahi = pending_.back();
    pending_.pop_back();
    const std::size_t alo = pending_.back();
    pending_.pop_back();
    const Block block = longest_match(a, b, alo, ahi, blo, bhi);
    if (!block.size) continue;
    total += block.size;
    // A side that is empty in either sequence cannot match. The order of the stack does not affect
    // the total, as the ranges are independent.
    if (alo < block.i && blo < block.j)
      pending_.insert(pending_.end(), {alo, block.i, blo, block.j});
    if (block.i + block.size < ahi && block.j + block.size < bhi)
      pending_.insert(pending_.end(), {block.i + block.size, ahi, block.j + block.size, bhi});
  }
  return total;
}

double SequenceScorer::ratio(std::span<const Symbol> a, std::span<const Symbol> b) {
  return ratio_of(matching_size(a, b), a.size() + b.size());
}

void RatioBound::set_query(std::span<const Symbol> query, std::size_t alphabet_size) {
  query_length_ = query.size();
  query_count_.assign(alphabet_size, 0);
  if (used_.size() < alphabet_size) {
    used_.resize(alphabet_size, 0);
    used_call_.resize(alphabet_size, 0);
  }
  for (Symbol s : query) ++query_count_[s];
}

double RatioBound::length_bound(std::size_t a, std::size_t b) {
  return ratio_of(std::min(a, b), a + b);
}

double RatioBound::symbol_bound(std::span<const Symbol> b) {
  // Each symbol of b counts at most as often as the query holds it: query "aab" against "abbb"
  // gives 2 matches and 2 * 2 / 7.
  ++call_;
  std::size_t matches = 0;
  for (Symbol s : b) {
    if (s >= query_count_.size()) continue;
    if (used_call_[s] != call_) {
      used_call_[s] = call_;
      used_[s] = 0;
    }
    if (used_[s] < query_count_[s]) {
      ++used_[s];
      ++matches;
    }
  }
  return ratio_of(matches, query_length_ + b.size());
}

namespace {

std::vector<Symbol> symbols_of(std::string_view text,
                               std::unordered_map<char32_t, Symbol>& alphabet) {
  std::vector<Symbol> symbols;
  symbols.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedCodePoint decoded = text::decode_utf8(text, at);
    // The new id is the map's size before insertion, so ids run 0, 1, 2 without gaps; a known code
    // point keeps its own.
    symbols.push_back(alphabet.try_emplace(decoded.code_point, static_cast<Symbol>(alphabet.size()))
                          .first->second);
    at += decoded.length;
  }
  return symbols;
}

}  // namespace

double text_ratio(std::string_view a, std::string_view b) {
  std::unordered_map<char32_t, Symbol> alphabet;
  const std::vector<Symbol> first = symbols_of(a, alphabet);
  const std::vector<Symbol> second = symbols_of(b, alphabet);
  SequenceScorer scorer(alphabet.size());
  return scorer.ratio(first, second);
}

}  // namespace pavix::matching
