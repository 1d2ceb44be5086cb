// The root check of the XML import functions: the name of a file's root element, read from its
// first bytes without a parse.
#include <nanobind/nanobind.h>

#include <string>

#include "import_assembly/limits.hpp"
#include "import_assembly/xml_root_peek.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"

namespace nb = nanobind;

namespace pavix::importers::bindings {
namespace {

// The lower-cased local name of the first element of `head` (bytes, in any encoding the XML
// reader reads), or "": bytes of the name that are not UTF-8 are dropped.
nb::object peek_xml_root(nb::handle head) {
  if (!PyBytes_Check(head.ptr())) pavix::py::throw_expected("bytes", head.ptr());
  const std::string_view bytes(PyBytes_AS_STRING(head.ptr()),
                               static_cast<size_t>(PyBytes_GET_SIZE(head.ptr())));
  const std::string name = pavix::import_assembly::peek_document_root(bytes);
  const nb::object text = pavix::py::checked(
      PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()), "ignore"));
  return pavix::py::checked(PyObject_CallMethod(text.ptr(), "lower", nullptr));
}

}  // namespace
}  // namespace pavix::importers::bindings

PAVIX_BINDINGS(importers_xml_root) {
  nb::module_ sub = pavix::bind::submodule(m, "importers", "Import pipeline: document assembly");
  sub.def("peek_xml_root", &pavix::importers::bindings::peek_xml_root, nb::arg("head").none());
  sub.attr("ROOT_PEEK_BYTES") = pavix::import_assembly::kRootPeekBytes;
}
