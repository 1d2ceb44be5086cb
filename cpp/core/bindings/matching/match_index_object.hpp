// The match indexes of one document as an interpreter object (`pavixcore.matching.MatchIndex`):
// the engine's index over the units' sources, with the unit ids and the raw sources it was
// built from (the snapshot that tells whether it is still current).
#pragma once

#include <nanobind/nanobind.h>

#include <memory>
#include <optional>
#include <vector>

#include "matching/match_index.hpp"

namespace pavix::matching::binding {

class MatchIndexObject {
 public:
  // Walks `data` (unit id to Data, in document order) once and indexes every unit's source.
  // A key that is not a str or a value that is not a Data raises TypeError; an error of the
  // placeholder engine propagates as ValueError, and nothing is built.
  explicit MatchIndexObject(nanobind::handle data);

  // New lists of the ids and the raw sources of the build, in document order (the index
  // keeps its own, which no caller can change).
  nanobind::list ids() const { return nanobind::list(ids_); }
  nanobind::list snapshot() const { return nanobind::list(snapshot_); }
  std::size_t size() const { return engine_->size(); }
  bool holds_projected_tokens() const { return engine_->holds_projected_tokens(); }
  // The placeholder syntaxes the readers projected into the sources of `data` (the document
  // the index was built from), sorted: what a query must be projected with to meet them.
  nanobind::list projected_syntaxes(nanobind::handle data) const;

  // True when `data` holds, position by position, the ids of `ids` and units whose sources
  // equal those of `snapshot` (the lengths included). A unit read that adds or removes units
  // raises RuntimeError "dictionary changed size during iteration".
  static bool is_current(nanobind::handle data, nanobind::handle ids, nanobind::handle snapshot);

  nanobind::list exact_ids(nanobind::handle text) const;
  nanobind::set token_ids(nanobind::handle token) const;
  nanobind::list distinct_texts() const;
  nanobind::list distinct_tokens() const;
  // The stored match text of `unit_id`, or None when it has none.
  nanobind::object match_text(nanobind::handle unit_id) const;
  // The stored match text of `unit_id` when its source at the build equals `source` (then
  // it is the match text of that source); None otherwise.
  nanobind::object current_match_text(nanobind::handle unit_id, nanobind::handle source) const;

  nanobind::list candidate_ids(nanobind::handle query, nanobind::handle exclude, std::size_t most,
                               nanobind::handle exclude_source) const;

  // Candidates of `query` (units with another match text), scored and ranked; see
  // rank_candidates. Returns (with_target, with_target_complete, without_target), each list
  // of (unit id, score, rank) best first. `data` is read for each candidate's `target`.
  nanobind::tuple rank(nanobind::handle query, nanobind::handle data, std::size_t most,
                       double threshold, std::size_t keep_with_target,
                       std::size_t keep_without_target) const;

 private:
  std::optional<Position> position_of(nanobind::handle unit_id) const;

  nanobind::list ids_;
  nanobind::list snapshot_;
  nanobind::dict positions_;  // unit id to position
  std::unique_ptr<MatchIndex> engine_;
};

}  // namespace pavix::matching::binding
