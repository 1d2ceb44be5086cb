#include "bindings/po_extraction/opened_catalogue.hpp"

#include <cerrno>

#include "pavix/common/errors.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"

namespace nb = nanobind;

namespace pavix::po_extraction::binding {
namespace {

const py::ModuleAttribute kPath{"pathlib", "Path"};

}  // namespace

OpenedCatalogue open_catalogue(nb::handle path) {
  nb::object converted = py::current_value(kPath)(path);
  nb::object as_text = py::checked(PyObject_Str(converted.ptr()));
  nb::object encoded = py::checked(PyUnicode_EncodeFSDefault(as_text.ptr()));
  std::string file_name(PyBytes_AS_STRING(encoded.ptr()),
                        static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.ptr())));
  // Messages are text: characters the file system could not decode show as escapes.
  nb::object shown =
      py::checked(PyUnicode_AsEncodedString(as_text.ptr(), "utf-8", "backslashreplace"));
  OpenedCatalogue opened;
  opened.file_name = file_name;
  opened.display_path.assign(PyBytes_AS_STRING(shown.ptr()),
                             static_cast<std::size_t>(PyBytes_GET_SIZE(shown.ptr())));
  try {
    opened.source = io::open_file_source(file_name);
  } catch (const OSError& error) {
    // Named by the path as the caller gave it, with the system's text for the errno.
    throw OSError(error.errno_value, std::strerror(error.errno_value), file_name);
  }
  return opened;
}

}  // namespace pavix::po_extraction::binding
