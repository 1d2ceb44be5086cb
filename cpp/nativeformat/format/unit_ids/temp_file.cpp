/*
 * Opens temporary files that have no lasting name and reads, writes and resizes them by descriptor
 * and explicit offset. Failed system calls become IoError values carrying the temporary folder as
 * their path, while a short read or an unrepresentable size gets a registry error code.
 * throw_temporary_file_failure turns such a value into an exception for callers that read a file.
 */
#include "unit_ids/temp_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "pavix/common/errors.hpp"

namespace pavix::unit_ids {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, assigning an object to itself would close its descriptor and then lose it.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

std::string temporary_directory() {
  const char* dir = std::getenv("TMPDIR");
  return (dir != nullptr && *dir != '\0') ? dir : "/tmp";
}

namespace {

// The system's error about a file of the temporary folder: it names the folder, so that a
// writer's caller can tell that disk from its output's.
IoError folder_error(int error_number) {
  IoError error = IoError::from_errno(error_number);
  error.path = temporary_directory();
  return error;
}

}  // namespace

void throw_temporary_file_failure(const IoError& error, std::string_view read_file) {
  // Errors without a system number, such as one made from a registry error code, may arrive here;
  // they are thrown with 0.
  throw table_error<OSError>(error.error_number.value_or(0),
                             ErrorCode::unit_id_registry_file_failed, read_file,
                             temporary_directory(), error.text());
}

IoResult<UniqueFd> open_unnamed_temp_file() {
  const std::string directory = temporary_directory();
  int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return UniqueFd(fd);
  const int open_error = errno;
  // These three codes are taken to mean that O_TMPFILE is not supported here. Others, such as a
  // missing folder or denied access, would hit the fallback too, so they are returned at once.
  if (open_error != EOPNOTSUPP && open_error != EISDIR && open_error != EINVAL) {
    return folder_error(open_error);
  }
  // The file system has no unnamed files: create one and remove its name at once.
  std::string path = directory + "/pavix-unit-ids-XXXXXX";
  fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return folder_error(errno);
  // Ownership is taken before unlink, so that the descriptor is closed if removing the name fails.
  UniqueFd owned(fd);
  if (::unlink(path.c_str()) != 0) return folder_error(errno);
  return owned;
}

std::optional<IoError> read_exact_at(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return folder_error(errno);
    }
    // pread answers 0 at the end of the file, so repeating the call would never fill the buffer.
    if (got == 0) return registry_error(ErrorCode::unit_id_short_read);
    out += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return std::nullopt;
}

std::optional<IoError> write_all_at(int fd, const void* buffer, std::size_t size,
                                    std::uint64_t offset) {
  const auto* in = static_cast<const char*>(buffer);
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, in, size, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return folder_error(errno);
    }
    // Treated as an error because repeating it could loop forever.
    if (put == 0) return folder_error(EIO);  // a write that makes no progress
    in += put;
    size -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return std::nullopt;
}

std::optional<IoError> extend_file(int fd, std::uint64_t size) {
  // Checked before the cast, since a larger value would not survive the conversion to the signed
  // off_t.
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return registry_error(ErrorCode::unit_id_file_size_unrepresentable);
  }
  while (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return folder_error(errno);
  }
  return std::nullopt;
}

}  // namespace pavix::unit_ids
