// The gettext plural groups of one XLIFF read: a table from plural root id to (msgid, root
// Plural, root extension map), kept as the reader's dict. A later form completes its root in
// place: the root unit, already handed out, sees its plural variant and its
// "po_msgid_plural" filled in.
#pragma once

#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <string_view>

#include "bindings/xliff/unit_records.hpp"
#include "xliff/unit_parse.hpp"

namespace pavix::xliff::binding {

// A unit read from its markup that is one plural form: its Plural; fills `extensions`
// without overwriting and updates `roots`. `root_base`, when given, is set to the form's root id
// when the form became a root itself.
nanobind::object markup_plural(nanobind::dict roots, const PluralForm& form,
                               nanobind::dict extensions, const UnitRecords& records,
                               nanobind::object* root_base = nullptr);

// A flat record: a form when its id ends in "[digits]", or when `group_id` says it sits in a
// gettext plural group (then the group's id, if not empty, is its root). None otherwise.
// `root_base` as for markup_plural.
nanobind::object record_plural(nanobind::dict roots, std::string_view unit_id,
                               nanobind::handle source, nanobind::dict extensions,
                               const std::optional<std::string>& group_id,
                               const UnitRecords& records, nanobind::object* root_base = nullptr);

// The Plural-Forms the plural forms of a file carry: that of the catalogue it was made from,
// whose header `extractor` (an XLIFF or TMX reader) holds as "po_metadata_json" in its
// extensions. A str, or None for a file that names no catalogue's rule.
nanobind::object catalogue_plural_rule(nanobind::handle extractor);

// Once a root form's unit has been replaced by `replacement` (a new Data, its placeholders
// projected) before the consumer saw it: the root entry under `base`, when it is still the
// one whose Plural is `plural`, now completes the replacement's Plural and extensions.
void replace_root(nanobind::dict roots, nanobind::handle base, nanobind::handle plural,
                  nanobind::handle replacement);

}  // namespace pavix::xliff::binding
