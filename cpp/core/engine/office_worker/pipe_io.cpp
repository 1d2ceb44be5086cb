/*
 * Tries the read or write first and polls only when the pipe reports that it would block, then
 * tries again. The poll has no timeout; it ends through the pipe or through the waker, which turns
 * into a Woken exception. A signalled waker therefore stops a caller at its next wait, not during
 * a transfer that can proceed.
 */
#include "office_worker/pipe_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pavix/common/errors.hpp"

namespace pavix::office_worker {
namespace {

[[noreturn]] void throw_errno(int error_number) {
  throw OSError(error_number, std::strerror(error_number));
}

// Waits until `fd` is ready for `events` or the waker fires.
void wait_ready(int fd, short events, const Waker& waker) {
  for (;;) {
    if (waker.signalled()) throw Woken{};
    pollfd fds[2] = {{fd, events, 0}, {waker.fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    // The waker is tested first, so a stop wins when both are ready.
    if (fds[1].revents) throw Woken{};
    // A hang-up or error also counts as ready; the next read or write then reports it.
    if (fds[0].revents) return;
  }
}

}  // namespace

Waker::Waker() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw_errno(errno);
}

Waker::~Waker() {
  if (fd_ >= 0) ::close(fd_);
}

void Waker::signal() {
  // The flag is set before the write, so a thread woken by the descriptor already finds it true.
  signalled_.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(fd_, &one, sizeof one);
}

std::size_t read_some(int fd, std::string& out, std::size_t limit, const Waker& waker) {
  const std::size_t before = out.size();
  out.resize(before + limit);
  for (;;) {
    const ssize_t count = ::read(fd, out.data() + before, limit);
    if (count >= 0) {
      out.resize(before + static_cast<std::size_t>(count));
      return static_cast<std::size_t>(count);
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      // Saved before the resize, which could change errno. Each failure path restores out to its
      // earlier length.
      const int error_number = errno;
      out.resize(before);
      throw_errno(error_number);
    }
    try {
      wait_ready(fd, POLLIN, waker);
    } catch (...) {
      out.resize(before);
      throw;
    }
  }
}

std::size_t write_some(int fd, std::string_view data, const Waker& waker) {
  for (;;) {
    const ssize_t count = ::write(fd, data.data(), data.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) throw_errno(errno);
    wait_ready(fd, POLLOUT, waker);
  }
}

void set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) throw_errno(errno);
}

}  // namespace pavix::office_worker
