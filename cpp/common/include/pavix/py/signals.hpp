// Ctrl-C during a loop that stays in native code: the interpreter runs a signal's handler only
// between its own instructions, so a native loop over batches asks for it between two batches,
// whether or not a progress bar (whose update would run interpreter code) is shown.
#pragma once

#include <nanobind/nanobind.h>

#include "pavix/py/error_translation.hpp"

namespace pavix::py {

// Runs the handlers of the signals that arrived; the exception one raises (KeyboardInterrupt)
// is thrown. Call with the interpreter lock held; off the main thread it does nothing.
inline void handle_signals() {
  if (PyErr_CheckSignals() != 0) throw_pending();
}

}  // namespace pavix::py
