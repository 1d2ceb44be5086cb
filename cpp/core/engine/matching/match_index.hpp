// The match indexes of one document: every unit's match text, the units of each match text
// (exact candidates) and of each token (fuzzy candidates), and the units' match texts as
// symbol sequences for the similarity ratio. Built once from the units' sources in document
// order; units are named by their 0-based position. Immutable after construction, so
// several threads may search one index at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "matching/sequence_ratio.hpp"

namespace pavix::matching {

using Position = std::uint32_t;

class MatchIndex {
 public:
  // Computes the match text of every source (canonical_match_text); throws the placeholder
  // engine's error for a source beyond its limits, and nothing is built then.
  explicit MatchIndex(std::span<const std::string_view> sources);

  std::size_t size() const { return texts_.size(); }
  // Whether some source holds a projected placeholder token ("{PAVIX_P1}"): a query in token
  // form can only find its projected counterparts when one does.
  bool holds_projected_tokens() const { return holds_projected_tokens_; }
  const std::string& match_text(Position position) const { return texts_[position]; }

  // The units whose match text is `text`, in document order (empty when none).
  std::span<const Position> exact_positions(std::string_view text) const;
  // The units whose match text holds `token`, in document order (empty when none).
  std::span<const Position> token_positions(std::string_view token) const;
  // The distinct match texts and tokens, in order of first appearance.
  const std::vector<std::string_view>& distinct_texts() const { return distinct_texts_; }
  const std::vector<std::string_view>& distinct_tokens() const { return distinct_tokens_; }

  // Units worth scoring for the match text `query`, best first: units sharing more distinct
  // tokens with it come first, ties in the order they were first counted (the query's tokens
  // in order of appearance, each token's units in document order). Units in `excluded`, and
  // units whose match text is `exclude_source`, are left out. When no unit shares a token,
  // the eligible units in document order. At most `most` of them.
  std::vector<Position> candidates(std::string_view query, std::span<const Position> excluded,
                                   std::size_t most,
                                   std::optional<std::string_view> exclude_source) const;

  // `text` as symbols of this index's alphabet; a code point no unit holds becomes the
  // symbol alphabet_size(), which matches nothing.
  std::vector<Symbol> symbols_of(std::string_view text) const;
  std::span<const Symbol> unit_symbols(Position position) const {
    return {symbols_.data() + symbol_start_[position],
            symbol_start_[position + 1] - symbol_start_[position]};
  }
  std::size_t alphabet_size() const { return alphabet_size_; }

 private:
  Symbol symbol_for(char32_t code_point);
  std::optional<Symbol> known_symbol(char32_t code_point) const;

  std::vector<std::string> texts_;
  std::unordered_map<std::string_view, std::vector<Position>> by_text_;
  std::unordered_map<std::string_view, std::vector<Position>> by_token_;
  std::vector<std::string_view> distinct_texts_;
  std::vector<std::string_view> distinct_tokens_;
  // Symbols of every unit, back to back; unit p owns [symbol_start_[p], symbol_start_[p+1]).
  std::vector<Symbol> symbols_;
  std::vector<std::size_t> symbol_start_;
  // Code point to symbol: a table for the Basic Multilingual Plane, a map beyond it.
  std::vector<Symbol> plane0_;
  std::unordered_map<char32_t, Symbol> astral_;
  std::size_t alphabet_size_ = 0;
  bool holds_projected_tokens_ = false;
};

// One scored candidate: its unit, its ratio and its place in the candidate list.
struct ScoredCandidate {
  Position position;
  double score;
  std::uint32_t rank;
};

// The best scored candidates of one query, split by whether their unit has a translation
// (`has_target[rank]` for each candidate). Each list is best first: higher score, then
// earlier rank; candidates scoring below `threshold` are left out. `with_target` holds at
// most `keep_with_target` entries, `without_target` at most `keep_without_target`.
// `with_target_complete` true means that no qualifying candidate with a target was left out;
// false means one may have been (a candidate turned away by its bound might have scored
// below the threshold).
struct Ranking {
  std::vector<ScoredCandidate> with_target;
  std::vector<ScoredCandidate> without_target;
  bool with_target_complete = true;
};

// Scores the candidates with the similarity ratio of `query` (first) and each unit's match
// text (second). A candidate whose cheap upper bound cannot reach the threshold, or cannot
// beat a full list's last entry, is not scored: that leaves every list as full scoring
// would.
Ranking rank_candidates(const MatchIndex& index, std::string_view query,
                        std::span<const Position> candidates,
                        std::span<const std::uint8_t> has_target, double threshold,
                        std::size_t keep_with_target, std::size_t keep_without_target);

}  // namespace pavix::matching
