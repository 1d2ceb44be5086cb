/*
 * Moves the objects the collector tracks now into its oldest generation, by freezing and at once
 * unfreezing them, so that young collections no longer walk them.
 */
#include "pavix/py/gc_pause.hpp"
#include "pavix/py/error_translation.hpp"

#include <nanobind/nanobind.h>

#include "pavix/py/pyref.hpp"

namespace pavix::py {

namespace {

Ref collector_call(PyObject* collector, const char* name) {
  Ref result(PyObject_CallMethod(collector, name, nullptr));
  if (!result) pavix::py::throw_pending();
  return result;
}

}  // namespace

void settle_kept_objects() {
  Ref collector(PyImport_ImportModule("gc"));
  if (!collector) pavix::py::throw_pending();
  const Ref frozen = collector_call(collector.get(), "get_freeze_count");
  const long count = PyLong_AsLong(frozen.get());
  if (count == -1 && PyErr_Occurred()) pavix::py::throw_pending();
  // Something else has frozen objects, and unfreeze would release those too.
  if (count != 0) return;
  collector_call(collector.get(), "freeze");
  collector_call(collector.get(), "unfreeze");
}

}  // namespace pavix::py
