// One job at a time run ahead on a worker thread that lives as long as the object: the caller
// hands the job its argument, goes on with its own work and takes the result later. A
// whole-file import hands it batch after batch, so a file costs one thread, not one per batch,
// and the records the worker makes stay with the same allocator caches. The thread starts with
// the first job, so an input of one batch starts none.
//
// Plain C++: the job must not touch interpreter objects. The destructor waits for a job under
// way; a caller holding the interpreter lock waits first without it (wait()).
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace pavix {

template <class Result, class Argument, class Job>
class AheadWorker {
 public:
  explicit AheadWorker(Job job) : job_(std::move(job)) {}
  AheadWorker(const AheadWorker&) = delete;
  AheadWorker& operator=(const AheadWorker&) = delete;
  ~AheadWorker() {
    wait();
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Runs the job on `argument` on the worker; the job handed before must have been taken.
  // Throws std::system_error when the thread cannot be started.
  void start(Argument argument) {
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    {
      std::lock_guard lock(mutex_);
      argument_.emplace(std::move(argument));
    }
    started_ = true;
    changed_.notify_all();
  }

  // Whether a job was handed and its result not taken yet.
  bool started() const { return started_; }

  // The result of the job handed last, waiting for it; what the job threw is thrown here.
  Result take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_; });
    done_ = false;
    started_ = false;
    if (std::exception_ptr failure = std::exchange(failure_, nullptr))
      std::rethrow_exception(failure);
    Result result = std::move(*result_);
    result_.reset();
    return result;
  }

  // Waits for the job under way, if any, to end; its result is dropped.
  void wait() {
    if (!started_) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_; });
    done_ = false;
    started_ = false;
    failure_ = nullptr;
    result_.reset();
  }

 private:
  void work() {
    for (;;) {
      std::optional<Argument> argument;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return argument_.has_value() || stopping_; });
        if (!argument_) return;
        argument.swap(argument_);
      }
      std::optional<Result> result;
      std::exception_ptr failure;
      try {
        result.emplace(job_(std::move(*argument)));
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
        failure_ = failure;
        done_ = true;
      }
      changed_.notify_all();
    }
  }

  Job job_;
  bool started_ = false;  // the caller's side only
  // Shared with the worker, under `mutex_`.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Argument> argument_;
  std::optional<Result> result_;
  std::exception_ptr failure_;
  bool done_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: started after everything it uses
};

}  // namespace pavix
