// Internal helpers that show and measure how native code builds data-model records.
#include <nanobind/nanobind.h>

#include "data_model.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/pyref.hpp"

namespace nb = nanobind;

namespace {

// Builds `count` units Data(source=<source>) through the public class, as readers do.
nb::list make_units(Py_ssize_t count, nb::str source) {
  const auto* model = pavix::nativeformat::data_model();
  if (!model) throw nb::python_error();
  pavix::py::Ref kwnames(PyTuple_Pack(1, model->kw_source));
  pavix::py::Ref out(PyList_New(count));
  if (!kwnames || !out) throw nb::python_error();
  PyObject* args[2] = {nullptr, source.ptr()};
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* unit = PyObject_Vectorcall(model->data, args + 1, 0 | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                         kwnames.get());
    if (!unit) throw nb::python_error();
    PyList_SET_ITEM(out.get(), i, unit);
  }
  return nb::steal<nb::list>(out.release());
}

}  // namespace

PAVIX_BINDINGS(records) {
  m.def("_make_units", &make_units, nb::arg("count"), nb::arg("source"));
}
