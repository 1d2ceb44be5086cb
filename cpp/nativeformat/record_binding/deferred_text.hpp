// A unit's text (Data.source, Data.target) as a value its field makes on its first read (see
// record_binding/deferred_bytes.hpp): the UTF-8 a reader's worker read, copied into a small
// object there without the interpreter lock, and decoded into the `str` the eager road gives
// only when a caller reads it. Native readers (the writers) view the UTF-8 where it lies.
#pragma once

#include <Python.h>

#include <string_view>

#include "record_binding/deferred_bytes.hpp"

namespace pavix::nativeformat {

// A new deferred text made on a reader's worker (see deferred_bytes_unlocked), decoded later
// as `decoding` says; null when it cannot be made there.
PyObject* deferred_text_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                 std::string_view text);

}  // namespace pavix::nativeformat
