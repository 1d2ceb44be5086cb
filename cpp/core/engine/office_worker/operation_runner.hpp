// The input/output thread of one worker: it alone writes the worker's input pipe and reads
// its output pipe, one submitted operation at a time, while the caller waits for the result
// in short slices (testing cancellation and deadlines between them).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "office_worker/child_process.hpp"
#include "office_worker/pipe_io.hpp"
#include "office_worker/stderr_drainer.hpp"

namespace pavix::office_worker {

// The one result of one operation.
class PendingResult {
 public:
  void set_value(std::string value);
  void set_error(std::exception_ptr error);
  // Whether the result arrived within `seconds`.
  bool wait_for(double seconds);
  // The value, or the operation's error rethrown. Call after wait_for returned true.
  std::string take();

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::atomic<bool> done_{false};
  std::string value_;
  std::exception_ptr error_;
};

class OperationRunner {
 public:
  // The process and the drainer must outlive the runner.
  OperationRunner(ChildProcess& process, StderrDrainer& drainer);
  ~OperationRunner();
  OperationRunner(const OperationRunner&) = delete;
  OperationRunner& operator=(const OperationRunner&) = delete;

  // Queue a whole encoded frame for writing; the result's value is empty.
  std::shared_ptr<PendingResult> submit_write(std::string frame);
  // Queue the reading of one frame; the result's value is the header and payload, the
  // header checked against `max_frame_bytes` before the payload is read.
  std::shared_ptr<PendingResult> submit_read(std::uint64_t max_frame_bytes);

  bool closed() const { return closed_; }
  // Stops the thread (waking an operation blocked on a pipe) and joins it.
  void close();

 private:
  std::shared_ptr<PendingResult> submit(std::function<std::string()> operation);
  void run();
  std::string read_exact(std::size_t length);
  std::string read_frame(std::uint64_t max_frame_bytes);
  void write_frame(const std::string& frame);

  ChildProcess& process_;
  StderrDrainer& drainer_;
  Waker waker_;
  std::mutex lock_;
  std::condition_variable queued_;
  std::deque<std::pair<std::function<std::string()>, std::shared_ptr<PendingResult>>> requests_;
  bool stopping_ = false;
  std::atomic<std::size_t> waiting_{0};  // requests queued, read without the lock
  bool closed_ = false;
  pid_t owner_pid_;
  std::unique_ptr<std::thread> thread_;
};

}  // namespace pavix::office_worker
