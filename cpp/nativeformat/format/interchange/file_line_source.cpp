/*
 * Reads lines from a descriptor through one fixed buffer and returns those that examine_line lets
 * through. position_ counts the bytes of finished lines over the whole input, while next_ and
 * buffered_ are places in the current buffer. The end of the input, a failed read or a diagnostic
 * sets done_, and later calls then give EndOfInput.
 */
#include "interchange/file_line_source.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure/io_error.hpp"

namespace pavix::interchange {

FileLineSource::FileLineSource(int descriptor, LineLimits limits)
    : descriptor_(descriptor), limits_(limits), buffer_(new char[kReadBufferBytes]) {}

// Overwrites the buffer, so it may be called only when every buffered byte is consumed. False
// means the end of the input or a failure; failure_ tells them apart.
bool FileLineSource::fill() {
  next_ = 0;
  buffered_ = 0;
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer_.get(), kReadBufferBytes);
    if (got > 0) {
      buffered_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    // position_ has not moved since the current line began, so the failure is reported at that
    // line's first column.
    failure_ = SyntaxDiagnostic{failure::IoError::from_errno(errno).text(),
                                TextSpan::at({lines_read_ + 1, 1, position_}), DiagnosticKind::io};
    return false;
  }
}

LineRead FileLineSource::next_line() {
  while (!done_) {
    const std::uint64_t start = position_;
    // A line that ends inside the buffer is examined where it lies; only a line that runs
    // past the end of the buffer is gathered in line_.
    if (next_ < buffered_) {
      const char* from = buffer_.get() + next_;
      const std::size_t available = buffered_ - next_;
      if (const void* feed = std::memchr(from, '\n', available)) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - from);
        // A line over the limit is left unconsumed here and falls through to the gathering loop,
        // which reports it.
        if (length <= limits_.max_line_bytes) {
          next_ += length + 1;
          ++lines_read_;
          position_ = start + length + 1;
          LineOutcome outcome =
              examine_line(std::string_view(from, length), lines_read_, start, limits_);
          if (auto* line = std::get_if<LineContext>(&outcome)) return *line;
          if (auto* failure = std::get_if<SyntaxDiagnostic>(&outcome)) {
            done_ = true;
            return std::move(*failure);
          }
          continue;
        }
      }
    }
    line_.clear();
    bool found_feed = false;
    bool at_end = false;
    while (!found_feed) {
      if (next_ == buffered_ && !fill()) {
        at_end = true;
        break;
      }
      const char* from = buffer_.get() + next_;
      const std::size_t available = buffered_ - next_;
      const void* feed = std::memchr(from, '\n', available);
      const std::size_t take =
          feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - from) : available;
      line_.append(from, take);
      next_ += take;
      if (feed) {
        ++next_;
        found_feed = true;
      }
      // Checked after each piece, not just at the line feed, so a line without end cannot fill
      // memory: line_ exceeds the limit by at most one buffer.
      if (line_.size() > limits_.max_line_bytes) {
        done_ = true;
        return line_too_long(line_, lines_read_ + 1, start, limits_.max_line_bytes);
      }
    }
    // Must come before the end-of-input test, as a failed fill() also sets at_end; a line cut
    // short by a read error would otherwise pass as the last line.
    if (failure_) {
      done_ = true;
      return std::move(*failure_);
    }
    // Nothing after the final line feed means no further line, whereas leftover bytes without a
    // feed still count as one.
    if (at_end && line_.empty()) {
      done_ = true;
      break;
    }
    ++lines_read_;
    // A line "ab" starting at 10 moves position_ to 13 with its feed, or to 12 at the end of the
    // input without one.
    position_ = start + line_.size() + (found_feed ? 1 : 0);
    LineOutcome outcome = examine_line(line_, lines_read_, start, limits_);
    if (auto* line = std::get_if<LineContext>(&outcome)) return *line;
    if (auto* failure = std::get_if<SyntaxDiagnostic>(&outcome)) {
      done_ = true;
      return std::move(*failure);
    }
  }
  return EndOfInput{};
}

}  // namespace pavix::interchange
