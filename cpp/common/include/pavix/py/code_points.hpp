// Interpreter strings as arrays of code points, for engines that index text by character
// (positions in messages count characters, as the interpreter does) and keep lone
// surrogates as they are.
#pragma once

#include <Python.h>

#include <string>
#include <string_view>

#include "pavix/py/pyref.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::py {

// The code points of `text`, which must be a `str` (a subclass is accepted). Returns false
// with the package's TypeError "<expected> object expected; got <type>" set otherwise.
inline bool code_points(PyObject* text, std::u32string& out, const char* expected = "str") {
  if (!PyUnicode_Check(text)) {
    raise_expected(expected, text);
    return false;
  }
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  out.resize(static_cast<size_t>(length));
  if (length == 0) return true;
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  if (kind == PyUnicode_1BYTE_KIND) {
    const auto* bytes = static_cast<const Py_UCS1*>(data);
    for (Py_ssize_t i = 0; i < length; ++i) out[static_cast<size_t>(i)] = bytes[i];
    return true;
  }
  for (Py_ssize_t i = 0; i < length; ++i)
    out[static_cast<size_t>(i)] = PyUnicode_READ(kind, data, i);
  return true;
}

// A new `str` of the code points (null with an exception set on failure).
inline Ref str_of_code_points(std::u32string_view text) {
  return Ref(PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(),
                                       static_cast<Py_ssize_t>(text.size())));
}

}  // namespace pavix::py
