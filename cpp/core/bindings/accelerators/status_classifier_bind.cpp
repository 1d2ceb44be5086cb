// The status classifier for pavix._accelerators: one text in, one code out.
#include <nanobind/nanobind.h>

#include "accelerators/status_classifier.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;

namespace {

int classify(nb::handle value) {
  Py_ssize_t size = 0;
  const char* data =
      PyUnicode_Check(value.ptr()) ? PyUnicode_AsUTF8AndSize(value.ptr(), &size) : nullptr;
  if (!data) {
    if (!PyUnicode_Check(value.ptr())) {
      pavix::py::raise_expected("str", value.ptr());
      throw nb::python_error();
    }
    // A text with lone surrogates is no status word.
    PyErr_Clear();
    return 0;
  }
  return pavix::accelerators::status_code({data, static_cast<size_t>(size)});
}

}  // namespace

PAVIX_BINDINGS(accelerators) {
  nb::module_ sub = m.def_submodule("accelerators", "Native classifiers");
  sub.def("classify_status", &classify, nb::arg("value").none(),
          "The status code of one translation-state word (0 for any other text).");
}
