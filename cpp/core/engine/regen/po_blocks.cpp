/*
 * Cuts a PO byte stream into entries without changing a byte of them. read_line takes raw lines
 * from a sliding buffer, and next gathers them until a non-blank line follows blank ones, then has
 * entry_key decode what identifies the entry. The block keeps its lines and blank lines apart, so
 * writing both in turn gives back the input. The reader goes forward only and is drained by
 * calling next until it returns none.
 */
#include "regen/po_blocks.hpp"

#include <charconv>
#include <climits>
#include <string_view>
#include <utility>

#include "pavix/common/errors.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/utf8.hpp"
#include "pavix/text/utf8_validation.hpp"
#include "regen/po_field.hpp"

namespace pavix::regen {
namespace {

constexpr std::size_t kReadSize = 1 << 16;

bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// An absent directive and one with empty text both give the empty string. For msgid "" followed by
// a line "abc" the pieces are the two literals and the value is abc.
std::string field_value(const std::vector<std::string>& lines, std::string_view keyword) {
  const auto span = directive_span(lines, keyword);
  if (!span) return {};
  std::vector<std::string_view> pieces;
  const std::string_view rest =
      text::strip_interpreter_space(std::string_view(lines[span->first]).substr(keyword.size()));
  if (!rest.empty()) pieces.push_back(rest);
  for (std::size_t i = span->first + 1; i < span->second; ++i)
    pieces.push_back(text::strip_interpreter_space(lines[i]));
  return po_field_value(pieces);
}

// The N of a "msgstr[N]" line the way the interpreter's int() reads it: white space around,
// a sign, digits with single underscores between them.
std::optional<long long> plural_index(std::string_view line) {
  // Leading white space is skipped here, while directive_span takes a keyword only in the first
  // column.
  std::string_view text = line;
  while (const std::size_t length = text::interpreter_space_length_at(text, 0))
    text.remove_prefix(length);
  if (!starts_with(text, "msgstr[")) return std::nullopt;
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // The 7 is the length of "msgstr[", so "msgstr[ +1_0 ]" leaves +1_0 here and ends as 10.
  std::string_view number = text::strip_interpreter_space(text.substr(7, close - 7));
  bool negative = false;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    number.remove_prefix(1);
  }
  std::string digits;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else if (c == '_' && i > 0 && i + 1 < number.size() && number[i - 1] != '_') {
      // An underscore counts only between digits: 1_0 is read as 10, while _1, 1__0 and 1_ give
      // none.
      continue;
    } else {
      return std::nullopt;
    }
  }
  if (digits.empty() || number.back() == '_') return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The string holds nothing but digits, so only an overflow gets here. The sign is dropped with
  // it: a huge negative index shows as the largest value too.
  if (error != std::errc() || end != digits.data() + digits.size()) return LLONG_MAX;
  return negative ? -value : value;
}

// A single line starting with #~ leaves the whole entry without a key, before any literal is
// decoded, so a malformed literal there raises nothing. An empty msgid, as in the header entry,
// ends the work before msgctxt and msgid_plural are decoded.
std::optional<PoEntryKey> entry_key(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (starts_with(line, "#~")) return std::nullopt;
  PoEntryKey key;
  key.msgid = field_value(lines, "msgid");
  if (key.msgid.empty()) return std::nullopt;
  key.msgctxt = field_value(lines, "msgctxt");
  key.plural = !field_value(lines, "msgid_plural").empty();
  for (const std::string& line : lines)
    if (const auto index = plural_index(line)) key.plural_indexes.push_back(*index);
  return key;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> directive_span(
    const std::vector<std::string>& lines, std::string_view keyword) {
  for (std::size_t start = 0; start < lines.size(); ++start) {
    const std::string_view line = lines[start];
    // The space after the keyword keeps msgid from matching a msgid_plural line.
    if (!starts_with(line, keyword) || line.size() == keyword.size() || line[keyword.size()] != ' ')
      continue;
    // The span is half open: a keyword at index 1 with two quoted lines below it gives 1 and 4.
    std::size_t end = start + 1;
    while (end < lines.size() && starts_with(text::strip_interpreter_space(lines[end]), "\""))
      ++end;
    return std::pair{start, end};
  }
  return std::nullopt;
}

PoBlockReader::PoBlockReader(std::unique_ptr<io::ByteSource> source,
                             std::size_t max_entry_characters)
    : source_(std::move(source)), max_entry_characters_(max_entry_characters) {}

bool PoBlockReader::read_line(std::string& line) {
  line.clear();
  while (true) {
    const std::size_t stop = buffer_.find_first_of("\r\n", position_);
    // A CR that is the last buffered byte waits for another read, which shows whether an LF
    // belongs to it. Without the wait, a CR LF split over two reads would come out as two lines.
    if (stop != std::string::npos &&
        (buffer_[stop] == '\n' || stop + 1 < buffer_.size() || at_end_)) {
      const std::size_t end =
          buffer_[stop] == '\r' && stop + 1 < buffer_.size() && buffer_[stop + 1] == '\n'
              ? stop + 2
              : stop + 1;
      line.assign(buffer_, position_, end - position_);
      position_ = end;
      return true;
    }
    if (at_end_) {
      if (position_ == buffer_.size()) return false;
      line.assign(buffer_, position_);
      position_ = buffer_.size();
      return true;
    }
    // Refill, keeping the unread rest: a line may span any number of reads.
    offset_ += position_;
    buffer_.erase(0, position_);
    // The dropped bytes were added to offset_ first, so offset_ + position_ stays the input
    // position of the next unread byte, which the error message in next relies on.
    position_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kReadSize);
    const std::size_t count = source_->read(buffer_.data() + kept, kReadSize);
    buffer_.resize(kept + count);
    if (count == 0) at_end_ = true;
  }
}

std::optional<PoBlock> PoBlockReader::next() {
  if (finished_) return std::nullopt;
  PoBlock block;
  std::size_t characters = 0;
  std::string line;
  // Blank lines alone make a block as well, so those at the start of the file are handed on with
  // no lines and no key. Only a call that reads no line at all ends the walk.
  bool any = false;
  while (read_line(line)) {
    any = true;
    // The message names the byte where the line starts: with 65536 bytes dropped, position_ at 40
    // and a line of 10 bytes, that is byte 65566.
    if (const auto fault = text::find_utf8_fault(line)) {
      text::Utf8Fault at = *fault;
      throw ValueError("PO file is not UTF-8: " + text::describe_utf8_fault(at) +
                       " of the line at byte " + std::to_string(offset_ + position_ - line.size()));
    }
    if (text::strip_interpreter_space(line).empty()) {
      block.blank_lines += line;
      continue;
    }
    if (!block.blank_lines.empty()) {
      // This line starts the next entry: hand back the one before and keep the line.
      position_ -= line.size();
      // Stepping back works because read_line drops consumed bytes only when it refills, never
      // after it has cut a line, so the whole line still stands before position_.
      break;
    }
    characters += text::code_point_count(line);
    if (characters > max_entry_characters_)
      throw ValueError("PO entry exceeds its regeneration size limit");
    // The moved-from string is used again at once, which is fine because read_line clears it
    // first.
    block.lines.push_back(std::move(line));
  }
  if (!any) {
    finished_ = true;
    return std::nullopt;
  }
  block.key = entry_key(block.lines);
  return block;
}

}  // namespace pavix::regen
