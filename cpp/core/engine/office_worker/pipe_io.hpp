// Reading and writing a non-blocking pipe end from a background thread that another thread
// can stop at any moment: every wait polls the pipe together with a wake-up descriptor, so a
// pipe held open by some other process (a grandchild of the worker) never blocks a thread
// that is being shut down.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace pavix::office_worker {

// An eventfd that, once signalled, stays readable.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  void signal();
  bool signalled() const { return signalled_.load(); }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::atomic<bool> signalled_{false};
};

// Thrown when a wait ends because the waker was signalled.
struct Woken {};

// One read of at most `limit` bytes into `out` (appended); returns the count, 0 at the end
// of the stream. Throws Woken, or OSError for an error of the pipe.
std::size_t read_some(int fd, std::string& out, std::size_t limit, const Waker& waker);

// One write of a prefix of `data`; returns the count written (0 when the pipe accepted
// nothing). Throws Woken, or OSError (EPIPE when the reader has gone).
std::size_t write_some(int fd, std::string_view data, const Waker& waker);

// Switches a descriptor to non-blocking mode.
void set_nonblocking(int fd);

}  // namespace pavix::office_worker
