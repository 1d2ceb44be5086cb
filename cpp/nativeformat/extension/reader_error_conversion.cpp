#include "reader_error_conversion.hpp"

#include <nanobind/nanobind.h>

#include "error_conversion.hpp"
#include "pavix/py/error_translation.hpp"

namespace pavix::nativeformat {

void reader_error_to_pyerr(interchange::ReaderError error) {
  if (auto* open = std::get_if<interchange::OpenFailure>(&error)) {
    raise_io_error(open->error, open->path);
  }
  const auto& diagnostic = std::get<interchange::SyntaxDiagnostic>(error);
  const std::string text = interchange::diagnostic_text(diagnostic);
  PyObject* cls =
      diagnostic.kind == interchange::DiagnosticKind::io ? PyExc_OSError : PyExc_ValueError;
  PyErr_SetString(cls, text.c_str());
  pavix::py::throw_pending();
}

}  // namespace pavix::nativeformat
