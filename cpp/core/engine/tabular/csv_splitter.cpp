#include "tabular/csv_splitter.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/utf8_validation.hpp"
#include "placeholder/start_bytes.hpp"
#include "tabular/limits.hpp"

namespace pavix::tabular {
namespace {

constexpr std::size_t kReadBytes = 1 << 20;

// What ends a run of unquoted text (a comma, a line end), and what else stops it while a cell's
// first placeholder opener is still looked for: the bytes that can begin one.
enum ByteClass : unsigned char { kText = 0, kEnd = 1, kOpener = 2 };
constexpr std::array<unsigned char, 256> kUnquotedClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (unsigned char c : {',', '\r', '\n'}) classes[c] = kEnd;
  for (std::size_t c = 0; c < classes.size(); ++c)
    if (placeholder::kStartBytes[c]) classes[c] = kOpener;
  return classes;
}();

// Characters in UTF-8 bytes: bytes that do not continue a sequence.
std::size_t characters(const char* begin, const char* end) {
  return static_cast<std::size_t>(std::count_if(
      begin, end, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Length of the last, incomplete UTF-8 sequence at the end of `bytes` (0 when it ends whole).
std::size_t incomplete_tail(std::string_view bytes) {
  const std::size_t look = std::min<std::size_t>(3, bytes.size());
  for (std::size_t back = 1; back <= look; ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte: keep looking for the lead
    std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

CsvSplitter::CsvSplitter(std::unique_ptr<io::ByteSource> source) : source_(std::move(source)) {}

void CsvSplitter::validate_utf8(std::size_t begin, std::size_t end) {
  const std::string_view part(buffer_.data() + begin, end - begin);
  if (auto fault = text::find_utf8_fault(part)) {
    fault_.emplace(buffer_base_ + begin + fault->valid_up_to, text::describe_utf8_fault(*fault));
    validated_ = begin + fault->valid_up_to;
    return;
  }
  validated_ = end;
}

void CsvSplitter::invalid_utf8() const {
  throw_error(ErrorCode::csv_not_utf8, fault_->first, line_, fault_->second);
}

bool CsvSplitter::fill() {
  if (done_ || fault_) return false;
  // Keep the unread bytes, then read more behind them.
  buffer_base_ += cursor_;
  buffer_.erase(0, cursor_);
  validated_ -= cursor_;
  cursor_ = 0;
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadBytes);
  const std::size_t got = source_->read(buffer_.data() + old_size, kReadBytes);
  buffer_.resize(old_size + got);
  if (got == 0) {
    done_ = true;
    validate_utf8(validated_, buffer_.size());  // an incomplete sequence at the end fails here
  } else {
    const std::size_t end = buffer_.size() - incomplete_tail(buffer_);
    if (end > validated_) validate_utf8(validated_, end);
  }
  if (!started_) {
    started_ = true;
    if (buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) cursor_ = 3;
  }
  return got != 0 || cursor_ < buffer_.size();
}

int CsvSplitter::peek() {
  while (cursor_ >= validated_) {
    if (fault_) invalid_utf8();  // every byte before the fault has been read
    if (done_ && cursor_ >= buffer_.size()) return -1;
    if (!fill() && cursor_ >= validated_ && !fault_) return -1;
  }
  return static_cast<unsigned char>(buffer_[cursor_]);
}

void CsvSplitter::cell_too_long() const {
  throw_error(ErrorCode::csv_cell_too_long, cell_line_, kMaxCsvCellChars);
}

bool CsvSplitter::next(Row& row) {
  if (peek() < 0) return false;
  ++records_;
  std::size_t cells = 0;
  const auto take_cell = [&]() -> std::string& {
    if (cells == row.size()) row.emplace_back();
    if (cells == openers_.size()) openers_.emplace_back();
    std::string& cell = row[cells++];
    cell.clear();
    return cell;
  };
  // Characters of the cell being read, counted as its pieces arrive: a recount of the whole
  // cell at every doubled quote would make a long cell quadratic.
  std::size_t cell_chars = 0;
  const auto append = [&](std::string& cell, const char* begin, const char* end) {
    cell.append(begin, end);
    cell_chars += characters(begin, end);
    if (cell_chars > kMaxCsvCellChars) cell_too_long();
  };
  // Where the cell being read holds its first placeholder opener, once one is seen (npos
  // before): the cell is stored as its bytes stand, so an offset in what is read is one in the
  // cell.
  std::size_t first_opener = std::string::npos;
  const auto note_opener = [&](const std::string& cell, std::size_t at) {
    if (first_opener == std::string::npos) first_opener = cell.size() + at;
  };
  int c = peek();
  if (c == '\r' || c == '\n') {
    // A line holding nothing: a record without cells.
    ++cursor_;
    if (c == '\r' && peek() == '\n') ++cursor_;
    ++line_;
    row.clear();
    openers_.clear();
    return true;
  }
  for (;;) {
    std::string& cell = take_cell();
    cell_line_ = line_;
    cell_chars = 0;
    first_opener = std::string::npos;
    if (peek() == '"') {
      ++cursor_;
      for (;;) {
        if (peek() < 0) break;  // a quoted cell open at the end ends there
        const char* begin = buffer_.data() + cursor_;
        const std::size_t available = validated_ - cursor_;
        const void* quote = std::memchr(begin, '"', available);
        const std::size_t run =
            quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - begin) : available;
        if (first_opener == std::string::npos) {
          const std::string_view piece(begin, run);
          if (const std::size_t at = placeholder::next_start_byte(piece, 0); at < run)
            note_opener(cell, at);
        }
        append(cell, begin, begin + run);
        line_ += static_cast<std::uint64_t>(std::count(begin, begin + run, '\n'));
        cursor_ += run;
        if (!quote) continue;
        ++cursor_;  // the quote
        if (peek() == '"') {
          append(cell, buffer_.data() + cursor_, buffer_.data() + cursor_ + 1);
          ++cursor_;
          continue;
        }
        break;
      }
    }
    // Unquoted text, or text after a closing quote: up to a comma or a line end.
    for (;;) {
      if (peek() < 0) break;
      const char* begin = buffer_.data() + cursor_;
      const char* end = buffer_.data() + validated_;
      const char* stop = begin;
      for (;;) {
        while (stop != end && kUnquotedClasses[static_cast<unsigned char>(*stop)] == kText) ++stop;
        if (stop == end || kUnquotedClasses[static_cast<unsigned char>(*stop)] == kEnd) break;
        note_opener(cell, static_cast<std::size_t>(stop - begin));
        ++stop;
      }
      append(cell, begin, stop);
      cursor_ += static_cast<std::size_t>(stop - begin);
      if (stop != end) break;
    }
    openers_[cells - 1] = unit::OpenerMark::at(std::min(first_opener, cell.size()), cell.size());
    c = peek();
    if (c == ',') {
      ++cursor_;
      if (peek() < 0) {
        take_cell();  // "a," at the very end: one empty cell more
        openers_[cells - 1] = unit::OpenerMark::at(0, 0);
        break;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++cursor_;
      if (c == '\r' && peek() == '\n') ++cursor_;
      ++line_;
    }
    break;
  }
  row.resize(cells);
  openers_.resize(cells);
  return true;
}

}  // namespace pavix::tabular
