/*
 * Turns a reader error into a Python exception: a failure to open goes to raise_io_error with its
 * path, while a diagnostic is thrown as text, the type chosen by its kind.
 */
#include "reader_error_conversion.hpp"

#include "error_conversion.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::nativeformat {

void reader_error_to_pyerr(interchange::ReaderError error) {
  if (auto* open = std::get_if<interchange::OpenFailure>(&error)) {
    raise_io_error(open->error, open->path);
  }
  const auto& diagnostic = std::get<interchange::SyntaxDiagnostic>(error);
  const std::string text = interchange::diagnostic_text(diagnostic);
  if (diagnostic.kind == interchange::DiagnosticKind::io) {
    throw OSError(OSError::Form::plain, 0, text);
  }
  throw ValueError(text);
}

}  // namespace pavix::nativeformat
