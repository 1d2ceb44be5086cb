// pavixcore.tabular: the canonical form of language tags, shared by every reader that
// recognises locales.
#include <nanobind/nanobind.h>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/text.hpp"
#include "tabular/language_tags.hpp"

namespace nb = nanobind;

PAVIX_BINDINGS(tabular) {
  nb::module_ sub =
      pavix::bind::submodule(m, "tabular", "Language tags of tabular headers and names");
  sub.def(
      "normalize_language_header",
      [](nb::handle value) {
        // The reader is local to the call, so the text is normalized and turned into a Python
        // string before it goes out of scope.
        pavix::py::TextReader texts;
        return pavix::py::to_str(pavix::tabular::normalize_language_header(texts.text(value)));
      },
      nb::arg("value").none());
  sub.def(
      "locale_header",
      [](nb::handle value) {
        // Differs from the function above only in passing `LanguageCodes::kAny`, an argument that
        // one leaves out; a change to the shared normalizer reaches both.
        pavix::py::TextReader texts;
        return pavix::py::to_str(pavix::tabular::normalize_language_header(
            texts.text(value), pavix::tabular::LanguageCodes::kAny));
      },
      nb::arg("value").none());
}
