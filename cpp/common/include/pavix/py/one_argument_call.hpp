// A short way into a nanobind function for its most common call: one positional argument and
// no keyword. nanobind matches every call against the whole signature (positional and keyword
// arguments, defaults, None checks) before the body runs; for a function that takes a string
// and a bundle of keyword options and is called once per catalogue string, that matching
// costs as much as the work.
//
// install_one_argument_call puts a function in front of nanobind's entry of one function
// object: a call with exactly one positional argument and no keyword goes to it, every other
// call goes to nanobind as before. The function object stays nanobind's, so its signature,
// documentation, defaults, keyword handling and the messages of wrong calls are unchanged.
#pragma once

#include <nanobind/nanobind.h>

#include "pavix/common/error_table.hpp"

namespace pavix::py {

// What a one-argument body returns to hand the call, unchanged, to nanobind's own entry (with
// no exception set): for calls it does not treat, and for an engine error, which nanobind
// renders when the call runs again that way. A body that declines must not have run any
// interpreter code a second run could repeat.
inline PyObject* const kDeclined = reinterpret_cast<PyObject*>(1);

// A body: the result as a new reference, null with an exception set, or kDeclined.
using OneArgumentBody = PyObject* (*)(PyObject* argument);

namespace detail {

template <OneArgumentBody Body>
struct OneArgumentCall {
  static inline vectorcallfunc general = nullptr;

  static PyObject* call(PyObject* self, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    // Any flag nanobind adds to the count for its own calls makes the count differ from 1.
    if (kwnames == nullptr && PyVectorcall_NARGS(nargsf) == 1) {
      PyObject* result = Body(args[0]);
      if (result != kDeclined) return result;
    }
    return general(self, args, nargsf, kwnames);
  }
};

}  // namespace detail

// Routes the one-argument calls of `function` (a function nanobind made; one per Body) to
// Body. Call once, when the function is defined.
template <OneArgumentBody Body>
void install_one_argument_call(nanobind::handle function) {
  PyTypeObject* type = Py_TYPE(function.ptr());
  if (!PyType_HasFeature(type, Py_TPFLAGS_HAVE_VECTORCALL) || type->tp_vectorcall_offset <= 0 ||
      detail::OneArgumentCall<Body>::general != nullptr) {
    throw_error(ErrorCode::one_argument_call_not_fresh);
  }
  auto* entry = reinterpret_cast<vectorcallfunc*>(reinterpret_cast<char*>(function.ptr()) +
                                                  type->tp_vectorcall_offset);
  detail::OneArgumentCall<Body>::general = *entry;
  *entry = &detail::OneArgumentCall<Body>::call;
}

}  // namespace pavix::py
