// Ctrl-C during a loop that stays in native code: the interpreter runs a signal's handler only
// between its own instructions, so a native loop over batches asks for it between two batches,
// whether or not a progress bar (whose update would run interpreter code) is shown. A loop
// that keeps the interpreter lock throughout also lets the threads waiting for it (an event
// loop delivering a cancellation, a watcher) have it between two batches.
#pragma once

#include <nanobind/nanobind.h>

#include <chrono>
#include <cstddef>

#include "pavix/py/error_translation.hpp"

namespace pavix::py {

// Runs the handlers of the signals that arrived; the exception one raises (KeyboardInterrupt)
// is thrown. Call with the interpreter lock held; off the main thread it does nothing.
inline void handle_signals() {
  if (PyErr_CheckSignals() != 0) throw_pending();
}

// Between two batches of a loop that keeps the interpreter lock: hands the lock to the
// threads waiting for it for a moment (the interpreter hands it over only between its own
// instructions, and such a loop runs none), then runs the handlers of arrived signals. Call
// with the lock held; throws what a handler raises.
inline void between_batches() {
  PyThreadState* state = PyEval_SaveThread();
  PyEval_RestoreThread(state);
  handle_signals();
}

// Counts the steps (units, rows, lines, elements, archive chunks) of such a loop and takes the
// turn of between_batches once a batch of work has passed: every kStepsPerLook steps it looks
// at the clock, and turns when kTurnInterval has passed since the last turn. Steps of any size
// thus make batches of about the same time, a few milliseconds: Ctrl-C and a waiting thread
// are answered within one, and the turns cost nothing measurable.
class BatchTurns {
 public:
  static constexpr std::size_t kStepsPerLook = 32;
  // The interpreter's own switch interval is 5 ms: a loop turns at least as often.
  static constexpr std::chrono::milliseconds kTurnInterval{2};

  // Counts a step; true when a turn is due (a loop without the lock takes the lock for it).
  bool due() {
    if (++steps_ % kStepsPerLook != 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_turn_ < kTurnInterval) return false;
    last_turn_ = now;
    return true;
  }

  // Counts a step of a loop that holds the lock, and takes the turn when it is due.
  void step() {
    if (due()) between_batches();
  }

 private:
  std::size_t steps_ = 0;
  std::chrono::steady_clock::time_point last_turn_ = std::chrono::steady_clock::now();
};

}  // namespace pavix::py
