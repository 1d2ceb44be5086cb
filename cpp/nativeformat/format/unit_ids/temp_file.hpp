// Unnamed temporary files and positioned I/O on them. The registry's files never get a name
// that outlives the process: the kernel deletes them when their last descriptor closes,
// whether the registry is released or the process is killed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "unit_ids/io_error.hpp"

namespace pavix::unit_ids {

// Owns a file descriptor; closes it when destroyed.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// The system's temporary directory: $TMPDIR when set, else /tmp.
std::string temporary_directory();

// Opens a read-write file without a name in temporary_directory(): O_TMPFILE where the file
// system supports it, otherwise a file that is unlinked right after it is created. Fails with
// the system's error, which names that directory (IoError::path), as do the failures of the
// positioned I/O below.
IoResult<UniqueFd> open_unnamed_temp_file();

// Throws pavix::OSError (its error number kept) for a failure of the registry's file while
// `read_file` is read: the message names that file and the temporary folder, so a full folder
// is not taken for a fault of the file.
[[noreturn]] void throw_temporary_file_failure(const IoError& error, std::string_view read_file);

// How the registry obtains its temporary files; tests replace it to make a spill fail.
using TempFileOpener = std::function<IoResult<UniqueFd>()>;

// Positioned I/O, repeated when interrupted. A read that ends before `size` bytes is an
// unexpected-end-of-file error; the file offset of the descriptor is never used.
std::optional<IoError> read_exact_at(int fd, void* buffer, std::size_t size, std::uint64_t offset);
std::optional<IoError> write_all_at(int fd, const void* buffer, std::size_t size,
                                    std::uint64_t offset);

// Sets the file's size (new bytes read as zero). A size beyond a signed 64-bit offset is an
// invalid-input error.
std::optional<IoError> extend_file(int fd, std::uint64_t size);

}  // namespace pavix::unit_ids
