/*
 * Turns member calls into an indented JSON object and sends it to a descriptor in batches. The
 * writer keeps one flag per open object, telling whether it has a member yet, and derives commas,
 * line breaks and closing braces from that stack. The sink gathers the bytes and passes them on
 * from 64 KiB upward. Construction writes the opening brace, so finish has to come last to close
 * what is open and flush the rest.
 */
#include "exporters/json_i18n_output.hpp"

#include <fcntl.h>

#include <algorithm>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/descriptor_write.hpp"
#include "pavix/text/json_string.hpp"

namespace pavix::exporters {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;
constexpr std::size_t kWritebackBytes = 1 << 22;

// The end of the longest prefix of `text` up to `limit` bytes that does not split a UTF-8
// sequence.
std::size_t slice_end(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // UTF-8 continuation bytes have the form 10xxxxxx. With a limit of 4, a text of three ASCII
  // letters and a three-byte character is cut at 3, before that character.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // A result of 0 would keep the loop in json_string from advancing, so such a text is cut at the
  // limit.
  return end == 0 ? limit : end;
}

}  // namespace

void DescriptorSink::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) flush();
}

void DescriptorSink::maybe_flush() {
  if (buffer_.size() >= kFlushBytes) flush();
}

void DescriptorSink::json_string(std::string_view text) {
  if (text.size() <= kJsonChunkBytes) {
    text::append_json_string(buffer_, text);
    if (buffer_.size() >= kFlushBytes) flush();
    return;
  }
  buffer_ += '"';
  // Long texts are escaped slice by slice, with flushes between, so the buffer does not have to
  // hold the whole escaped text.
  std::string escaped;
  while (!text.empty()) {
    const std::size_t end = slice_end(text, kJsonChunkBytes);
    escaped.clear();
    text::append_json_string(escaped, text.substr(0, end));
    buffer_.append(escaped, 1, escaped.size() - 2);  // without its quotation marks
    if (buffer_.size() >= kFlushBytes) flush();
    text.remove_prefix(end);
  }
  buffer_ += '"';
}

void DescriptorSink::indent(std::size_t depth) {
  static constexpr std::string_view kSpaces = "                                ";
  // Depth 20 needs 40 spaces: one step of 32 and one of 8.
  for (std::size_t left = 2 * depth; left > 0;) {
    const std::size_t step = std::min(left, kSpaces.size());
    buffer_.append(kSpaces.data(), step);
    left -= step;
  }
}

void DescriptorSink::flush() {
  io::write_all(descriptor_, buffer_, label_);
  written_ += buffer_.size();
  buffer_.clear();
#ifdef __linux__
  // The file is synced once written: starting its writeback as it grows leaves that sync
  // little to wait for. A descriptor that is no file refuses, which changes nothing.
  if (written_ - started_ >= kWritebackBytes) {
    sync_file_range(descriptor_, static_cast<off_t>(started_),
                    static_cast<off_t>(written_ - started_), SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
#endif
}

JsonObjectWriter::JsonObjectWriter(DescriptorSink& sink) : sink_(sink), open_{false} {
  sink_.write("{");
}

void JsonObjectWriter::flat_member(std::string_view key, std::string_view value) {
  sink_.write(open_.back() ? ",\n  " : "\n  ");
  open_.back() = true;
  sink_.json_string(key);
  sink_.write(": ");
  sink_.json_string(value);
}

void JsonObjectWriter::close_one() {
  // The flag is read before it is popped: an object without members closes as {} on its own line,
  // and the indent uses the depth of the parent.
  const bool had_members = open_.back();
  open_.pop_back();
  if (had_members) {
    sink_.write("\n");
    sink_.indent(open_.size());
  }
  sink_.write("}");
}

void JsonObjectWriter::nested_member(std::int64_t depth, std::string_view name, NodeKind kind,
                                     const std::optional<std::string_view>& value) {
  while (depth >= 1 && static_cast<std::uint64_t>(depth) < open_.size()) close_one();
  // After the loop the depth must equal the number of open objects. With three open, depth 1
  // closes two and goes on, while depth 4 has no branch to sit in and is refused.
  if (depth < 1 || static_cast<std::uint64_t>(depth) != open_.size())
    throw_error(ErrorCode::json_i18n_spool_path_order);
  if (open_.back()) sink_.write(",");
  sink_.write("\n");
  sink_.indent(static_cast<std::size_t>(depth));
  sink_.json_string(name);
  sink_.write(": ");
  // This marks the enclosing object, so it must come before a branch pushes its own flag.
  open_.back() = true;
  if (kind == NodeKind::branch) {
    sink_.write("{");
    open_.push_back(false);
    return;
  }
  if (kind != NodeKind::value || !value) throw_error(ErrorCode::json_i18n_spool_value_node);
  sink_.json_string(*value);
}

void JsonObjectWriter::finish() {
  while (open_.size() > 1) close_one();
  // With no members at all, the output is {} and a newline.
  sink_.write(open_.back() ? "\n}\n" : "}\n");
  open_.back() = false;
  sink_.flush();
}

}  // namespace pavix::exporters
