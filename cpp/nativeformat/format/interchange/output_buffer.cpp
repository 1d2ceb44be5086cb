/*
 * Gathers small pieces of output and passes them on to a descriptor, or keeps them in memory when
 * there is none. The put methods ask room_for where a piece goes: into the buffer, flushed first
 * if necessary, or directly to write_out. A flush must come before a direct write, or the bytes
 * would leave out of order. Buffered bytes reach the descriptor at the latest with a flush by the
 * caller, as no destructor does it.
 */
#include "interchange/output_buffer.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "interchange/written_form.hpp"

namespace pavix::interchange {

OutputBuffer::OutputBuffer() = default;

OutputBuffer::OutputBuffer(int descriptor) : descriptor_(descriptor) {
  buffer_.reserve(kOutputBufferBytes);
}

void OutputBuffer::write_out(std::string_view bytes) {
  while (!bytes.empty() && !error_) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = failure::IoError::from_errno(errno);
    } else if (written == 0) {
      error_ =
          failure::IoError::own(failure::IoErrorKind::other, ErrorCode::buffered_data_unwritten);
    } else {
      // A write may accept part of the bytes; the loop goes on with the rest.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
}

void OutputBuffer::flush() {
  if (descriptor_ < 0 || error_) return;
  write_out(buffer_);
  buffer_.clear();
}

// True when a piece of `size` bytes goes into the buffer; flushes first when it does not
// fit. False for pieces that go straight to the file.
bool OutputBuffer::room_for(std::size_t size) {
  if (descriptor_ < 0) return true;
  if (buffer_.size() + size > kOutputBufferBytes) flush();
  return size < kOutputBufferBytes;
}

void OutputBuffer::put(std::string_view piece) {
  if (error_) return;
  if (room_for(piece.size())) {
    buffer_.append(piece);
  } else {
    write_out(piece);
  }
}

void OutputBuffer::put(char byte) {
  if (error_) return;
  // One byte fits after the flush, so the answer is not needed.
  room_for(1);
  buffer_.push_back(byte);
}

void OutputBuffer::put_indentation(std::uint64_t level) {
  static constexpr std::string_view kSpaces = "                                ";
  std::uint64_t spaces = 2 * level;
  while (spaces > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(spaces, kSpaces.size()));
    put(kSpaces.substr(0, n));
    spaces -= n;
  }
}

void OutputBuffer::put_quoted(std::string_view text, std::uint64_t written_length) {
  if (error_) return;
  if (room_for(static_cast<std::size_t>(written_length))) {
    append_quoted_string(buffer_, text);
  } else {
    std::string quoted;  // only texts of 64 KiB and more take this way
    quoted.reserve(static_cast<std::size_t>(written_length));
    append_quoted_string(quoted, text);
    write_out(quoted);
  }
}

void OutputBuffer::put_integer(std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters; to_chars adds no terminator, so
  // the length comes from its end pointer.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

}  // namespace pavix::interchange
