// The output of the interchange writer: pieces go into one 65,536-byte buffer that is
// written to a file descriptor when a piece does not fit; a piece of the buffer's size or
// more is written straight to the file. Without a descriptor the bytes collect in memory
// (the writer renders a document header there to validate it before any file exists).
//
// The first failed write is kept and turns every later piece into a no-op, so a sequence of
// statements stops at its first failure and the caller asks once, at its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "failure/io_error.hpp"

namespace pavix::interchange {

inline constexpr std::size_t kOutputBufferBytes = 65536;

class OutputBuffer {
 public:
  // Collects everything in memory.
  OutputBuffer();
  // Writes to `descriptor`, which stays owned by the caller.
  explicit OutputBuffer(int descriptor);

  void put(std::string_view piece);
  void put(char byte);
  void put_indentation(std::uint64_t level);
  // `text` in the quoted form of the format, whose length (`escaped_string_length`) is
  // `written_length`.
  void put_quoted(std::string_view text, std::uint64_t written_length);
  void put_integer(std::int64_t value);

  // Writes out what the buffer holds (a write interrupted by a signal is repeated; a write
  // that accepts no bytes fails with "failed to write the buffered data").
  void flush();

  const std::optional<failure::IoError>& error() const { return error_; }
  bool failed() const { return error_.has_value(); }
  // The bytes collected by a memory output.
  const std::string& memory() const { return buffer_; }

 private:
  void write_out(std::string_view bytes);
  bool room_for(std::size_t size);

  int descriptor_ = -1;
  std::string buffer_;
  std::optional<failure::IoError> error_;
};

}  // namespace pavix::interchange
