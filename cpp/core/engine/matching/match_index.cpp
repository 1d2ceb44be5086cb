#include "matching/match_index.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <queue>
#include <thread>

#include "matching/match_text.hpp"
#include "matching/projected_token.hpp"
#include "matching/subsequence_bound.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::matching {
namespace {

constexpr Symbol kNoSymbol = std::numeric_limits<Symbol>::max();

// Placeholder detection dominates a build; a large document is split among a few threads.
// Below this many units per thread, starting threads costs more than it saves.
constexpr std::size_t kUnitsPerBuildThread = 8192;
// The machine is shared with the caller's other work: a build takes a few cores, not all.
constexpr std::size_t kMaxBuildThreads = 4;

// The match text of every source, in order. A failure ends the build with the error of the
// first failing source, as a walk from the first source would.
std::vector<std::string> match_texts(std::span<const std::string_view> sources) {
  std::vector<std::string> texts(sources.size());
  const std::size_t hardware = std::max(1U, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min({kMaxBuildThreads, hardware,
                std::max<std::size_t>(1, sources.size() / kUnitsPerBuildThread)});
  std::vector<std::exception_ptr> errors(workers);
  const auto run = [&](std::size_t worker) {
    const std::size_t first = sources.size() * worker / workers;
    const std::size_t last = sources.size() * (worker + 1) / workers;
    try {
      for (std::size_t i = first; i < last; ++i) texts[i] = canonical_match_text(sources[i]).text;
    } catch (...) {
      errors[worker] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t worker = 1; worker < workers; ++worker) threads.emplace_back(run, worker);
  run(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  return texts;
}

}  // namespace

MatchIndex::MatchIndex(std::span<const std::string_view> sources) : plane0_(0x10000, kNoSymbol) {
  texts_ = match_texts(sources);
  holds_projected_tokens_ = std::any_of(sources.begin(), sources.end(), holds_projected_token);
  // Keys are views of texts_, which no longer grows.
  symbol_start_.reserve(texts_.size() + 1);
  symbol_start_.push_back(0);
  for (Position p = 0; p < texts_.size(); ++p) {
    const std::string_view text = texts_[p];
    auto [entry, added] = by_text_.try_emplace(text);
    if (added) distinct_texts_.push_back(text);
    entry->second.push_back(p);
    for (std::string_view token : split_tokens(text)) {
      auto [units, new_token] = by_token_.try_emplace(token);
      if (new_token) distinct_tokens_.push_back(token);
      // A token repeated in one text names its unit once.
      if (units->second.empty() || units->second.back() != p) units->second.push_back(p);
    }
    for (std::size_t at = 0; at < text.size();) {
      const text::DecodedCodePoint decoded = text::decode_utf8(text, at);
      symbols_.push_back(symbol_for(decoded.code_point));
      at += decoded.length;
    }
    symbol_start_.push_back(symbols_.size());
  }
}

Symbol MatchIndex::symbol_for(char32_t code_point) {
  Symbol* slot = nullptr;
  if (code_point < plane0_.size()) {
    slot = &plane0_[code_point];
  } else {
    slot = &astral_.try_emplace(code_point, kNoSymbol).first->second;
  }
  if (*slot == kNoSymbol) *slot = static_cast<Symbol>(alphabet_size_++);
  return *slot;
}

std::optional<Symbol> MatchIndex::known_symbol(char32_t code_point) const {
  if (code_point < plane0_.size()) {
    const Symbol s = plane0_[code_point];
    if (s == kNoSymbol) return std::nullopt;
    return s;
  }
  const auto found = astral_.find(code_point);
  if (found == astral_.end()) return std::nullopt;
  return found->second;
}

std::vector<Symbol> MatchIndex::symbols_of(std::string_view text) const {
  std::vector<Symbol> symbols;
  symbols.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedCodePoint decoded = text::decode_utf8(text, at);
    symbols.push_back(known_symbol(decoded.code_point).value_or(alphabet_size_));
    at += decoded.length;
  }
  return symbols;
}

std::span<const Position> MatchIndex::exact_positions(std::string_view text) const {
  const auto found = by_text_.find(text);
  if (found == by_text_.end()) return {};
  return found->second;
}

std::span<const Position> MatchIndex::token_positions(std::string_view token) const {
  const auto found = by_token_.find(token);
  if (found == by_token_.end()) return {};
  return found->second;
}

std::vector<Position> MatchIndex::candidates(std::string_view query,
                                             std::span<const Position> excluded, std::size_t most,
                                             std::optional<std::string_view> exclude_source) const {
  std::vector<std::uint8_t> left_out(texts_.size(), 0);
  for (Position p : excluded) left_out[p] = 1;
  if (exclude_source) {
    for (Position p : exact_positions(*exclude_source)) left_out[p] = 1;
  }
  std::vector<std::uint32_t> count(texts_.size(), 0);
  std::vector<Position> counted;  // in order of first count
  std::vector<std::string_view> seen_tokens;
  std::uint32_t highest = 0;
  for (std::string_view token : split_tokens(query)) {
    if (std::find(seen_tokens.begin(), seen_tokens.end(), token) != seen_tokens.end()) continue;
    seen_tokens.push_back(token);
    for (Position p : token_positions(token)) {
      if (left_out[p]) continue;
      if (count[p]++ == 0) counted.push_back(p);
      highest = std::max(highest, count[p]);
    }
  }
  std::vector<Position> result;
  if (counted.empty()) {
    for (Position p = 0; p < texts_.size() && result.size() < most; ++p) {
      if (!left_out[p]) result.push_back(p);
    }
    return result;
  }
  // A stable sort by count, highest first, as buckets: counts are at most the token count.
  std::vector<std::size_t> offset(highest + 2, 0);
  for (Position p : counted) ++offset[highest - count[p] + 1];
  for (std::size_t c = 1; c < offset.size(); ++c) offset[c] += offset[c - 1];
  result.resize(counted.size());
  for (Position p : counted) result[offset[highest - count[p]]++] = p;
  if (result.size() > most) result.resize(most);
  return result;
}

namespace {

// x ranks before y: a higher score, then an earlier rank. As the heap's order it puts the
// worst entry on top.
struct RanksBefore {
  bool operator()(const ScoredCandidate& x, const ScoredCandidate& y) const {
    if (x.score != y.score) return x.score > y.score;
    return x.rank < y.rank;
  }
};

class BestList {
 public:
  explicit BestList(std::size_t keep) : keep_(keep) {}

  // True when an entry of `bound` could enter (an equal score ranks later, so it cannot).
  bool could_enter(double bound) const {
    return keep_ && (heap_.size() < keep_ || bound > worst());
  }
  bool full() const { return heap_.size() >= keep_; }

  void offer(const ScoredCandidate& entry) {
    if (!keep_) return;
    if (heap_.size() < keep_) {
      heap_.push(entry);
    } else if (entry.score > worst()) {
      heap_.pop();
      heap_.push(entry);
    }
  }

  std::vector<ScoredCandidate> best_first() {
    std::vector<ScoredCandidate> out;
    out.reserve(heap_.size());
    while (!heap_.empty()) {
      out.push_back(heap_.top());
      heap_.pop();
    }
    std::reverse(out.begin(), out.end());
    return out;
  }

 private:
  double worst() const { return heap_.top().score; }
  std::size_t keep_;
  std::priority_queue<ScoredCandidate, std::vector<ScoredCandidate>, RanksBefore> heap_;
};

}  // namespace

Ranking rank_candidates(const MatchIndex& index, std::string_view query,
                        std::span<const Position> candidates,
                        std::span<const std::uint8_t> has_target, double threshold,
                        std::size_t keep_with_target, std::size_t keep_without_target) {
  const std::vector<Symbol> a = index.symbols_of(query);
  const std::size_t alphabet = index.alphabet_size() + 1;
  SequenceScorer scorer(alphabet);
  RatioBound bound;
  bound.set_query(a, alphabet);
  SubsequenceBound subsequence;
  subsequence.set_query(a, alphabet);
  BestList with_target(keep_with_target);
  BestList without_target(keep_without_target);
  Ranking ranking;
  for (std::uint32_t rank = 0; rank < candidates.size(); ++rank) {
    const bool target = has_target[rank] != 0;
    BestList& list = target ? with_target : without_target;
    const std::span<const Symbol> b = index.unit_symbols(candidates[rank]);
    // Each bound is tested against the threshold (a ratio below it never qualifies) and
    // against the list; a candidate the list turns away would have qualified, so a list of
    // translated units is then no longer complete.
    const auto turned_away = [&](double upper) {
      if (upper < threshold) return true;
      if (list.could_enter(upper)) return false;
      if (target) ranking.with_target_complete = false;
      return true;
    };
    if (turned_away(RatioBound::length_bound(a.size(), b.size()))) continue;
    if (turned_away(bound.symbol_bound(b))) continue;
    if (turned_away(subsequence.bound(b))) continue;
    const double score = scorer.ratio(a, b);
    if (turned_away(score)) continue;
    // A full list makes room by dropping its last entry, which qualified.
    if (target && list.full()) ranking.with_target_complete = false;
    list.offer({candidates[rank], score, rank});
  }
  ranking.with_target = with_target.best_first();
  ranking.without_target = without_target.best_first();
  return ranking;
}

}  // namespace pavix::matching
