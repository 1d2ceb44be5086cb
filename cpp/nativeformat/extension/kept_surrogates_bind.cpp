// Internal entry point over the one encode of texts that keep their lone surrogates, for
// tests: the bytes the engines are handed for a str.
#include <nanobind/nanobind.h>

#include <string_view>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace {

nb::bytes utf8_keeping_surrogates(nb::str text) {
  nb::object encoded;
  const std::string_view utf8 = pavix::py::utf8_keeping_surrogates(text.ptr(), encoded);
  return nb::bytes(utf8.data(), utf8.size());
}

}  // namespace

PAVIX_BINDINGS(kept_surrogates) {
  m.def("_utf8_keeping_surrogates", &utf8_keeping_surrogates, nb::arg("text"));
}
