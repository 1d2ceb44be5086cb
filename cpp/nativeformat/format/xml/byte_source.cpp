/*
 * Supplies bytes through one read call, either from a file descriptor that the source owns and
 * closes or from a view of memory that it consumes from the front. Both kinds may return fewer
 * bytes than asked for, so callers read until they get 0. System failures are thrown as OSError
 * with the number and its text.
 */
#include "xml/byte_source.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pavix/common/errors.hpp"

namespace pavix::xml {

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) +
         ")";
}

namespace {

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t read(char* destination, std::size_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(fd_, destination, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno == EINTR) continue;
      // Copied at once, because the calls that build the message may change errno.
      const int error_number = errno;
      throw OSError(error_number, os_error_text(error_number));
    }
  }

 private:
  int fd_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
  std::size_t read(char* destination, std::size_t capacity) override {
    // Once the view is used up n is 0, which signals the end.
    const std::size_t n = capacity < rest_.size() ? capacity : rest_.size();
    std::memcpy(destination, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::unique_ptr<ByteSource> open_file_source(const std::string& path) {
  // c_str() would end at the NUL, so open would be given a shorter, different path.
  if (path.find('\0') != std::string::npos) {
    throw OSError(EINVAL, "file name contained an unexpected NUL byte");
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error_number = errno;
    throw OSError(error_number, os_error_text(error_number));
  }
  return std::make_unique<FileSource>(fd);
}

std::unique_ptr<ByteSource> memory_source(std::string_view bytes) {
  return std::make_unique<MemorySource>(bytes);
}

}  // namespace pavix::xml
