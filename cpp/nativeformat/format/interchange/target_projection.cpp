/*
 * Reduces a unit with several target entries to a single target for one locale. Both entry points
 * let selected_entry choose, take that entry out of the list and hand it to take_entry, which
 * rewrites the unit and decides whether it is kept. They differ in what they work on: one uses up
 * the unit's entries, the other rewrites a copy and gives the entries back to the unit first.
 */
#include "interchange/target_projection.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "pavix/common/which_translation.hpp"
#include "unit/settled_translations.hpp"

namespace pavix::interchange {
namespace {

using namespace unit;

template <class T>
void take_if_present(std::optional<T>& into, std::optional<T>& from) {
  if (from) into = std::move(from);
}

// The source half stays, and a unit without tags gets none.
void empty_target_half(UnitRecord& unit) {
  if (!unit.tags) return;
  unit.tags->target_tag_map.clear();
  unit.tags->target_parts.clear();
}

}  // namespace

// Each key is searched anew among the pairs kept so far, so a key repeated in `from` ends with its
// last value. Merging b=3, c=4 into a=1, b=2 gives a=1, b=3, c=4.
void merge_string_pairs(StringPairs& into, StringPairs from) {
  for (auto& pair : from) {
    auto same = std::find_if(into.begin(), into.end(),
                             [&](const auto& kept) { return kept.first == pair.first; });
    if (same != into.end()) {
      same->second = std::move(pair.second);
    } else {
      into.push_back(std::move(pair));
    }
  }
}

namespace {

// The projection once the entry is chosen: `found` (moved from) is the locale's entry, null
// for none; `unit` holds no entries any more.
bool take_entry(UnitRecord& unit, TargetRecord* found, const ProjectionOptions& options) {
  if (!found) {
    if (unit.target && (!options.document_locale ||
                        translation::legacy_applies(*options.document_locale, options.locale))) {
      return true;
    }
    // A copy left with no target is new: the unit's status described the target it lost.
    unit.target.reset();
    unit.status = NativeStatus::New;
    empty_target_half(unit);
    return options.include_missing;
  }
  // Assigned without a test, unlike the status and plural below, so the unit's former target does
  // not survive even when the entry has no text.
  unit.target = std::move(found->text);
  if (found->status) unit.status = found->status;
  if (found->plural) unit.plural = std::move(found->plural);
  MetaRecord& meta = unit.meta;
  take_if_present(meta.usage_count, found->meta.usage_count);
  take_if_present(meta.last_used, found->meta.last_used);
  take_if_present(meta.first_used, found->meta.first_used);
  take_if_present(meta.created, found->meta.created);
  take_if_present(meta.updated, found->meta.updated);
  take_if_present(meta.max_length, found->meta.max_length);
  take_if_present(meta.min_length, found->meta.min_length);
  merge_string_pairs(meta.extensions, std::move(found->meta.extensions));
  if (!found->comments.empty()) unit.comments = std::move(found->comments);
  merge_string_pairs(unit.extensions, std::move(found->extensions));
  if (found->tags) {
    if (!unit.tags) unit.tags.emplace();
    unit.tags->target_tag_map = std::move(found->tags->tag_map);
    unit.tags->target_parts = std::move(found->tags->parts);
  } else {
    empty_target_half(unit);
  }
  return true;
}

}  // namespace

bool project_onto_locale(UnitRecord& unit, const ProjectionOptions& options,
                         std::string_view unit_id) {
  const TargetRecord* chosen =
      selected_entry(unit, options.locale, options.document_locale, unit_id);
  std::optional<TargetRecord> found;
  // `chosen` is a const pointer into `targets`; its offset gives the mutable entry, which has to
  // be moved out before `clear` destroys it.
  if (chosen) found = std::move(unit.targets[chosen - unit.targets.data()]);
  unit.targets.clear();
  return take_entry(unit, found ? &*found : nullptr, options);
}

bool project_copy_onto_locale(UnitRecord& unit, const ProjectionOptions& options,
                              std::string_view unit_id, UnitRecord& copy) {
  const TargetRecord* chosen =
      selected_entry(unit, options.locale, options.document_locale, unit_id);
  std::optional<TargetRecord> found;
  if (chosen) found = *chosen;
  // Everything but the entries, which are lent out meanwhile and always come back.
  std::vector<TargetRecord> targets = std::move(unit.targets);
  unit.targets.clear();
  try {
    copy = unit;
  } catch (...) {
    unit.targets = std::move(targets);
    throw;
  }
  unit.targets = std::move(targets);
  // The entries are back in `unit` by now, so a throw from here touches only `copy`.
  return take_entry(copy, found ? &*found : nullptr, options);
}

}  // namespace pavix::interchange
