// The reader of one worker's error stream: a background thread moves everything the worker
// writes there into a bounded tail, so the worker never blocks on a full error pipe and a
// failure can quote what it said last.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "office_worker/byte_tail.hpp"
#include "office_worker/pipe_io.hpp"

namespace pavix::office_worker {

inline constexpr std::size_t kDiagnosticReadBytes = 8192;

class StderrDrainer {
 public:
  // Starts reading `fd` at once; `fd` stays owned by the caller, who must keep it open until
  // finish() has returned.
  StderrDrainer(int fd, std::size_t tail_bytes);
  ~StderrDrainer();
  StderrDrainer(const StderrDrainer&) = delete;
  StderrDrainer& operator=(const StderrDrainer&) = delete;

  // The kept bytes; with `wait_for_eof` the reader first gets up to 0.25 seconds to reach
  // the end of the stream.
  std::string bytes(bool wait_for_eof);
  // Gives the reader 1.0 second to reach the end by itself, then stops it; returns once the
  // thread has ended. Harmless when repeated.
  void finish();
  bool running();

 private:
  void run();
  bool wait_ended(double seconds);

  int fd_;
  ByteTail tail_;
  Waker waker_;
  std::mutex lock_;
  std::condition_variable ended_signal_;
  bool ended_ = false;
  pid_t owner_pid_;
  std::unique_ptr<std::thread> thread_;
};

}  // namespace pavix::office_worker
