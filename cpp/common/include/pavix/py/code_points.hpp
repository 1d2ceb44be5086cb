// Interpreter strings as arrays of code points, for engines that index text by character
// (positions in messages count characters, as the interpreter does) and keep lone
// surrogates as they are.
#pragma once

#include <nanobind/nanobind.h>

#include <string>
#include <string_view>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::py {

// Appends the code points of `text`, which must be a `str` (not checked).
inline void append_code_points(PyObject* text, std::u32string& out) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(length));
  if (kind == PyUnicode_1BYTE_KIND) {
    const auto* bytes = static_cast<const Py_UCS1*>(data);
    for (Py_ssize_t i = 0; i < length; ++i) out[start + static_cast<size_t>(i)] = bytes[i];
    return;
  }
  for (Py_ssize_t i = 0; i < length; ++i)
    out[start + static_cast<size_t>(i)] = PyUnicode_READ(kind, data, i);
}

// The code points of `text`, which must be a `str` (a subclass is accepted); otherwise the
// package's TypeError "<expected> object expected; got <type>" is raised (as
// nanobind::python_error).
inline std::u32string code_points(PyObject* text, const char* expected = "str") {
  if (!PyUnicode_Check(text)) {
    raise_expected(expected, text);
    throw_pending();
  }
  std::u32string out;
  append_code_points(text, out);
  return out;
}

inline std::u32string code_points(nanobind::handle text, const char* expected = "str") {
  return code_points(text.ptr(), expected);
}

// A new `str` of the code points.
inline nanobind::object str_of_code_points(std::u32string_view text) {
  PyObject* result = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(),
                                               static_cast<Py_ssize_t>(text.size()));
  if (!result) throw_pending();
  return nanobind::steal(result);
}

}  // namespace pavix::py
