// The text of a JSON i18n file, written piece by piece into a descriptor as members arrive:
// exactly what the interpreter's JSON encoder writes with an indent of two and non-ASCII
// characters unescaped, then one line feed. Flat members, or nested members in depth-first
// order with the depth of each.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavix::exporters {

// Bytes buffered and written into a descriptor the caller owns.
class DescriptorSink {
 public:
  // `label` names the file in the error of a failed write.
  explicit DescriptorSink(int descriptor, std::string_view label = "JSON file")
      : descriptor_(descriptor), label_(label) {}
  void write(std::string_view bytes);
  void write(char byte) { buffer_ += byte; }
  // Flushes once the buffer holds enough to be worth a write.
  void maybe_flush();
  // Writes `text` as a JSON string, escaped in slices of at most kJsonChunkBytes.
  void json_string(std::string_view text);
  // Two spaces per level of `depth`.
  void indent(std::size_t depth);
  // Writes out what is buffered. Throws pavix::OSError.
  void flush();

 private:
  int descriptor_;
  std::string_view label_;
  std::string buffer_;
  std::size_t written_ = 0;  // bytes written, and of those the ones whose writeback started
  std::size_t started_ = 0;
};

// Most bytes of a text escaped at once, so a long text never needs an escaped copy of its
// whole length.
inline constexpr std::size_t kJsonChunkBytes = 65536;

enum class NodeKind : std::uint8_t { branch = 0, value = 1 };

class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(DescriptorSink& sink);
  // A member of the top-level object.
  void flat_member(std::string_view key, std::string_view value);
  // A member at `depth` (1 for the top level) in depth-first order: a branch opens an
  // object, a value needs `value`. Throws pavix::ValueError for rows out of that order or a
  // value row without a text.
  void nested_member(std::int64_t depth, std::string_view name, NodeKind kind,
                     const std::optional<std::string_view>& value);
  // Closes every open object and the file; flushes the sink.
  void finish();

 private:
  void close_one();
  DescriptorSink& sink_;
  std::vector<bool> open_;  // per open object: whether it has a member yet
};

}  // namespace pavix::exporters
