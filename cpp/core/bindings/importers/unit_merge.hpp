// The rules by which units that arrive twice while a document is collected become one: two
// units under one id, and copies of one XLIFF unit (one per target language) that carry the
// same identity. Shared by the collection of extracted units, the merge pass over a finished
// XLIFF unit map and the joining of sheet rows per locale.
#pragma once

#include <nanobind/nanobind.h>

namespace pavix::importers::bindings {

namespace nb = nanobind;

// Folds `incoming` into `existing` (both pavix.data.structure.Data): the targets and
// extensions of `incoming` are written over those of `existing`; its source, legacy target,
// tags and comments are taken only where `existing` has none (empty text, None, empty list).
// Plural, meta, status and the adjacent contexts of `existing` stay. TypeError for a
// `targets` or `extensions` that is not a dict; errors of attribute access propagate.
void merge_data(nb::handle existing, nb::handle incoming);

// Puts `data` under `unit_id` in the unit map `units`: a new id goes to the end; a known id
// whose unit is another object receives `data` through merge_data and keeps its place; the
// same object is left.
void insert_or_merge(nb::handle units, nb::handle unit_id, nb::handle data);

// The merge identity of a unit, (resource, unit key, source), or None. A unit has one when
// its extensions hold a non-empty "unit_id" and any "resource_index"; the key is the unit id,
// followed by ":" and the "segment_id" when that is non-empty. TypeError when an extension
// read is not a str.
nb::object merge_identity(nb::handle data);

// Whether two units of one identity may become one: neither has a legacy target, at least one
// has targets, and no locale is in both `targets` maps.
bool can_merge_targets(nb::handle existing, nb::handle incoming);

// Copies of one unit seen so far, by merge identity; finds the first earlier copy a new unit
// may merge into. The ids are those under which the copies were kept in `units`.
class IdentityIndex {
 public:
  IdentityIndex();

  // Merges `data` into the first unit of `units` kept under its identity that accepts it and
  // returns true; otherwise notes `unit_id` under the identity (when there is one) and returns
  // false, leaving the caller to keep the unit.
  bool merge_or_register(nb::handle units, nb::handle unit_id, nb::handle data);

 private:
  nb::object kept_;  // dict: identity -> list of unit ids
};

}  // namespace pavix::importers::bindings
