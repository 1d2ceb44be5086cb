// A stored JSON value as the client library decoded it (str, None, bool, int, list, tuple,
// dict; anything else by its text form), in the row codec's native form. Dict keys that are
// not texts are read by their text form. Deeply nested values end in the interpreter's
// RecursionError.
#pragma once

#include <Python.h>

#include "db/row_codec.hpp"

namespace pavix::db::binding {

JsonValue json_value(PyObject* value);

}  // namespace pavix::db::binding
