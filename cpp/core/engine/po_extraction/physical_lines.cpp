/*
 * Cuts a byte source into checked lines through one fixed 64 KiB buffer. next() consumes the range
 * from start_ to end_, calls fill() when it is used up, and gathers the line in line_ before
 * checking its length and encoding. text_ is a view into line_, so the following next()
 * invalidates it. A failed check closes the source before throwing, so later calls report the end.
 */
#include "po_extraction/physical_lines.hpp"

#include <algorithm>
#include <cstring>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/po/input_hint.hpp"
#include "pavix/text/utf8_validation.hpp"

namespace pavix::po_extraction {
namespace {

constexpr std::size_t kReadBufferBytes = 65536;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

PhysicalLines::PhysicalLines(std::unique_ptr<io::ByteSource> source, std::string path,
                             std::size_t max_line_bytes)
    : source_(std::move(source)),
      path_(std::move(path)),
      max_line_bytes_(max_line_bytes),
      buffer_(kReadBufferBytes) {}

std::string PhysicalLines::location(std::uint64_t line) const {
  return path_ + ":" + std::to_string(line) + ": ";
}

void PhysicalLines::close() {
  source_.reset();
  at_end_ = true;
}

bool PhysicalLines::fill() {
  if (!source_) return false;
  start_ = 0;
  end_ = source_->read(buffer_.data(), buffer_.size());
  if (head_.size() < po::kInputHintHeadBytes)
    head_.append(buffer_.data(), std::min(end_, po::kInputHintHeadBytes - head_.size()));
  return end_ > 0;
}

bool PhysicalLines::next() {
  if (at_end_) return false;
  line_.clear();
  bool terminated = false;
  for (;;) {
    // A line may span several buffers; only an empty range that fill() cannot renew means the end
    // of the input.
    if (start_ == end_ && !fill()) break;
    const char* begin = buffer_.data() + start_;
    const void* hit = std::memchr(begin, '\n', end_ - start_);
    const std::size_t take = hit ? static_cast<const char*>(hit) - begin : end_ - start_;
    line_.append(begin, take);
    start_ += take;
    if (hit) {
      ++start_;
      terminated = true;
      break;
    }
    // A carriage return may still come off the end: one byte of grace, no more.
    if (line_.size() > max_line_bytes_ + 1) {
      ++number_;
      close();
      throw_error(ErrorCode::po_line_too_long, location(number_), max_line_bytes_);
    }
  }
  // Input that ends in a line feed gives no extra empty line.
  if (!terminated && line_.empty()) {
    close();
    return false;
  }
  ++number_;
  // Counted before the carriage return is dropped: "ab\r\n" takes 4 raw bytes and has the text
  // "ab".
  raw_bytes_ = line_.size() + (terminated ? 1 : 0);
  if (terminated && !line_.empty() && line_.back() == '\r') line_.pop_back();
  if (line_.size() > max_line_bytes_) {
    close();
    throw_error(ErrorCode::po_line_too_long, location(number_), max_line_bytes_);
  }
  if (auto fault = text::find_utf8_fault(line_)) {
    close();
    throw_error(ErrorCode::po_not_utf8, location(number_), text::describe_utf8_fault(*fault),
                po::not_utf8_hint(head_));
  }
  text_ = line_;
  // Only the view is shortened, after the length check, so the mark still counts towards the
  // limit.
  if (number_ == 1 && text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
  // Closing leaves line_ alone, so the text of this last line stays readable.
  if (!terminated) close();
  return true;
}

}  // namespace pavix::po_extraction
