/*
 * Supplies bytes in pieces from a file or from memory through one read call, which returns the
 * number stored and 0 at the end. System failures become an OSError with the error number, and
 * opens and reads interrupted by a signal are repeated.
 */
#include "pavix/io/byte_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::io {

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) +
         ")";
}

bool is_directory(int descriptor) {
  struct stat info;
  return ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
}

void throw_nul_in_file_name() {
  throw table_error<OSError>(EINVAL, ErrorCode::file_name_contains_nul);
}

FileByteSource::FileByteSource(const std::string& path) : path_(path) {
  // open() takes a C string and would stop at the first NUL, reaching a different name from the
  // one given.
  if (path.find('\0') != std::string::npos) throw_nul_in_file_name();
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    const int error_number = errno;
    throw OSError(error_number, os_error_text(error_number), path);
  }
  // open() accepts a directory for reading and only the first read would fail, so it is refused
  // here.
  if (is_directory(fd_)) {
    ::close(fd_);
    fd_ = -1;
    throw OSError(EISDIR, os_error_text(EISDIR), path);
  }
}

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t FileByteSource::read(char* destination, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, destination, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    const int error_number = errno;
    throw OSError(error_number, os_error_text(error_number), path_);
  }
}

// With 10 bytes left and a capacity of 4, successive calls return 4, 4, 2 and then 0.
std::size_t MemoryByteSource::read(char* destination, std::size_t capacity) {
  const std::size_t n = capacity < rest_.size() ? capacity : rest_.size();
  std::memcpy(destination, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

std::unique_ptr<ByteSource> open_file_source(const std::string& path) {
  return std::make_unique<FileByteSource>(path);
}

std::unique_ptr<ByteSource> memory_source(std::string_view bytes) {
  return std::make_unique<MemoryByteSource>(bytes);
}

}  // namespace pavix::io
