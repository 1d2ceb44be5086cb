// Text views of interpreter strings: the one way binding code reads a `str` as UTF-8.
#pragma once

#include <nanobind/nanobind.h>

#include <string>
#include <string_view>

#include "pavix/py/type_check.hpp"

namespace pavix::py {

// The UTF-8 form of `value`, which must be a `str` (a subclass is accepted). The view borrows
// the interpreter's cached UTF-8 buffer: it stays valid while `value` is alive and unchanged,
// so the caller keeps a strong reference to `value` for as long as it uses the view.
// Raises the package's TypeError "<expected> object expected; got <type>" for a non-str and
// the interpreter's UnicodeEncodeError for a lone surrogate.
inline std::string_view utf8_view(PyObject* value, const char* expected = "str") {
  if (!PyUnicode_Check(value)) {
    raise_expected(expected, value);
    throw nanobind::python_error();
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(value, &size);
  if (!data) throw nanobind::python_error();
  return {data, static_cast<size_t>(size)};
}

inline std::string_view utf8_view(nanobind::handle value, const char* expected = "str") {
  return utf8_view(value.ptr(), expected);
}

// An owned copy, for engine calls that outlive the interpreter object or run without the GIL
// while other threads may change it.
inline std::string utf8_copy(nanobind::handle value, const char* expected = "str") {
  return std::string(utf8_view(value, expected));
}

// A new `str` from UTF-8 the engines produced (always valid UTF-8).
inline nanobind::str to_str(std::string_view text) {
  return nanobind::str(text.data(), text.size());
}

}  // namespace pavix::py
