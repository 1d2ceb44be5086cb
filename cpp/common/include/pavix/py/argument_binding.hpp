#include "pavix/py/error_translation.hpp"
// Binding the arguments of a vectorcall to named parameters, with the package's own messages
// for a bad call:
//   "<name>() takes at most <n> positional arguments (<m> given)"
//   "<name>() got an unexpected keyword argument '<key>'"
//   "<name>() got multiple values for argument '<key>'"
//   "<name>() missing required argument '<key>'"
// The public functions and the native classes' methods bind through here, so a wrong call
// reads the same everywhere.
#pragma once

#include <Python.h>

namespace pavix::py {

// Puts the given arguments into `values` (`count` slots, all null on entry; borrowed
// references): the first `given` by position, the keywords by name. Parameters 0 to
// `positional` - 1 take positional arguments; `name_at(i)` is the name of parameter i (a
// str). Returns false with the TypeError set when the call does not fit. Missing arguments
// stay null: see raise_missing_argument.
template <class NameAt>
bool bind_call_arguments(PyObject* function_name, Py_ssize_t count, Py_ssize_t positional,
                         NameAt name_at, PyObject* const* args, Py_ssize_t given, PyObject* kwnames,
                         PyObject** values) {
  if (given > positional) {
    set_error(ErrorCode::call_too_many_positional, message_text(function_name), positional, given);
    return false;
  }
  for (Py_ssize_t i = 0; i < given; ++i) values[i] = args[i];
  const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, k);
    Py_ssize_t index = 0;
    for (; index < count; ++index) {
      PyObject* name = name_at(index);
      if (name == key) break;
      const int equal = PyUnicode_Compare(name, key);
      if (equal == -1 && PyErr_Occurred()) return false;
      if (equal == 0) break;
    }
    if (index == count) {
      set_error(ErrorCode::call_unexpected_keyword, message_text(function_name), message_text(key));
      return false;
    }
    if (values[index]) {
      set_error(ErrorCode::call_argument_given_twice, message_text(function_name),
                message_text(key));
      return false;
    }
    values[index] = args[given + k];
  }
  return true;
}

// Sets the TypeError of a call that leaves a required parameter without a value.
inline void raise_missing_argument(PyObject* function_name, PyObject* parameter_name) {
  set_error(ErrorCode::call_argument_missing, message_text(function_name),
            message_text(parameter_name));
}

}  // namespace pavix::py
