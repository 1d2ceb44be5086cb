// A pull reader for one JSON text that arrives in chunks too large to hold at once. The
// caller walks the document: it asks for structural characters, has a value skipped with
// full grammar checks, or has the exact source text of a value captured. Only the current
// chunk and the value being captured are held.
//
// Chunks are texts as the interpreter stores them: code units of 1, 2 or 4 bytes, each one
// code point; or UTF-8 as a file holds it (checked), whose bytes the reader scans and captures
// as they lie, since every character the grammar looks at is ASCII. Offsets count code points
// from the start of the text.
//
// Whitespace is the four JSON characters and digits are ASCII digits, the same characters
// the JSON decoder accepts, so the reader and the decoder never disagree on a token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::io {

struct TextChunk {
  const void* data = nullptr;
  size_t length = 0;  // in code units
  int width = 1;      // bytes per code unit: 1, 2 or 4
  // Width 1 only: the units are valid UTF-8, whole characters, a character of several bytes
  // taking as many units; `characters` of them.
  bool utf8 = false;
  size_t characters = 0;
};

// Where the text comes from. `next_chunk` fills the next non-empty chunk and returns true,
// or returns false at the end of the input; it may throw, and its exception passes
// through the reader unchanged. The chunk's storage must stay valid until the next call.
class ChunkSource {
 public:
  virtual ~ChunkSource() = default;
  virtual bool next_chunk(TextChunk& chunk) = 0;
};

// A failure found by the reader's own checks. `what()` is the full message, ending in
// " at character offset " and the absolute offset at the moment of failure. Raised as
// RuntimeError; a binding that holds the text read raises it as the JsonDecodeError over it.
struct JsonReadError : RuntimeError {
  using RuntimeError::RuntimeError;
};

class JsonPullReader {
 public:
  explicit JsonPullReader(ChunkSource& source) : source_(source) {}

  // Consumes whitespace up to the next other character or the end of input.
  void skip_whitespace();
  // The next character without consuming it (reading a chunk when needed); none at the end.
  std::optional<char32_t> peek();
  // Consumes and returns the next character; fails "Unexpected end of JSON input" at the end.
  char32_t take();
  // Skips whitespace and takes one character, which must be the one `expected` text.
  void expect(std::u32string_view expected);
  // Skips whitespace and one complete value, checking its grammar: JSON with the words NaN,
  // Infinity and -Infinity, which the interpreter's encoder and decoder use for the
  // non-finite numbers. `depth` is the nesting
  // depth of that value; a value deeper than `max_depth` fails.
  void skip_value(size_t depth, size_t max_depth);
  // Skips whitespace and returns the exact source text of the next value, as UTF-8 (lone
  // surrogates as three-byte sequences). Fails past `max_depth` simultaneously open
  // containers or `max_capture_bytes` bytes of text.
  std::string read_raw_value(size_t max_depth, uint64_t max_capture_bytes);
  // The same for a value that is a string (the next character is its quote), into `out`
  // (its content replaced, its storage kept) without the quotes: true when that is the
  // string's text (it holds no escape and no control character), false when the content must
  // still be decoded (decode_json_string, quotes around it). With `first_opener`, a plain
  // string's scan also stops at the bytes that can begin a placeholder ("{", "$", "%", "~";
  // a backslash makes the string not plain) and gives where the first lies in `out`, or
  // out.size() when none does; it is left as it was for a string that is not plain.
  bool read_plain_string_into(std::string& out, uint64_t max_capture_bytes,
                              std::optional<size_t>* first_opener = nullptr);
  // Skips whitespace and fails unless the input has ended.
  void ensure_finished();
  // Throws JsonReadError with `message` and the current offset.
  [[noreturn]] void fail(std::string_view message) const;
  // The same with the text of the row `fault`, for a fault more than one JSON walk reports.
  [[noreturn]] void fail(ErrorCode fault) const;

  // The offset of the current chunk's first character, and of the next character in it.
  uint64_t buffer_start() const { return buffer_start_; }
  size_t position() const { return chunk_.utf8 ? characters_before(position_) : position_; }
  bool at_eof() const { return at_eof_; }

 private:
  bool refill();
  char32_t at(size_t index) const;
  // The characters of a UTF-8 chunk before unit `index`.
  size_t characters_before(size_t index) const;
  // The character unit `index` begins, for a message (a UTF-8 chunk's unit is one byte of it).
  char32_t character_at(size_t index) const;
  template <class Predicate>
  size_t find(Predicate predicate) const;
  // find() for what ends a run of a string's plain text: a quote, a backslash, a control
  // character, and with `openers` a byte that can begin a placeholder too.
  size_t find_string_stop(bool openers) const;

  void skip_string();
  void skip_escape();
  void skip_number();
  void skip_digits();
  void skip_literal(std::u32string_view literal);
  void ensure_value_boundary();

  std::string read_raw_string(uint64_t max_bytes);
  // Appends the rest of a string whose opening quote was taken, through its closing quote,
  // to `out`: true when no escape or control character came in it. With `first_opener`, where
  // the first byte that can begin a placeholder lies in the string, as the offset from where
  // it started in `out` (none when it holds none).
  bool capture_string_rest(std::string& out, uint64_t max_bytes,
                           std::optional<size_t>* first_opener = nullptr);
  std::string read_raw_composite(size_t max_depth, uint64_t max_bytes);
  std::string read_raw_primitive(uint64_t max_bytes);
  void capture(std::string& parts, size_t start, uint64_t& captured, uint64_t max_bytes);

  ChunkSource& source_;
  TextChunk chunk_{};
  size_t position_ = 0;
  uint64_t buffer_start_ = 0;
  bool at_eof_ = false;
};

// The message of a nesting failure: "JSON nesting exceeds the <limit>-level safety limit".
std::string nesting_limit_message(size_t limit);

// Decodes the text of a JSON string literal (quotes included, UTF-8 with surrogates allowed)
// into UTF-8, lone surrogate escapes as three-byte sequences. Returns none for anything the
// JSON grammar refuses, so the caller can let the full decoder report it.
std::optional<std::string> decode_json_string(std::string_view literal);

// The position of the first "[" or "{" (outside strings) that opens more than `limit`
// containers at once in a complete JSON text, or none. `text` holds `length` code units of
// `width` bytes each.
std::optional<size_t> find_excess_nesting(const void* text, size_t length, int width, size_t limit);

// Appends the code point as UTF-8 (a surrogate as its three-byte sequence).
using text::append_utf8;

}  // namespace pavix::io
