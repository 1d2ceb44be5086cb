// The borrow flag of the reader and writer objects: their methods release the interpreter
// lock, so a second thread could enter the same object meanwhile; such a call fails at once
// instead of waiting or racing.
#pragma once

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::nativeformat {

// Taken for the whole run of a method; "Already borrowed" when the object is in use.
class ExclusiveUse {
 public:
  explicit ExclusiveUse(bool& busy) : busy_(busy) {
    if (busy_) throw_error(ErrorCode::already_borrowed);
    busy_ = true;
  }
  ~ExclusiveUse() { busy_ = false; }
  ExclusiveUse(const ExclusiveUse&) = delete;
  ExclusiveUse& operator=(const ExclusiveUse&) = delete;

 private:
  bool& busy_;
};

// For attributes, which only read: "Already mutably borrowed" while a method runs.
inline void expect_not_in_use(bool busy) {
  if (busy) throw_error(ErrorCode::already_mutably_borrowed);
}

}  // namespace pavix::nativeformat
