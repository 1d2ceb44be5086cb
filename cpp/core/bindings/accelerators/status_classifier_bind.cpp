// The status classifier for pavix._accelerators: one text in, one code out.
#include <nanobind/nanobind.h>

#include "accelerators/status_classifier.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace {

int classify(nb::handle value) {
  // A text with lone surrogates is no status word.
  const auto text = pavix::py::utf8_view_unless_surrogates(value.ptr());
  return text ? pavix::accelerators::status_code(*text) : 0;
}

}  // namespace

PAVIX_BINDINGS(accelerators) {
  nb::module_ sub = pavix::bind::submodule(m, "accelerators", "Native classifiers");
  sub.def("classify_status", &classify, nb::arg("value").none(),
          "The status code of one translation-state word (0 for any other text).");
}
