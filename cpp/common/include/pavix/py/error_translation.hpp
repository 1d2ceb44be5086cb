// The one translation layer from the engines' C++ errors (pavix/common/errors.hpp) to
// interpreter exceptions with their exact messages.
#pragma once

#include <nanobind/nanobind.h>

#include <new>

#include "pavix/common/errors.hpp"

namespace pavix::py {

// Sets the interpreter exception for `error` (its class by the error's type; the message
// with a quoted part rendered by the interpreter's repr()). If building the message fails,
// that failure is the exception set.
void set_python_error(const Error& error);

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
    // The types listed; any other exception goes on to the translators registered later.
    try {
      std::rethrow_exception(p);
    } catch (const NamedError& error) {
      set_python_error(error);
    } catch (const ValueError& error) {
      set_python_error(error);
    } catch (const TypeError& error) {
      set_python_error(error);
    } catch (const OverflowError& error) {
      set_python_error(error);
    } catch (const OSError& error) {
      set_python_error(error);
    } catch (const RuntimeError& error) {
      set_python_error(error);
    }
  });
}

}  // namespace pavix::py
