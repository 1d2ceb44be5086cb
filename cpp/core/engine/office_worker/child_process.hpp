// One worker child process started directly (no shell) with its standard input, output and
// error connected to new pipes, and nothing else inherited but the environment and the
// working directory.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pavix::office_worker {

class ChildProcess {
 public:
  // Starts `program` with `arguments` (after the program name). Throws OSError when it
  // cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Parent ends of the pipes (non-blocking, close-on-exec); -1 once closed.
  int stdin_fd() const { return stdin_fd_; }
  int stdout_fd() const { return stdout_fd_; }
  int stderr_fd() const { return stderr_fd_; }

  // The exit status once the child has exited (negative signal number for a death by
  // signal), without waiting.
  std::optional<int> poll();
  // Waits up to `seconds` for the exit; the status, or nothing when the time ran out.
  std::optional<int> wait(double seconds);
  void terminate();
  void kill();

  void close_stdin();
  void close_stdout();
  void close_stderr();

 private:
  void close_fd(int& fd);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  std::optional<int> status_;
  std::mutex lock_;
};

}  // namespace pavix::office_worker
