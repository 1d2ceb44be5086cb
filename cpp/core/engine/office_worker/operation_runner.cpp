/*
 * Runs submitted operations in order on one background thread and hands each outcome back through
 * a shared PendingResult. submit() queues a closure under the lock, run() takes it out and
 * executes it unlocked, and the value or exception wakes whoever waits for that result. Frames are
 * written and read by looping over partial pipe transfers. close() sets the stop flag before
 * signalling the waker, so that a blocked operation ends and the loop then fails everything still
 * queued.
 */
#include "office_worker/operation_runner.hpp"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <exception>

#include "office_worker/frame_header.hpp"
#include "office_worker/worker_errors.hpp"
#include "pavix/common/error_table.hpp"

namespace pavix::office_worker {

void PendingResult::set_value(std::string value) {
  std::lock_guard guard(lock_);
  value_ = std::move(value);
  // Set under the lock that wait_for() sleeps with, so the wake-up cannot slip between its test
  // and its sleep.
  done_ = true;
  arrived_.notify_all();
}

void PendingResult::set_error(std::exception_ptr error) {
  std::lock_guard guard(lock_);
  error_ = std::move(error);
  done_ = true;
  arrived_.notify_all();
}

namespace {

// A frame exchange hands work between two threads once per frame; a result that is only
// microseconds away is taken by a short spin instead of a sleep and a wake-up.
constexpr auto kSpin = std::chrono::microseconds(30);

template <class Ready>
bool spin_until(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  do {
    if (ready()) return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// The failure of a request the runner closed before or while running it.
std::exception_ptr runner_closed() {
  try {
    throw_error(ErrorCode::office_io_runner_closed);
  } catch (...) {
    return std::current_exception();
  }
}

}  // namespace

bool PendingResult::wait_for(double seconds) {
  // The spin reads the atomic flag without the lock; only a result that takes longer reaches the
  // condition variable. Even a wait of 0 seconds spins first.
  if (spin_until([this] { return done_.load(); })) return true;
  std::unique_lock guard(lock_);
  return arrived_.wait_for(guard, std::chrono::duration<double>(seconds),
                           [this] { return done_.load(); });
}

std::string PendingResult::take() {
  std::lock_guard guard(lock_);
  if (error_) std::rethrow_exception(error_);
  // The value is moved out, so it can be taken only once; a stored error would be rethrown again.
  return std::move(value_);
}

OperationRunner::OperationRunner(ChildProcess& process, StderrDrainer& drainer)
    : process_(process), drainer_(drainer), owner_pid_(::getpid()) {
  // Started in the constructor body, when all the members run() uses have been initialized.
  thread_ = std::make_unique<std::thread>([this] { run(); });
  pthread_setname_np(thread_->native_handle(), "pavix-office-io");
}

OperationRunner::~OperationRunner() {
  if (::getpid() != owner_pid_) {
    // A forked copy: the thread does not exist here and its handle must not be joined.
    (void)thread_.release();
    return;
  }
  close();
}

std::shared_ptr<PendingResult> OperationRunner::submit(std::function<std::string()> operation) {
  auto result = std::make_shared<PendingResult>();
  std::lock_guard guard(lock_);
  if (closed_) throw_error(ErrorCode::office_io_runner_closed);
  requests_.emplace_back(std::move(operation), result);
  // Lets the spin in run() notice new work without taking the lock.
  waiting_.fetch_add(1);
  queued_.notify_one();
  return result;
}

std::shared_ptr<PendingResult> OperationRunner::submit_write(std::string frame) {
  return submit([this, frame = std::move(frame)] {
    write_frame(frame);
    return std::string();
  });
}

std::shared_ptr<PendingResult> OperationRunner::submit_read(std::uint64_t max_frame_bytes) {
  return submit([this, max_frame_bytes] { return read_frame(max_frame_bytes); });
}

void OperationRunner::close() {
  {
    std::lock_guard guard(lock_);
    if (closed_) return;
    closed_ = true;
    stopping_ = true;
    queued_.notify_one();
  }
  // Notifying the condition variable reaches only an idle thread; one waiting on a pipe is woken
  // by this.
  waker_.signal();
  // A thread cannot join itself, so the join is skipped if close() is called from within an
  // operation.
  if (thread_ && thread_->joinable() && thread_->get_id() != std::this_thread::get_id())
    thread_->join();
}

void OperationRunner::run() {
  for (;;) {
    std::function<std::string()> operation;
    std::shared_ptr<PendingResult> result;
    // The outcome is ignored: the wait below tests the queue and the stop flag again under the
    // lock.
    spin_until([this] { return waiting_.load() > 0; });
    {
      std::unique_lock guard(lock_);
      queued_.wait(guard, [this] { return stopping_ || !requests_.empty(); });
      if (stopping_) {
        // Requests that never started still get a result, or their callers would go on waiting.
        for (auto& [ignored, pending] : requests_) pending->set_error(runner_closed());
        requests_.clear();
        return;
      }
      waiting_.fetch_sub(1);
      operation = std::move(requests_.front().first);
      result = std::move(requests_.front().second);
      requests_.pop_front();
    }
    try {
      result->set_value(operation());
    } catch (const Woken&) {
      // Woken is internal to the pipe functions; the caller sees the same error as for a request
      // that never ran.
      result->set_error(runner_closed());
    } catch (...) {
      result->set_error(std::current_exception());
    }
  }
}

void OperationRunner::write_frame(const std::string& frame) {
  const int fd = process_.stdin_fd();
  if (fd < 0) throw_error(ErrorCode::office_worker_stream_unavailable, "stdin");
  std::string_view rest = frame;
  while (!rest.empty()) {
    const std::size_t written = write_some(fd, rest, waker_);
    if (written == 0) throw_error(ErrorCode::office_worker_stdin_ended);
    // A pipe may take only part of a frame, so the loop goes on with the remainder.
    rest.remove_prefix(written);
  }
}

std::string OperationRunner::read_exact(std::size_t length) {
  const int fd = process_.stdout_fd();
  if (fd < 0) throw_error(ErrorCode::office_worker_stream_unavailable, "stdout");
  std::string gathered;
  gathered.reserve(length);
  while (gathered.size() < length) {
    if (read_some(fd, gathered, length - gathered.size(), waker_) == 0) {
      // The end of the stream is treated alike before the first byte and midway. The drainer gets
      // a short time to collect the worker's last words, since the error pipe may end slightly
      // later.
      throw WorkerEnded{drainer_.bytes(true)};
    }
  }
  return gathered;
}

std::string OperationRunner::read_frame(std::uint64_t max_frame_bytes) {
  if (process_.stdout_fd() < 0) throw_error(ErrorCode::office_worker_stream_unavailable, "stdout");
  std::string frame = read_exact(kHeaderBytes);
  // A declared length over the limit is refused before its payload is read.
  const FrameHeader header = check_header(frame, max_frame_bytes);
  // Appending may move the buffer and invalidate header.request_id, so only payload_length is used
  // here. A length of 0 reads nothing.
  frame += read_exact(header.payload_length);
  return frame;
}

}  // namespace pavix::office_worker
