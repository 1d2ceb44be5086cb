// Raising the interpreter's json.JSONDecodeError: a ValueError that carries the document
// and a position besides its message, so callers can show where a JSON text went wrong.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "pavix/common/errors.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/text.hpp"

namespace pavix::py {

// Throws json.JSONDecodeError(message, document, position) through the error route.
// `message` is UTF-8, `document` a str (kept whole, lone surrogates too).
[[noreturn]] inline void throw_json_decode_error(const std::string& message, PyObject* document,
                                                 Py_ssize_t position) {
  std::string text;
  if (PyUnicode_Check(document)) {
    nanobind::object encoded;
    text.assign(utf8_keeping_surrogates(document, encoded));
  }
  throw JsonDecodeError(message, std::move(text), static_cast<std::uint64_t>(position));
}

}  // namespace pavix::py
