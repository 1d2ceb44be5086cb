// The streaming writer of JSON i18n regeneration: one value of the original is read from the
// pull reader and written again, token by token. Member names, numbers, literals and strings
// without a replacement keep their exact source text; only the white space between tokens
// is regenerated, in the layout of the indent (none: everything on one line without spaces).
// A string value whose path has a replacement for the locale slot is written in its place.
//
// A path is the member names from the top of the translation tree down to the value; array
// elements add nothing, so every element of an array has the array's path.
//
// Failures: io::JsonReadError from the reader (with the reader's messages and the nesting,
// separator and member-name messages below), json_i18n::InvalidJsonString for a token the
// JSON decoder refuses, whatever the poll or the lookup throws.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/json_pull_reader.hpp"
#include "json_i18n/leaf_walk.hpp"

namespace pavix::regen::json {

// Where written bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void put(std::string_view bytes) = 0;
};

// A buffered output on a file descriptor the caller owns; `flush` must be called at the end
// (a sink dropped without it loses its buffer, as a failed run should).
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}
  void put(std::string_view bytes) override;
  // Writes the buffer out; throws pavix::OSError.
  void flush();

 private:
  int descriptor_;
  std::string buffer_;
};

// Drops everything: a value read only to be checked.
class DiscardSink final : public ByteSink {
 public:
  void put(std::string_view) override {}
};

// The replacement of the string value at a path for a locale slot, or null. The pointer
// stays valid until the next call.
class ReplacementLookup {
 public:
  virtual ~ReplacementLookup() = default;
  virtual const std::string* find(const std::vector<std::string>& path, std::size_t slot) = 0;
};

// Tests for cancellation; throws to stop the run.
using Poll = std::function<void()>;

struct WriterOptions {
  std::optional<std::size_t> indent;  // none: the compact layout
  json_i18n::ReaderLimits limits;
  const Poll* poll = nullptr;  // may be null
};

class ValueWriter {
 public:
  ValueWriter(io::JsonPullReader& reader, ByteSink& output, WriterOptions options)
      : reader_(reader), output_(output), options_(options) {}

  // Consumes one value (white space before it included) and writes it at `depth`. With a
  // `slot`, string values whose path has a replacement in `lookup` are replaced; without
  // one nothing is looked up. `path` is the path of the value and is restored on return.
  void write_value(std::vector<std::string>& path, std::optional<std::size_t> slot,
                   ReplacementLookup* lookup, std::size_t depth);

  // The raw text and the decoded name of the member name at the reader's position.
  std::pair<std::string, std::string> read_raw_member_name();

  void write_item_prefix(bool wrote_item, std::size_t depth);
  void write_line_break(std::size_t depth);
  void write_name_separator();
  void write_raw(std::string_view text) { output_.put(text); }
  void write_json_string(std::string_view text);

  std::size_t applied() const { return applied_; }
  // Member values written with a slot that are no string and no object (arrays, numbers,
  // literals) and took no replacement: values the JSON i18n reader reads no unit from.
  std::size_t skipped() const { return skipped_; }

 private:
  void write_object(std::vector<std::string>& path, std::optional<std::size_t> slot,
                    ReplacementLookup* lookup, std::size_t depth);
  void write_array(std::vector<std::string>& path, std::optional<std::size_t> slot,
                   ReplacementLookup* lookup, std::size_t depth);
  void poll();

  io::JsonPullReader& reader_;
  ByteSink& output_;
  WriterOptions options_;
  std::size_t polls_ = 0;
  std::size_t applied_ = 0;
  std::size_t skipped_ = 0;
};

// True when `token` (UTF-8, surrogates allowed) is one whole JSON value as the interpreter's
// decoder reads it (NaN, Infinity and -Infinity included).
bool is_json_value(std::string_view token);

}  // namespace pavix::regen::json
