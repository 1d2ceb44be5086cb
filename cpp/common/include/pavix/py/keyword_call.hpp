// Building records and other objects by vectorcall with interned keyword names.
#pragma once

#include <Python.h>

#include <initializer_list>

#include "pavix/py/pyref.hpp"

namespace pavix::py {

// An interned tuple of keyword names, made once (declare it as a static under the lock) and
// never released.
class KeywordNames {
 public:
  KeywordNames(std::initializer_list<const char*> names);
  PyObject* tuple() const { return tuple_; }
  Py_ssize_t size() const { return size_; }

 private:
  PyObject* tuple_ = nullptr;  // null when making it failed; calls then raise MemoryError
  Py_ssize_t size_ = 0;
};

// Calls `callable` with `values` (borrowed, one per name, in the names' order) by keyword.
// A new reference, or null with an exception set.
Ref call_by_keywords(PyObject* callable, const KeywordNames& names,
                     std::initializer_list<PyObject*> values);

// Calls `callable` with `args` (borrowed) by position.
Ref call_positional(PyObject* callable, std::initializer_list<PyObject*> args);

}  // namespace pavix::py
