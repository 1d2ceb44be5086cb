/*
 * Parses the listing once into flat arrays with one entry per row, and turns each printed trigram
 * into a small number through a hash table with open addressing. A query's trigrams go through the
 * same table, so equal trigrams have equal numbers on both sides. Scoring then marks the query's
 * numbers and counts the marks along each row's slice. The resulting candidates are left
 * unordered, and order_candidates sorts only the stretch a caller wants.
 */
#include "db/trigram_listing.hpp"

#include <algorithm>
#include <cstring>

#include "pavix/common/error_table.hpp"

namespace pavix::db {
namespace {

constexpr char kTrigramSeparator = '\x01';
constexpr char kFieldSeparator = '\x02';
constexpr char kRowSeparator = '\x03';
// show_trgm() prints a trigram as its three characters, or as "0x" and six hex digits.
constexpr std::size_t kPrintedTrigram = 3;
constexpr std::size_t kHexTrigram = 8;
// The length of a UUID as the server prints it.
constexpr std::size_t kIdLength = 36;
// Marks a free slot in the dictionary, so no trigram may pack to it.
constexpr std::uint64_t kEmptySlot = 0;

[[noreturn]] void malformed(std::size_t at) {
  throw_error(ErrorCode::trigram_listing_malformed, at);
}

// The key has room for 8 bytes, so callers check the length first. A shorter trigram leaves the
// remaining bytes zero.
std::uint64_t packed(std::string_view trigram) {
  std::uint64_t key = 0;
  std::memcpy(&key, trigram.data(), trigram.size());
  return key;
}

// A slot is taken from the low bits of the key alone, so the high bits are folded down into them
// first.
std::uint64_t spread(std::uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}

// Falling back to the row number leaves no ties, so the result is settled even though
// std::partial_sort is not stable.
bool better(const ScoredRow& a, const ScoredRow& b) {
  return a.score != b.score ? a.score > b.score : a.row < b.row;
}

}  // namespace

// Walks both sets in step, which needs them sorted and free of duplicates. For {1,2,3} and
// {2,3,4}, 2 are shared and 3 + 3 - 2 = 4 are in either, giving 0.5.
float trigram_similarity(const TrigramSet& a, const TrigramSet& b) {
  if (a.empty() || b.empty()) return 0.0f;
  std::size_t i = 0;
  std::size_t j = 0;
  int shared = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] < b[j]) {
      ++i;
    } else if (b[j] < a[i]) {
      ++j;
    } else {
      ++i;
      ++j;
      ++shared;
    }
  }
  const int either = static_cast<int>(a.size() + b.size()) - shared;
  return static_cast<float>(shared) / static_cast<float>(either);
}

TrigramListing::TrigramListing(std::string_view listing) {
  // The size must be a power of two, because slots are found by masking with size - 1; number_of
  // keeps this by doubling.
  dictionary_.assign(4096, {kEmptySlot, 0});
  std::size_t at = 0;
  while (at < listing.size()) {
    // The last row has no separator after it: find then gives npos, which std::min cuts back to
    // the end of the listing.
    const std::size_t row_end = std::min(listing.find(kRowSeparator, at), listing.size());
    const std::string_view row = listing.substr(at, row_end - at);
    std::size_t field_end[3];
    std::size_t from = 0;
    // The ends are offsets within the row, so errors add `at` to report a place in the whole
    // listing.
    for (std::size_t& end : field_end) {
      end = row.find(kFieldSeparator, from);
      if (end == std::string_view::npos) malformed(at + row.size());
      from = end + 1;
    }
    const std::string_view id = row.substr(0, field_end[0]);
    const std::string_view token = row.substr(field_end[0] + 1, field_end[1] - field_end[0] - 1);
    const std::string_view position = row.substr(field_end[1] + 1, field_end[2] - field_end[1] - 1);
    if (id.size() != kIdLength) malformed(at);
    if (token != "0" && token != "1") malformed(at + field_end[0] + 1);
    std::uint32_t text = 0;
    if (position.empty()) malformed(at + field_end[1] + 1);
    for (char digit : position) {
      // The bound is tested before the digit is added, so the value never exceeds 1000000009 and
      // fits in 32 bits.
      if (digit < '0' || digit > '9' || text > 100000000) malformed(at + field_end[1] + 1);
      text = text * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    ids_.append(id);
    token_form_.push_back(token == "1");
    equal_text_.push_back(text);
    trigram_starts_.push_back(static_cast<std::uint32_t>(trigrams_.size()));
    const std::size_t first = trigrams_.size();
    std::size_t cursor = field_end[2] + 1;
    while (cursor < row.size()) {
      const std::size_t end = std::min(row.find(kTrigramSeparator, cursor), row.size());
      const std::string_view trigram = row.substr(cursor, end - cursor);
      if (trigram.size() != kPrintedTrigram && trigram.size() != kHexTrigram)
        malformed(at + cursor);
      // A row must name each trigram once, because candidates() takes the length of the slice as
      // the size of the set.
      trigrams_.push_back(number_of(trigram));
      cursor = end + 1;
    }
    std::sort(trigrams_.begin() + static_cast<std::ptrdiff_t>(first), trigrams_.end());
    at = row_end + 1;
  }
  // One closing entry lets candidates() read the end of the last row as trigram_starts_[row + 1].
  trigram_starts_.push_back(static_cast<std::uint32_t>(trigrams_.size()));
}

std::string_view TrigramListing::id(std::uint32_t row) const {
  return std::string_view(ids_).substr(static_cast<std::size_t>(row) * kIdLength, kIdLength);
}

// Finds the trigram's number or hands out the next one, counting from 0. Growth comes first, so
// the probe below always meets a free slot and ends.
std::uint32_t TrigramListing::number_of(std::string_view trigram) {
  if (dictionary_used_ * 2 >= dictionary_.size()) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> old;
    old.swap(dictionary_);
    // Each entry must be placed again since its slot depends on the table size, but it keeps its
    // number, so sets already built stay valid. The first growth comes with 2048 trigrams in 4096
    // slots.
    dictionary_.assign(old.size() * 2, {kEmptySlot, 0});
    const std::size_t mask = dictionary_.size() - 1;
    for (const auto& entry : old) {
      if (entry.first == kEmptySlot) continue;
      std::size_t slot = spread(entry.first) & mask;
      while (dictionary_[slot].first != kEmptySlot) slot = (slot + 1) & mask;
      dictionary_[slot] = entry;
    }
  }
  const std::uint64_t key = packed(trigram);
  const std::size_t mask = dictionary_.size() - 1;
  std::size_t slot = spread(key) & mask;
  while (dictionary_[slot].first != kEmptySlot) {
    if (dictionary_[slot].first == key) return dictionary_[slot].second;
    slot = (slot + 1) & mask;
  }
  dictionary_[slot] = {key, static_cast<std::uint32_t>(dictionary_used_)};
  return static_cast<std::uint32_t>(dictionary_used_++);
}

TrigramSet TrigramListing::query_set(std::string_view joined) {
  TrigramSet set;
  std::size_t cursor = 0;
  while (cursor < joined.size()) {
    const std::size_t end = std::min(joined.find(kTrigramSeparator, cursor), joined.size());
    const std::string_view trigram = joined.substr(cursor, end - cursor);
    if (trigram.size() != kPrintedTrigram && trigram.size() != kHexTrigram) malformed(cursor);
    set.push_back(number_of(trigram));
    cursor = end + 1;
  }
  std::sort(set.begin(), set.end());
  // Duplicates would inflate the query size that candidates() divides by.
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

std::vector<ScoredRow> TrigramListing::candidates(const TrigramSet& query,
                                                  std::uint32_t text_position, float threshold,
                                                  bool token_form_only) const {
  // The query's trigrams marked in a table over the dictionary: a row's shared trigrams are
  // then counted by one look-up each.
  std::vector<unsigned char> in_query(dictionary_used_, 0);
  for (std::uint32_t trigram : query)
    if (trigram < in_query.size()) in_query[trigram] = 1;
  const int query_size = static_cast<int>(query.size());
  std::vector<ScoredRow> out;
  for (std::uint32_t row = 0; row < size(); ++row) {
    if (token_form_only && !token_form_[row]) continue;
    if (text_position != 0 && equal_text_[row] == text_position) continue;
    const std::uint32_t begin = trigram_starts_[row];
    const std::uint32_t end = trigram_starts_[row + 1];
    // An empty set on either side leaves the score at 0, so such a row passes only with a
    // threshold of 0 or less.
    float score = 0.0f;
    if (query_size != 0 && end != begin) {
      int shared = 0;
      for (std::uint32_t k = begin; k < end; ++k) shared += in_query[trigrams_[k]];
      // With 5 trigrams in the query, 4 in the row and 3 shared, the score is 3 / (5 + 4 - 3) =
      // 0.5.
      const int either = query_size + static_cast<int>(end - begin) - shared;
      score = static_cast<float>(shared) / static_cast<float>(either);
    }
    if (score >= threshold) out.push_back({row, score});
  }
  return out;
}

std::size_t order_candidates(std::vector<ScoredRow>& candidates, std::size_t start,
                             std::size_t stop) {
  // With 30 candidates, a call for 20 to 40 sorts 20 to 30 and returns 30. The stretch before
  // `start` must already hold the best ones, as an earlier call leaves it.
  stop = std::min(stop, candidates.size());
  if (stop <= start) return std::max(start, stop);
  const auto first = candidates.begin() + static_cast<std::ptrdiff_t>(start);
  std::partial_sort(first, candidates.begin() + static_cast<std::ptrdiff_t>(stop), candidates.end(),
                    better);
  return stop;
}

}  // namespace pavix::db
