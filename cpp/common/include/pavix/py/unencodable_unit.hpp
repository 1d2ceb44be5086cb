// A unit whose text UTF-8 cannot encode (a `str` may hold a lone surrogate, as a JSON file's
// "\ud800" reads) meets a writer as the interpreter's bare UnicodeEncodeError, which names
// neither the unit nor the output. A writer reads each unit inside `naming_unencodable_unit`,
// which refuses such a unit by its id; the writer's body (pavix._output.output_failures) then
// names the output, which keeps what it held.
#pragma once

#include <nanobind/nanobind.h>

#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/py/error_translation.hpp"

namespace pavix::py {

// `read()`'s result; a UnicodeEncodeError it raises becomes the refusal of the unit
// `unit_id` (any object, shown as repr() shows it).
template <class Read>
decltype(auto) naming_unencodable_unit(PyObject* unit_id, Read&& read) {
  try {
    return std::forward<Read>(read)();
  } catch (nanobind::python_error& error) {
    if (!error.matches(PyExc_UnicodeEncodeError)) throw;
    throw_error(ErrorCode::unit_text_not_utf8, repr_text(unit_id));
  }
}

}  // namespace pavix::py
