// Refuses a second thread while one is inside a stream that reads with the interpreter lock
// released: the streams are advanced by one thread at a time, and a second one would race.
#pragma once

#include <nanobind/nanobind.h>

#include "pavix/common/error_table.hpp"

namespace pavix::po_extraction::binding {

class BusyGuard {
 public:
  BusyGuard(bool& busy, const char* what) : busy_(busy) {
    if (busy_) throw_error(ErrorCode::read_by_another_thread, what);
    busy_ = true;
  }
  ~BusyGuard() { busy_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& busy_;
};

}  // namespace pavix::po_extraction::binding
