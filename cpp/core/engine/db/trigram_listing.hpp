// The fuzzy tier of many queries over one scope of stored rows (a locale pair and a placeholder
// signature), scored here from one listing of the scope's trigrams instead of once per query
// on the server. pg_trgm's similarity() of two texts is the number of trigrams they share over
// the number of trigrams either holds, as a single-precision quotient; the server lists each
// stored row's trigram set once (show_trgm), and each query's set, so every score computed here
// is the one similarity() gives, whatever locale the server reads words with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pavix::db {

// A text's distinct trigrams, as dense numbers of one listing's dictionary, sorted. A trigram of
// a query that no listed row holds gets a number of its own past the dictionary's.
using TrigramSet = std::vector<std::uint32_t>;

// One candidate of a query: a listed row (its place in the listing) and its similarity.
struct ScoredRow {
  std::uint32_t row;
  float score;
};

// pg_trgm's similarity of two texts from their sorted trigram sets: the shared trigrams over
// those of either, in single precision; 0 when either set is empty.
float trigram_similarity(const TrigramSet& a, const TrigramSet& b);

class TrigramListing {
 public:
  // The server's listing: rows separated by U+0003 and fields by U+0002: the row's id, "1" when
  // its source is in token form (else "0"), the 1-based position of its match text among the
  // texts of the queries the listing was made for (0 when none), and its trigrams as show_trgm()
  // prints them, separated by U+0001. Rows come in the order the tier gives rows of equal
  // score. A listing that does not read so raises trigram_listing_malformed.
  explicit TrigramListing(std::string_view listing);

  std::size_t size() const { return equal_text_.size(); }
  std::string_view id(std::uint32_t row) const;

  // A query's trigram set from show_trgm()'s elements separated by U+0001.
  TrigramSet query_set(std::string_view joined);

  // The rows of a query's fuzzy tier, unordered: similarity at least `threshold`, a match text
  // other than the query's own (`text_position`, as the listing counts), and only rows in token
  // form when `token_form_only`.
  std::vector<ScoredRow> candidates(const TrigramSet& query, std::uint32_t text_position,
                                    float threshold, bool token_form_only) const;

 private:
  std::uint32_t number_of(std::string_view trigram);

  std::string ids_;
  std::vector<std::uint32_t> trigram_starts_;
  std::vector<std::uint32_t> trigrams_;
  std::vector<std::uint32_t> equal_text_;
  std::vector<bool> token_form_;
  // The dictionary: a trigram as show_trgm() prints it (3 or 8 bytes) packed into 8 bytes.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> dictionary_;
  std::size_t dictionary_used_ = 0;
};

// Orders candidates best first as far as `stop`: higher score first, equal scores in listing
// order, the candidates before `start` already in place. Returns the end of the ordered part.
std::size_t order_candidates(std::vector<ScoredRow>& candidates, std::size_t start,
                             std::size_t stop);

}  // namespace pavix::db
