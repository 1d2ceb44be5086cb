// The fields of a unit that matching reads from the document: `source` (a str), the legacy
// single `target`, the unit's `tags` and its `extensions`. Units of the package's Data class are
// read from their storage; any other value is refused with the package's TypeError.
#pragma once

#include <nanobind/nanobind.h>

#include <optional>
#include <string>

namespace pavix::matching::binding {

// The unit's source as a new reference; TypeError for a value that is not a Data, or whose
// source is not a str.
nanobind::object unit_source(PyObject* unit);

// True when the unit's legacy single `target` is not None.
bool unit_has_target(PyObject* unit);

// The unit's legacy single `target` and its `tags`, as new references (either may be None).
nanobind::object unit_target(PyObject* unit);
nanobind::object unit_tags(PyObject* unit);

// The gettext flags of a unit that is a catalogue's message (its extensions name its msgid):
// its "flags" extension, empty when it has none; none for a unit of another kind.
std::optional<std::string> unit_entry_flags(PyObject* unit);

}  // namespace pavix::matching::binding
