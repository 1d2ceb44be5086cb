#include "po/line_reader.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/po/input_hint.hpp"
#include "po/unicode_text.hpp"

namespace pavix::po {

PoLineReader::PoLineReader(std::unique_ptr<ByteSource> source, std::string path,
                           std::size_t line_content_limit)
    : source_(std::move(source)),
      path_(std::move(path)),
      line_content_limit_(line_content_limit),
      buffer_(kReadBufferBytes) {
  line_.reserve(line_content_limit < 256 ? line_content_limit : 256);
}

std::string PoLineReader::location(std::uint64_t line) const {
  return path_ + ":" + std::to_string(line) + ": ";
}

bool PoLineReader::fill() {
  buffer_start_ = 0;
  buffer_end_ = source_->read(buffer_.data(), buffer_.size());
  if (head_.size() < kInputHintHeadBytes)
    head_.append(buffer_.data(), std::min(buffer_end_, kInputHintHeadBytes - head_.size()));
  return buffer_end_ > 0;
}

namespace {

// The length of the line at the start of `bytes` with its ending (LF, CR LF or a lone CR), or
// 0 when no ending shows in `bytes`; a CR as the last byte needs the byte after it.
std::size_t ended_line_length(const char* bytes, std::size_t size) {
  const void* feed = std::memchr(bytes, '\n', size);
  const std::size_t scan = feed ? static_cast<const char*>(feed) - bytes : size;
  if (const void* cr = std::memchr(bytes, '\r', scan)) {
    const std::size_t at = static_cast<const char*>(cr) - bytes;
    if (at + 1 < size) return bytes[at + 1] == '\n' ? at + 2 : at + 1;
    return 0;
  }
  return feed ? scan + 1 : 0;
}

}  // namespace

bool PoLineReader::next() {
  if (at_end_) return false;
  // Room for CR LF, and on the first line for a byte-order mark as well.
  const std::size_t slack = line_number_ == 0 ? 5 : 2;
  const std::size_t budget = line_content_limit_ > std::numeric_limits<std::size_t>::max() - slack
                                 ? std::numeric_limits<std::size_t>::max()
                                 : line_content_limit_ + slack;
  std::size_t taken = 0;
  bool ended = false;
  // Most lines end inside the read buffer: they are seen where they lie, copied nowhere.
  const char* begin = buffer_.data() + buffer_start_;
  const std::size_t buffered = buffer_end_ - buffer_start_;
  const std::size_t found = ended_line_length(begin, buffered < budget ? buffered : budget);
  if (found) {
    taken = found;
    buffer_start_ += taken;
    ended = true;
    line_view_ = std::string_view(begin, taken);
  } else {
    // A line that runs past the buffer is gathered in `line_`, under the same budget.
    line_.clear();
    while (taken < budget) {
      if (buffer_start_ == buffer_end_ && !fill()) break;
      const char* part = buffer_.data() + buffer_start_;
      if (!line_.empty() && line_.back() == '\r') {
        // A CR that closed the last read: the line ends with it, or with the LF after it.
        if (*part == '\n') {
          line_.push_back('\n');
          ++buffer_start_;
          ++taken;
        }
        ended = true;
        break;
      }
      std::size_t available = buffer_end_ - buffer_start_;
      if (available > budget - taken) available = budget - taken;
      std::size_t n = ended_line_length(part, available);
      const bool complete = n != 0;
      if (!complete) n = available;
      line_.append(part, n);
      buffer_start_ += n;
      taken += n;
      if (complete) {
        ended = true;
        break;
      }
    }
    if (!ended && !line_.empty() && line_.back() == '\r') ended = true;  // a CR at the end
    line_view_ = line_;
  }
  if (taken == 0) {
    at_end_ = true;
    return false;
  }
  ++line_number_;
  raw_bytes_ = taken;
  raw_line_ = line_view_;
  if (ended && line_view_.back() == '\n') line_view_.remove_suffix(1);
  if (!line_view_.empty() && line_view_.back() == '\r') line_view_.remove_suffix(1);
  if (line_number_ == 1 && line_view_.starts_with("\xEF\xBB\xBF")) line_view_.remove_prefix(3);
  if (line_view_.size() > line_content_limit_) {
    throw_error(ErrorCode::po_line_too_long, location(line_number_), line_content_limit_);
  }
  if (auto fault = find_utf8_fault(line_view_)) {
    throw_error(ErrorCode::po_not_utf8, location(line_number_), describe_utf8_fault(*fault),
                not_utf8_hint(head_));
  }
  return true;
}

}  // namespace pavix::po
