// Interpreter integers as 64-bit values: limits that saturate, and counts that take a fast
// path when they fit.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <optional>

namespace pavix::py {

// The value of `value` (an int, or an object with __index__), or nothing when it lies
// outside 64 bits. Raises (as nanobind::python_error) what the interpreter raises for an
// object that is no integer.
inline std::optional<int64_t> int64_of(PyObject* value) {
  int overflow = 0;
  const long long result = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (overflow) return std::nullopt;
  if (result == -1 && PyErr_Occurred()) throw nanobind::python_error();
  return result;
}

// As int64_of, with values outside 64 bits saturated: for limits, which no input reaches.
inline int64_t saturated_int64(PyObject* value) {
  int overflow = 0;
  const long long result = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (overflow) return overflow > 0 ? INT64_MAX : INT64_MIN;
  if (result == -1 && PyErr_Occurred()) throw nanobind::python_error();
  return result;
}

// The absolute value of a 64-bit integer, without overflow for INT64_MIN.
inline uint64_t magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace pavix::py
