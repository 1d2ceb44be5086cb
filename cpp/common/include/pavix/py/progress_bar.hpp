// Advancing a console progress bar (any object with update(n), such as a tqdm bar) from
// native code. Readers call it once per batch, so a bar costs nothing per unit.
#pragma once

#include <nanobind/nanobind.h>

#include <cstddef>

#include "pavix/py/checked.hpp"

namespace pavix::py {

// Calls bar.update(count); nothing for a None bar or a count of zero.
inline void advance_progress_bar(nanobind::handle bar, std::size_t count) {
  if (bar.is_none() || count == 0) return;
  static PyObject* const update_name = PyUnicode_InternFromString("update");
  const nanobind::object advance = checked(PyLong_FromSize_t(count));
  checked(PyObject_CallMethodOneArg(bar.ptr(), update_name, advance.ptr()));
}

}  // namespace pavix::py
