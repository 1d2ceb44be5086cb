// The steps the streamed PO exports share: the parts of a request read from the call's
// arguments and document, the pair check of a unit stream, and the check a write-out runs
// between batches. Bindings only: they run with the interpreter lock held unless they say.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pavix/py/pyref.hpp"
#include "po_output/po_export.hpp"

namespace pavix::nativeformat {

// The target locale's (category name, gettext index) pairs as the request keeps them;
// ValueError naming an unknown category.
po_output::PluralCategoryIndexes read_category_indexes(
    const std::vector<std::pair<std::string, std::uint32_t>>& pairs);

// One (unit id, Data) pair of a unit stream, or a TypeError.
std::pair<PyObject*, PyObject*> stream_pair(PyObject* item);

// Takes the next item of a unit stream's `iterator` into `item` and its unit id and Data into
// `unit_id` and `data` (borrowed from it), then calls `check` (None, or a cancelled run's
// test); false at the stream's end. A native stream runs no interpreter code that would
// notice Ctrl-C: it is looked for before each unit is taken.
bool next_stream_pair(PyObject* iterator, nanobind::handle check, py::Ref& item, PyObject*& unit_id,
                      PyObject*& data);

// The batch check of a write-out, which runs without the interpreter lock: it takes the lock
// back to run the handlers of arrived signals (Ctrl-C) and `check` (a cancelled run; none for
// a call that cannot be cancelled).
std::function<void()> write_out_check(nanobind::handle check);

}  // namespace pavix::nativeformat
