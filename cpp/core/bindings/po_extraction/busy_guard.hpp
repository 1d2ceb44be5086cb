#include "pavix/py/error_translation.hpp"
// Refuses a second thread while one is inside a stream that reads with the interpreter lock
// released: the streams are advanced by one thread at a time, and a second one would race.
#pragma once

#include <nanobind/nanobind.h>

namespace pavix::po_extraction::binding {

class BusyGuard {
 public:
  BusyGuard(bool& busy, const char* what) : busy_(busy) {
    if (busy_) {
      PyErr_Format(PyExc_RuntimeError, "%s is already being read by another thread", what);
      pavix::py::throw_pending();
    }
    busy_ = true;
  }
  ~BusyGuard() { busy_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& busy_;
};

}  // namespace pavix::po_extraction::binding
