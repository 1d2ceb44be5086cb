#include "bindings/importers/progress_report.hpp"

#include "pavix/py/checked.hpp"

namespace pavix::importers::bindings {

void ProgressReport::update(std::size_t units) {
  static PyObject* const update_name = PyUnicode_InternFromString("update");
  const nb::object count = pavix::py::checked(PyLong_FromSize_t(units));
  pavix::py::checked(PyObject_CallMethodOneArg(bar_.ptr(), update_name, count.ptr()));
}

}  // namespace pavix::importers::bindings
