/*
 * Rethrows a stored engine exception for Python; the overload with a location adds a note to a
 * ValueError and hands everything else to the plain one.
 */
#include "interchange_error.hpp"

#include <nanobind/nanobind.h>

#include "pavix/common/errors.hpp"
#include "pavix/py/exception_note.hpp"

namespace pavix::nativeformat {

namespace nb = nanobind;

// Anything but an OSError leaves the try uncaught, unchanged.
void raise_interchange_error(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const OSError& e) {
    // A file the reader could not open is named, with its errno's subclass of OSError.
    if (!e.filename.empty()) throw;
    throw OSError(OSError::Form::plain, 0, e.what());
  }
}

void raise_interchange_error(std::exception_ptr error, const std::string& path,
                             const std::string& where) {
  bool value_error = false;
  try {
    std::rethrow_exception(error);
  } catch (const ValueError&) {
    value_error = true;
  } catch (...) {
  }
  // With `where` empty, even a ValueError goes out without a note.
  if (!value_error || where.empty()) {
    raise_interchange_error(error);
    std::rethrow_exception(error);
  }
  try {
    // Only the note is passed below, so the exception must be the one being handled here.
    std::rethrow_exception(error);
  } catch (...) {
    py::rethrow_with_note(path + ": " + where);
  }
}

}  // namespace pavix::nativeformat
