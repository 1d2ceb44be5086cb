#include "error_conversion.hpp"

#include <nanobind/nanobind.h>

#include <variant>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"

namespace pavix::nativeformat {
namespace {

using failure::IoErrorKind;

PyObject* exception_class(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::not_found:
      return PyExc_FileNotFoundError;
    case IoErrorKind::permission_denied:
      return PyExc_PermissionError;
    case IoErrorKind::connection_refused:
      return PyExc_ConnectionRefusedError;
    case IoErrorKind::connection_reset:
      return PyExc_ConnectionResetError;
    case IoErrorKind::connection_aborted:
      return PyExc_ConnectionAbortedError;
    case IoErrorKind::broken_pipe:
      return PyExc_BrokenPipeError;
    case IoErrorKind::already_exists:
      return PyExc_FileExistsError;
    case IoErrorKind::would_block:
      return PyExc_BlockingIOError;
    case IoErrorKind::not_a_directory:
      return PyExc_NotADirectoryError;
    case IoErrorKind::is_a_directory:
      return PyExc_IsADirectoryError;
    case IoErrorKind::timed_out:
      return PyExc_TimeoutError;
    case IoErrorKind::interrupted:
      return PyExc_InterruptedError;
    case IoErrorKind::out_of_memory:
      return PyExc_MemoryError;
    case IoErrorKind::other:
      break;
  }
  return PyExc_OSError;
}

}  // namespace

void raise_io_error(const failure::IoError& error, const std::optional<std::string>& filename) {
  PyObject* cls = exception_class(error.kind);
  const std::string text = error.text();
  if (!error.error_number || cls == PyExc_MemoryError) {
    PyErr_SetString(cls, text.c_str());
    pavix::py::throw_pending();
  }
  py::Ref number(PyLong_FromLong(*error.error_number));
  py::Ref strerror(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  py::Ref name(filename ? PyUnicode_DecodeFSDefaultAndSize(
                              filename->data(), static_cast<Py_ssize_t>(filename->size()))
                        : Py_NewRef(Py_None));
  if (number && strerror && name) {
    py::Ref args(PyTuple_Pack(3, number.get(), strerror.get(), name.get()));
    if (args) PyErr_SetObject(cls, args.get());
  }
  pavix::py::throw_pending();
}

void raise_writer_error(const failure::WriterError& error,
                        const std::optional<std::string>& filename) {
  if (const auto* io = std::get_if<failure::IoError>(&error)) raise_io_error(*io, filename);
  // A call on a writer that is no longer open is a misuse, not bad data.
  PyObject* cls =
      std::holds_alternative<failure::InvalidState>(error) ? PyExc_RuntimeError : PyExc_ValueError;
  PyErr_SetString(cls, failure::format_writer_error(error).c_str());
  pavix::py::throw_pending();
}

}  // namespace pavix::nativeformat
