// A unit projected onto one target locale, as the per-locale split of a multilingual
// document needs it: the target entry of that locale (exact byte comparison, no case folding)
// becomes the unit's single target; every other entry is dropped.
#pragma once

#include <optional>
#include <string_view>

#include "unit/unit_record.hpp"

namespace pavix::interchange {

struct ProjectionOptions {
  std::string_view locale;
  // The document's target locale; none: it has none, and a unit's own `target` speaks for
  // every locale.
  std::optional<std::string_view> document_locale{};
  bool include_missing = true;
};

// Rewrites `unit` and tells whether it is kept. With an entry for the locale: target := its
// text; status, plural and comments are taken when the entry has them; each meta field the
// entry has replaces the unit's; meta and unit extensions are merged (same key: value
// replaced in place; new keys appended in the entry's order); the target half of the tags is
// replaced by the entry's tags, or emptied when the entry has none (a unit without tags stays
// without). Without one: a unit with a target is kept as it is when the document's target
// locale is the locale or it has none; otherwise its target goes, the target half of its tags is
// emptied, and it is kept only with `include_missing`. `targets` is empty afterwards in every case.
// The entry is found by the writers' one rule (unit/settled_translations.hpp), which refuses a
// unit named `unit_id` whose entries leave its translation unsaid.
bool project_onto_locale(unit::UnitRecord& unit, const ProjectionOptions& options,
                         std::string_view unit_id);

// What project_onto_locale makes of a copy of `unit`, made in `copy` (assigned whole) without
// copying the entries the projection drops: a unit with an entry per locale is projected
// onto each of its locales in turn, each copy costing its own entry only. `unit` is left as
// it was, also when this throws.
bool project_copy_onto_locale(unit::UnitRecord& unit, const ProjectionOptions& options,
                              std::string_view unit_id, unit::UnitRecord& copy);

// The merge rule of the projection.
void merge_string_pairs(unit::StringPairs& into, unit::StringPairs from);

}  // namespace pavix::interchange
