// The incremental JSON reader over an interpreter text stream: the engine's pull reader
// fed with the stream's chunks, scanned in the interpreter's own string buffers. Shared by
// the `_JsonStreamReader` class and the streaming dump reader.
#pragma once

#include <nanobind/nanobind.h>

#include <string>

#include "io/json_pull_reader.hpp"
#include "pavix/py/borrow_guard.hpp"

namespace pavix::io::binding {

// The reader's limits, module constants of pavix._formats.pavix.dump_stream read each time
// they are used, so that a patched value takes effect at once.
size_t read_chunk_chars();
size_t max_capture_bytes();
size_t max_json_depth();

// Feeds the engine with `stream.read(_READ_CHUNK_CHARS)` results; keeps the current chunk
// alive while the engine scans it.
class StreamChunkSource final : public ChunkSource {
 public:
  explicit StreamChunkSource(nanobind::object stream);
  bool next_chunk(TextChunk& chunk) override;
  const nanobind::object& stream() const { return stream_; }
  const nanobind::object& buffer() const { return buffer_; }

 private:
  nanobind::object stream_;
  nanobind::object buffer_;
};

class StreamReader {
 public:
  explicit StreamReader(nanobind::object stream) : source_(std::move(stream)), reader_(source_) {}
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  void skip_whitespace();
  nanobind::object peek();  // one-character str or None
  std::optional<char32_t> peek_code_point();
  nanobind::object take();
  char32_t take_code_point();
  void expect(char32_t expected);
  void expect_text(nanobind::handle expected);
  nanobind::object read_member_name();
  nanobind::object read_value();
  nanobind::object read_raw_value();
  // The exact source text of the next value as UTF-8 (surrogates as three bytes).
  std::string raw_value();
  void skip_value(size_t depth);
  void ensure_finished();
  [[noreturn]] void fail(const std::string& message);
  [[noreturn]] void fail(ErrorCode fault);

  const StreamChunkSource& source() const { return source_; }
  const JsonPullReader& engine() const { return reader_; }
  // For walks in C++ over a reader that Python code created (the JSON i18n leaf walk).
  JsonPullReader& engine() { return reader_; }
  // Reading a chunk runs the stream's read(), which lets other threads in: whoever reads
  // (a bound method, or a walk in C++ over the engine) holds this for the whole read, so a
  // second reader meanwhile is refused instead of replacing the chunk being scanned.
  pavix::py::BorrowFlag& borrow() { return borrow_; }

 private:
  template <class Step>
  decltype(auto) checked(Step&& step);

  StreamChunkSource source_;
  JsonPullReader reader_;
  pavix::py::BorrowFlag borrow_;
};

// json.loads(text), the interpreter's decoder with its default settings.
nanobind::object json_loads(nanobind::handle text);

}  // namespace pavix::io::binding
