// Where an error arose, told beside its message (BaseException.add_note), so that the message
// itself reads the same on every road.
#pragma once

#include <nanobind/nanobind.h>

#include <string>
#include <string_view>

#include "pavix/py/error_translation.hpp"
#include "pavix/text/display_quoted.hpp"

namespace pavix::py {

// The note that places an error at a unit: "<file>: in translation unit "<id>"", or without
// the file when `source` is empty (a page read from a stream).
inline std::string unit_location_note(std::string_view source, std::string_view unit_id) {
  std::string note(source);
  if (!note.empty()) note += ": ";
  return note + "in translation unit " + text::display_quoted(unit_id);
}

// Adds `note` to the interpreter exception `error`.
inline void add_exception_note(nanobind::handle error, std::string_view note) {
  nanobind::object text = nanobind::steal(
      PyUnicode_FromStringAndSize(note.data(), static_cast<Py_ssize_t>(note.size())));
  if (!text.is_valid()) throw_pending();
  nanobind::object added =
      nanobind::steal(PyObject_CallMethod(error.ptr(), "add_note", "O", text.ptr()));
  if (!added.is_valid()) throw_pending();
}

// For a catch block: raises the exception in flight (an interpreter or an engine exception)
// as its interpreter exception with `note` added.
[[noreturn]] inline void rethrow_with_note(std::string_view note) {
  try {
    throw;
  } catch (nanobind::python_error& error) {
    add_exception_note(error.value(), note);
    throw;
  } catch (...) {
    translate_current_exception();
  }
  nanobind::python_error raised;
  add_exception_note(raised.value(), note);
  throw raised;
}

}  // namespace pavix::py
