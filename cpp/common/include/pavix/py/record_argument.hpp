// The check binding code makes before it reads a record's fields by position: the object is a
// record of exactly the class it reads. Anything else (a text, a number, a class, an
// enumeration member, an instance of a class a program put in the record class's place) has
// no such fields, and reading them would read memory it does not own.
#pragma once

#include <Python.h>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record.hpp"

namespace pavix::py {

// Throws TypeError "<expected> object expected; got <type>" unless `item` is a record of the
// class `cls`; `expected` names the argument and the class ("units: UnitFetchRow").
inline void expect_record(PyObject* item, PyObject* cls, const char* expected) {
  if (reinterpret_cast<PyObject*>(Py_TYPE(item)) != cls || !record::is_record(item))
    throw_expected(expected, item);
}

// The same with the class the module holds at the time of the call.
inline void expect_record(PyObject* item, const ModuleAttribute& cls, const char* expected) {
  const Ref current = cls.get();
  if (!current) throw_pending();
  expect_record(item, current.get(), expected);
}

}  // namespace pavix::py
