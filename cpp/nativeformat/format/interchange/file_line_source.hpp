// The significant lines of an interchange file, read through a 65,536-byte buffer. A line
// that ends inside the buffer is examined where it lies (its LineContext views the buffer
// until the next call); one that runs past the buffer's end is gathered in its own buffer
// that never grows past the line limit plus one buffer fill: a line longer than the limit is
// refused ("line exceeds {} bytes", PVX003) without being read to its end. A failed read is PVX001
// with the system's text, at column 1 of the line after the last line read. After a diagnostic the
// source answers end of input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interchange/block.hpp"
#include "interchange/line.hpp"

namespace pavix::interchange {

inline constexpr std::size_t kReadBufferBytes = 65536;

class FileLineSource final : public LineSource {
 public:
  // Reads from `descriptor`, which the caller keeps open for the source's life.
  explicit FileLineSource(int descriptor, LineLimits limits = {});

  LineRead next_line() override;
  TextPosition end_position() const override { return {lines_read_ + 1, 1, position_}; }

  std::uint64_t lines_read() const { return lines_read_; }

 private:
  // Refills the read buffer; false at end of file or after a failed read (then `failure_`).
  bool fill();

  int descriptor_;
  LineLimits limits_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;  // bytes in buffer_
  std::size_t next_ = 0;      // first unconsumed byte in buffer_
  std::string line_;          // a line being gathered across buffer fills
  std::uint64_t lines_read_ = 0;
  std::uint64_t position_ = 0;  // offset of the first byte not yet consumed
  bool done_ = false;
  std::optional<SyntaxDiagnostic> failure_;
};

}  // namespace pavix::interchange
