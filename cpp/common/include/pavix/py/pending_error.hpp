// An interpreter exception taken out of the error indicator and held while cleanup code
// runs (closing a source after a failed read), then set again; and the rule of a `finally`
// clause for a cleanup that fails too.
#pragma once

#include <nanobind/nanobind.h>

#include <utility>

#include "pavix/py/error_translation.hpp"

namespace pavix::py {

// The interpreter's exception as a normalized (type, value, traceback), taken out of the
// error indicator; restored or released by its owner.
struct PendingError {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;

  PendingError() = default;
  PendingError(PendingError&& other) noexcept
      : type(std::exchange(other.type, nullptr)),
        value(std::exchange(other.value, nullptr)),
        traceback(std::exchange(other.traceback, nullptr)) {}
  PendingError& operator=(PendingError&&) = delete;

  // Takes the current exception (none set gives an empty object).
  static PendingError fetch() {
    PendingError error;
    PyErr_Fetch(&error.type, &error.value, &error.traceback);
    PyErr_NormalizeException(&error.type, &error.value, &error.traceback);
    if (error.traceback) PyException_SetTraceback(error.value, error.traceback);
    return error;
  }
  // Sets it as the current exception again; the object no longer owns it.
  void restore() {
    PyErr_Restore(std::exchange(type, nullptr), std::exchange(value, nullptr),
                  std::exchange(traceback, nullptr));
  }
  ~PendingError() {
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
  }
};

// Hands the exception `error` holds to `amend`, a callable that changes it in place (names
// the file it arose in); None does nothing. When `amend` fails, its error is held in place of
// the first, with the first as its context.
inline void amend_pending(PendingError& error, nanobind::handle amend) {
  if (!amend.is_valid() || amend.is_none()) return;
  PyObject* done = PyObject_CallOneArg(amend.ptr(), error.value);
  if (done != nullptr) {
    Py_DECREF(done);
    return;
  }
  PendingError failed = PendingError::fetch();
  PyException_SetContext(failed.value, std::exchange(error.value, nullptr));  // steals it
  std::swap(error.type, failed.type);
  std::swap(error.value, failed.value);
  std::swap(error.traceback, failed.traceback);
}

// Called while an exception is in flight (inside a catch block): runs `cleanup`, then raises
// the exception in flight again, handed to `amend` first (`amend_pending`). When the cleanup
// fails too, its error goes on with the first one as its context, as a `finally` clause would
// have it.
template <class Cleanup>
[[noreturn]] void raise_after_cleanup(Cleanup&& cleanup, nanobind::handle amend = {}) {
  translate_current_exception();
  PendingError first = PendingError::fetch();
  amend_pending(first, amend);
  try {
    cleanup();
  } catch (...) {
    translate_current_exception();
    PendingError second = PendingError::fetch();
    if (second.value != first.value) {
      PyException_SetContext(second.value, first.value);  // steals the reference
      first.value = nullptr;
    }
    second.restore();
    throw_pending();
  }
  first.restore();
  throw_pending();
}

// Runs `cleanup` where nobody can receive its error (an object dropped in the middle of a
// pass): a failure is reported as unraisable, and an exception already set stays set.
template <class Cleanup>
void cleanup_unraisable(Cleanup&& cleanup) noexcept {
  PendingError outer = PendingError::fetch();
  try {
    cleanup();
  } catch (nanobind::python_error& error) {
    error.restore();
    PyErr_WriteUnraisable(Py_None);
  } catch (...) {
    translate_current_exception();
    PyErr_WriteUnraisable(Py_None);
  }
  outer.restore();
}

// Marks an iterator as executing for one step and refuses a step from inside a step (another
// thread, or the source calling back), as a generator refuses it: "<iterator> already
// executing", `iterator` naming it as "generator" does.
class ExecutingStep {
 public:
  ExecutingStep(bool& executing, const char* iterator) : executing_(executing) {
    if (executing) throw_error(ErrorCode::already_executing, iterator);
    executing = true;
  }
  ExecutingStep(const ExecutingStep&) = delete;
  ExecutingStep& operator=(const ExecutingStep&) = delete;
  ~ExecutingStep() { executing_ = false; }

 private:
  bool& executing_;
};

}  // namespace pavix::py
