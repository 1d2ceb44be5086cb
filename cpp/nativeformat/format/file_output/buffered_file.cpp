/*
 * Gathers output in memory and writes it to a descriptor that belongs either to an atomic output
 * opened here or to the caller. Both cases share one drain loop, and only the atomic output has a
 * publishing step after it. The destructor does not drain, so bytes still buffered are lost unless
 * commit() is called.
 */
#include "file_output/buffered_file.hpp"

#include <unistd.h>

#include <cerrno>

#include "file_output/output_failure.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::file_output {

namespace {

[[noreturn]] void throw_os(const OSError& error, const std::string& target) {
  throw OutputFailure(failure::IoError::from_errno(error.errno_value), target);
}

}  // namespace

BufferedFile::BufferedFile(const std::string& target) {
  // System calls end a path at the first NUL, so "a\0b" would otherwise open "a".
  if (target.find('\0') != std::string::npos) {
    throw OutputFailure(
        failure::IoError::own(failure::IoErrorKind::other, ErrorCode::file_name_contains_nul),
        target);
  }
  try {
    // Native outputs are files like any program creates: the umask decides who may read them.
    output_.emplace(target, io::kUmaskDecidesFile);
  } catch (const OSError& error) {
    // output_ is still empty here and target() would give the empty name_, so the parameter is
    // passed.
    throw_os(error, target);
  }
  // Draining starts at 65536 bytes; the extra 4096 lets the last piece overshoot that mark without
  // a reallocation.
  buffer_.reserve(kWriteBufferBytes + 4096);
}

BufferedFile::BufferedFile(int descriptor, const std::string& name)
    : descriptor_(descriptor), name_(name) {
  buffer_.reserve(kWriteBufferBytes + 4096);
}

BufferedFile::~BufferedFile() = default;

void BufferedFile::drain() {
  const char* data = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw OutputFailure(failure::IoError::from_errno(errno), target());
    }
    // Without this a write that takes nothing would repeat forever, as `left` never shrinks.
    if (written == 0) {
      throw OutputFailure(
          failure::IoError::own(failure::IoErrorKind::other, ErrorCode::buffered_data_unwritten),
          target());
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

void BufferedFile::commit() {
  drain();
  if (!output_) return;
  try {
    output_->commit();
  } catch (const OSError& error) {
    throw_os(error, target());
  }
}

}  // namespace pavix::file_output
