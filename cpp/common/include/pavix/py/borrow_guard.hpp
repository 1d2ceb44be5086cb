// One call at a time on an object whose methods release the interpreter lock: a method
// borrows the object exclusively, an attribute read borrows it shared. A call that conflicts
// with a running one fails at once with RuntimeError ("Already borrowed" for a method,
// "Already mutably borrowed" for an attribute) instead of waiting, and the object is left
// unchanged. Two attribute reads never conflict.
#pragma once

#include <atomic>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::py {

class BorrowFlag {
 public:
  // Held for the whole run of a method.
  class Exclusive {
   public:
    explicit Exclusive(BorrowFlag& flag) : flag_(flag) {
      int expected = 0;
      if (!flag_.state_.compare_exchange_strong(expected, -1)) {
        throw_error(ErrorCode::already_borrowed);
      }
    }
    ~Exclusive() { flag_.state_.store(0); }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

   private:
    BorrowFlag& flag_;
  };

  // Held while an attribute is read.
  class Shared {
   public:
    explicit Shared(BorrowFlag& flag) : flag_(flag) {
      int current = flag_.state_.load();
      do {
        if (current < 0) throw_error(ErrorCode::already_mutably_borrowed);
      } while (!flag_.state_.compare_exchange_weak(current, current + 1));
    }
    ~Shared() { flag_.state_.fetch_sub(1); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

   private:
    BorrowFlag& flag_;
  };

 private:
  std::atomic<int> state_{0};  // -1: borrowed exclusively; n > 0: n shared borrows
};

}  // namespace pavix::py
