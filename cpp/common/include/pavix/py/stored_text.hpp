// Texts the translation memory's server can store. A text is sent as UTF-8, which has no form
// for a lone surrogate, into the server's text type, which cannot hold U+0000; where the memory
// indexes a text, the index entry bounds its bytes as well. The checker's stored-text checks of
// a call's arguments and the memory's checks of what it reads lazily (a match input) or finds
// in a document (its locales) are this one rule.
#pragma once

#include <Python.h>

#include <optional>
#include <string_view>

namespace pavix::py {

// Whether the str `text` (not checked) can be stored, in at most `max_bytes` bytes of UTF-8
// when a bound is given; false with the error set naming the text `name` otherwise. The text
// itself is not repeated: it may be long, or a secret.
bool storable_text(PyObject* text, std::string_view name, std::optional<Py_ssize_t> max_bytes);

}  // namespace pavix::py
