// Pausing the interpreter's cycle collector while binding code builds a large batch of
// objects. Each allocation of a tracked object can start a collection that walks the batch
// built so far, which makes building n records cost more than n times one; the objects a
// batch is made of (records of texts, numbers and enumeration members) form no cycles, so
// nothing is lost by collecting only afterwards.
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include "pavix/py/checked.hpp"

namespace pavix::py {

// Pauses collection for its lifetime (with the GIL held), then restores what was set before:
// a caller that had switched the collector off keeps it off.
class GcPause {
 public:
  GcPause() : was_enabled_(PyGC_Disable()) {}
  ~GcPause() {
    if (was_enabled_ == 1) PyGC_Enable();
  }
  GcPause(const GcPause&) = delete;
  GcPause& operator=(const GcPause&) = delete;

  // Whether this pause switches the collector back on when it ends (it is the outermost).
  bool resumes_collection() const { return was_enabled_ == 1; }

 private:
  int was_enabled_;
};

// Moves every tracked object into the oldest generation without walking any of them (the
// collector's freeze and unfreeze, each a splice of lists). Called at the end of a pause that
// built a large result the caller keeps: left young, those objects would all be walked by
// the first collection after the pause. Does nothing while objects are frozen, so that a
// caller's own freeze is never undone.
inline void move_young_objects_to_oldest_generation() {
  const nanobind::object gc = checked(PyImport_ImportModule("gc"));
  const nanobind::object frozen =
      checked(PyObject_CallMethod(gc.ptr(), "get_freeze_count", nullptr));
  const Py_ssize_t count = PyLong_AsSsize_t(frozen.ptr());
  if (count == -1 && PyErr_Occurred()) throw nanobind::python_error();
  if (count != 0) return;
  checked(PyObject_CallMethod(gc.ptr(), "freeze", nullptr));
  checked(PyObject_CallMethod(gc.ptr(), "unfreeze", nullptr));
}

}  // namespace pavix::py
