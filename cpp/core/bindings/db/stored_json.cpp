/*
 * Turns a Python object into a JsonValue tree by testing its type and recursing into lists, tuples
 * and dicts. Anything without a JSON counterpart is kept as its str() text under the kind "other".
 */
#include "bindings/db/stored_json.hpp"

#include <nanobind/nanobind.h>

#include <string>
#include <utility>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
using pavix::py::checked;

namespace pavix::db::binding {

JsonValue json_value(PyObject* value) {
  if (Py_EnterRecursiveCall(" while reading a stored JSON value")) pavix::py::throw_pending();
  // Declared only after the enter call succeeded, so each exit, thrown errors included, gives back
  // exactly one recursion level.
  struct Leave {
    ~Leave() { Py_LeaveRecursiveCall(); }
  } leave;
  // None returns this default-constructed value unchanged.
  JsonValue out;
  if (PyUnicode_Check(value)) {
    out.kind = JsonValue::Kind::text;
    out.text = pavix::py::utf8_copy(value);
  } else if (value == Py_None) {
  } else if (PyBool_Check(value)) {
    // Must be tested before int, because Python's bool is a subclass of int.
    out = JsonValue::of_bool(value == Py_True);
  } else if (PyLong_Check(value)) {
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
    // -1 is also a legitimate result, so only a pending exception marks failure.
    if (number == -1 && PyErr_Occurred()) pavix::py::throw_pending();
    if (!overflow) return JsonValue::of_integer(number);
    // Integers beyond long long keep their digits as text: 2**63 becomes "9223372036854775808".
    out.kind = JsonValue::Kind::other;
    out.text = pavix::py::utf8_copy(checked(PyObject_Str(value)));
  } else if (PyList_Check(value) || PyTuple_Check(value)) {
    out.kind = JsonValue::Kind::list;
    nb::object items = pavix::py::fast_sequence(value);
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i)
      out.items.push_back(json_value(PySequence_Fast_GET_ITEM(items.ptr(), i)));
  } else if (PyDict_Check(value)) {
    out.kind = JsonValue::Kind::object;
    for (nb::handle member : pavix::py::dict_items_snapshot(value)) {
      PyObject* key = PyTuple_GET_ITEM(member.ptr(), 0);
      // Keys 1 and "1" both become "1", and both members are appended.
      std::string name = PyUnicode_Check(key) ? pavix::py::utf8_copy(key)
                                              : pavix::py::utf8_copy(checked(PyObject_Str(key)));
      out.members.emplace_back(std::move(name), json_value(PyTuple_GET_ITEM(member.ptr(), 1)));
    }
  } else {
    out.kind = JsonValue::Kind::other;
    out.text = pavix::py::utf8_copy(checked(PyObject_Str(value)));
  }
  return out;
}

}  // namespace pavix::db::binding
