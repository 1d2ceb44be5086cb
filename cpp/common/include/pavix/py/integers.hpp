// Interpreter integers as 64-bit values: limits that saturate, and counts that take a fast
// path when they fit.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <optional>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/error_translation.hpp"

namespace pavix::py {

// The value of `value` (an int, or an object with __index__), or nothing when it lies
// outside 64 bits. Raises (as nanobind::python_error) what the interpreter raises for an
// object that is no integer.
inline std::optional<int64_t> int64_of(PyObject* value) {
  int overflow = 0;
  const long long result = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (overflow) return std::nullopt;
  if (result == -1 && PyErr_Occurred()) throw_pending();
  return result;
}

// As int64_of, with values outside 64 bits saturated: for limits, which no input reaches.
inline int64_t saturated_int64(PyObject* value) {
  int overflow = 0;
  const long long result = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (overflow) return overflow > 0 ? INT64_MAX : INT64_MIN;
  if (result == -1 && PyErr_Occurred()) throw_pending();
  return result;
}

// An int argument (a bool is refused) as a 64-bit value, saturated outside 64 bits: for sizes
// and limits that the caller then checks against their range. Anything else raises the
// package's TypeError "<expected> object expected; got <type>".
inline int64_t int_argument(nanobind::handle value, const char* expected) {
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
    throw_expected(expected, value.ptr());
  return saturated_int64(value.ptr());
}

// As int_argument, for a size the interpreter's unsigned conversion would take: a negative
// value or one past 64 bits is refused like any other wrong type.
inline uint64_t unsigned_int_argument(nanobind::handle value, const char* expected) {
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
    throw_expected(expected, value.ptr());
  const unsigned long long result = PyLong_AsUnsignedLongLong(value.ptr());
  if (result == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    throw_expected(expected, value.ptr());
  }
  return result;
}

// The absolute value of a 64-bit integer, without overflow for INT64_MIN.
inline uint64_t magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace pavix::py
