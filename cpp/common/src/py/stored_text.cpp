#include "pavix/py/stored_text.hpp"

#include <cstdio>
#include <string>

#include "pavix/py/error_translation.hpp"

namespace pavix::py {

bool storable_text(PyObject* text, std::string_view name, std::optional<Py_ssize_t> max_bytes) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  // U+0000 anywhere is named before a surrogate earlier in the text: the server refuses the
  // whole text for it, whatever else it holds.
  for (Py_ssize_t i = 0; i < length; ++i) {
    if (PyUnicode_READ(kind, data, i) == 0) {
      set_error(ErrorCode::text_holds_nul, name);
      return false;
    }
  }
  Py_ssize_t size = 0;
  for (Py_ssize_t i = 0; i < length; ++i) {
    const Py_UCS4 code = PyUnicode_READ(kind, data, i);
    if (code >= 0xD800 && code <= 0xDFFF) {
      char shown[8];
      std::snprintf(shown, sizeof shown, "%04X", static_cast<unsigned>(code));
      set_error(ErrorCode::text_holds_lone_surrogate, name, std::string_view(shown), i);
      return false;
    }
    size += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  if (max_bytes && size > *max_bytes) {
    set_error(ErrorCode::text_longer_than_stored, name, size, *max_bytes);
    return false;
  }
  return true;
}

}  // namespace pavix::py
