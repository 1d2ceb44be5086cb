#include "office_worker/stderr_drainer.hpp"

#include <pthread.h>
#include <unistd.h>

#include <chrono>

namespace pavix::office_worker {

StderrDrainer::StderrDrainer(int fd, std::size_t tail_bytes)
    : fd_(fd), tail_(tail_bytes), owner_pid_(::getpid()) {
  thread_ = std::make_unique<std::thread>([this] { run(); });
  pthread_setname_np(thread_->native_handle(), "pavix-o-stderr");
}

StderrDrainer::~StderrDrainer() {
  if (::getpid() != owner_pid_) {
    // A forked copy: the thread does not exist here and its handle must not be joined.
    (void)thread_.release();
    return;
  }
  waker_.signal();
  if (thread_ && thread_->joinable()) thread_->join();
}

void StderrDrainer::run() {
  std::string chunk;
  try {
    for (;;) {
      chunk.clear();
      if (read_some(fd_, chunk, kDiagnosticReadBytes, waker_) == 0) break;
      tail_.append(chunk);
    }
  } catch (...) {
    // A read error or a stop ends the reading; what was gathered stays in the tail.
  }
  std::lock_guard guard(lock_);
  ended_ = true;
  ended_signal_.notify_all();
}

bool StderrDrainer::wait_ended(double seconds) {
  std::unique_lock guard(lock_);
  return ended_signal_.wait_for(guard, std::chrono::duration<double>(seconds),
                                [this] { return ended_; });
}

bool StderrDrainer::running() {
  std::lock_guard guard(lock_);
  return !ended_;
}

std::string StderrDrainer::bytes(bool wait_for_eof) {
  if (wait_for_eof) wait_ended(0.25);
  return tail_.bytes();
}

void StderrDrainer::finish() {
  if (!wait_ended(1.0)) waker_.signal();
  if (thread_ && thread_->joinable() && thread_->get_id() != std::this_thread::get_id())
    thread_->join();
}

}  // namespace pavix::office_worker
