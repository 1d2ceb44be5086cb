/*
 * Spawns a program on three new pipes and keeps the parent ends, switched to non-blocking mode.
 * The constructor does all the setup; afterwards poll() is the one place that reaps the child, and
 * wait(), terminate() and kill() go through it. The recorded status and the closing of single pipe
 * ends share one mutex.
 */
#include "office_worker/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "office_worker/pipe_io.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

extern char** environ;

namespace pavix::office_worker {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw OSError(errno, std::strerror(errno));
    read = fds[0];
    write = fds[1];
  }
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  ~Pipe() {
    close_read();
    close_write();
  }
};

// An exit with code 3 gives 3, a death by SIGKILL gives -9, so the sign tells the two apart.
int status_of(int raw) {
  if (WIFSIGNALED(raw)) return -WTERMSIG(raw);
  return WEXITSTATUS(raw);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
  Pipe in, out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipes are created close-on-exec, but the copies dup2 makes on 0, 1 and 2 are not, so these
  // survive into the new program.
  posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  // The worker receives no descriptor of ours besides its three pipes.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Signals the interpreter ignores (SIGPIPE) are restored to their defaults in the child.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  // The spawning thread's blocked signals would otherwise be inherited; with an empty mask SIGTERM
  // can reach the child.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int failed =
      ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number instead of setting errno. On a throw the three Pipe
  // destructors close all the ends.
  if (failed != 0)
    throw table_error<OSError>(failed, ErrorCode::os_error_on_file, std::strerror(failed), program);
  // The child's ends must be closed here: while the parent still held out.write or err.write,
  // reading those pipes would never reach the end of the stream.
  in.close_read();
  out.close_write();
  err.close_write();
  stdin_fd_ = in.write;
  stdout_fd_ = out.read;
  stderr_fd_ = err.read;
  // Ownership has moved to the members, and -1 keeps the Pipe destructors from closing these
  // descriptors.
  in.write = out.read = err.read = -1;
  set_nonblocking(stdin_fd_);
  set_nonblocking(stdout_fd_);
  set_nonblocking(stderr_fd_);
}

ChildProcess::~ChildProcess() {
  close_fd(stdin_fd_);
  close_fd(stdout_fd_);
  close_fd(stderr_fd_);
}

std::optional<int> ChildProcess::poll() {
  std::lock_guard guard(lock_);
  // The first status is kept because a reaped child cannot be waited for again.
  if (status_ || pid_ <= 0) return status_;
  int raw = 0;
  const pid_t reaped = ::waitpid(pid_, &raw, WNOHANG);
  if (reaped == pid_) status_ = status_of(raw);
  return status_;
}

std::optional<int> ChildProcess::wait(double seconds) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration<double>(seconds);
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    if (std::optional<int> status = poll()) return status;
    if (clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(pause);
    // The pause doubles from 200 microseconds through 6400 and then stays at 10000, so a quick
    // exit is noticed early and a long wait costs little. The last pause may run past the deadline
    // by up to its own length.
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

void ChildProcess::terminate() {
  // poll() comes first because the pid of a reaped child may already name another process.
  if (!poll()) ::kill(pid_, SIGTERM);
}

void ChildProcess::kill() {
  if (!poll()) ::kill(pid_, SIGKILL);
}

void ChildProcess::close_stdin() {
  std::lock_guard guard(lock_);
  close_fd(stdin_fd_);
}

void ChildProcess::close_stdout() {
  std::lock_guard guard(lock_);
  close_fd(stdout_fd_);
}

void ChildProcess::close_stderr() {
  std::lock_guard guard(lock_);
  close_fd(stderr_fd_);
}

void ChildProcess::close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace pavix::office_worker
