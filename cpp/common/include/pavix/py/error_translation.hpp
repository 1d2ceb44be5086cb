// The one translation function from the errors of pavix/common/errors.hpp (engine errors and
// the rows of pavix/common/error_table.hpp) to interpreter exceptions with their exact
// messages, and the ways binding code raises: throw an engine error or a table row
// (`throw_error`), set a row on the C API (`set_error`), or let an interpreter exception that
// is already set travel on (`throw_pending`).
#pragma once

#include <nanobind/nanobind.h>

#include <initializer_list>
#include <new>
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::py {

// Sets the interpreter exception for `error` (its class by the error's type; the message
// with a quoted part rendered by the interpreter's repr()). If building the message fails,
// that failure is the exception set.
void set_python_error(const Error& error);

// Throws the interpreter exception that is set (a C API call returned its failure) on to the
// caller through the C++ frames between.
[[noreturn]] inline void throw_pending() {
  throw nanobind::python_error();
}

// Raises the interpreter exception object `error` (built by calling its class with the
// arguments it takes beyond a message), as `raise error` does.
[[noreturn]] void throw_object(nanobind::handle error);

// A str as UTF-8 for a message argument (lone surrogates kept); empty for anything else.
// Never fails, so code on the C API can build a message while it returns a failure.
std::string message_text(PyObject* text) noexcept;

// For code on the C API that returns its failure: sets the interpreter exception of the
// table row `code`.
void set_error_with(ErrorCode code, std::initializer_list<ErrorArgument> arguments) noexcept;

template <class... Arguments>
void set_error(ErrorCode code, const Arguments&... arguments) {
  set_error_with(code, {ErrorArgument(arguments)...});
}

// What repr() shows for `value`, as UTF-8 for a message argument (a value that is no str, so
// its repr cannot be left to a "{!r}" slot).
std::string repr_text(PyObject* value);

// Sets the interpreter exception for the exception in flight; for code on the C API that
// catches engine errors itself: `catch (...) { translate_current_exception(); return nullptr; }`.
// An exception that is no engine error becomes RuntimeError (MemoryError for bad_alloc).
inline void translate_current_exception() {
  try {
    throw;
  } catch (const Error& error) {
    set_python_error(error);
  } catch (nanobind::python_error& error) {
    error.restore();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
}

// Installs the translation for nanobind functions; each extension calls it once at import.
inline void register_error_translation() {
  nanobind::register_exception_translator([](const std::exception_ptr& p, void*) {
    // The family; any other exception goes on to the translators registered later.
    try {
      std::rethrow_exception(p);
    } catch (const Error& error) {
      set_python_error(error);
    }
  });
}

}  // namespace pavix::py
