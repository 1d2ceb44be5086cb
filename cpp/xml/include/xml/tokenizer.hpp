// A pull tokenizer for XML 1.0 documents and fragments. It reports each piece of markup as an
// event with its byte positions, checks the markup grammar and that end tags match their
// start tags, and leaves every reference as its own event: it never expands an entity, never
// reads a DTD and never opens anything but the bytes it is given. Character data is handed
// out raw (the reader checks, normalises and copies it once with append_character_data), in
// pieces when it is long, so memory stays bounded by the limits of xml/limits.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/byte_source.hpp"
#include "xml/limits.hpp"

namespace pavix::xml {

enum class EventKind {
  kStartTag,               // name, attributes
  kEmptyTag,               // name, attributes ("<a/>"; no end tag event follows)
  kEndTag,                 // name
  kText,                   // content: raw character data, possibly one piece of a longer run
  kCData,                  // content: the section's body
  kComment,                // content: the comment's body
  kDeclaration,            // content: the pseudo-attributes; encoding: the declared label
  kProcessingInstruction,  // name: the target; content: the data
  kDoctype,                // content: everything between "<!DOCTYPE" and the final ">"
  kReference,              // name: the text between "&" and ";" ("amp", "#x41", "nbsp")
  kEndOfInput,
};

struct Attribute {
  std::string_view name;
  std::string_view value;  // as written, between the quotes
};

// One event. Views point into the tokenizer's buffer and stay valid until the next call.
struct Event {
  EventKind kind = EventKind::kEndOfInput;
  bool white_space = false;  // kText only: the content is white space alone (and not empty)
  std::string_view name;
  std::string_view content;
  std::string_view encoding;                           // kDeclaration only; empty when not declared
  const std::vector<Attribute>* attributes = nullptr;  // tags only
  std::uint64_t begin = 0;                             // byte position of the event's first byte
  std::uint64_t end = 0;                               // byte position just after its last byte
};

class Tokenizer {
 public:
  // Tokenises `source`, which must yield UTF-8 (see decode_input in xml/encoding.hpp). A
  // leading byte-order mark is skipped. `buffer_bytes` is the read buffer's first size: a
  // small document in memory (a unit's fragment) needs no more than its own length.
  explicit Tokenizer(std::unique_ptr<ByteSource> source,
                     std::size_t buffer_bytes = kReadBufferBytes);
  ~Tokenizer();
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // The next event. Throws SyntaxError for malformed markup (with the byte position),
  // ValueError for a breached limit, OSError for a failed read. After a throw the tokenizer
  // must not be used again. After kEndOfInput every call returns kEndOfInput.
  const Event& next();

  // Elements open now (start tags whose end tag has not come yet).
  std::size_t depth() const { return open_names_.size(); }

  // Keeps every byte from `position` on in memory until release_retained(), so that
  // retained() can hand them out later. Keeping stops (and retained_overflowed() turns true)
  // once more than `limit` bytes would be kept: a range that long is refused anyway.
  void retain_from(std::uint64_t position, std::size_t limit);
  void release_retained();
  bool retained_overflowed() const { return retain_overflowed_; }
  // Gives a read buffer grown past kShrinkBufferAboveBytes back to its initial size when
  // what it still holds fits there.
  void shrink_buffer();
  std::size_t buffer_capacity() const { return buffer_.size(); }

  // Bytes [begin, end) of the stream; requires an active retention covering them.
  std::string_view retained(std::uint64_t begin, std::uint64_t end) const;

 private:
  std::size_t available() const { return data_end_ - cursor_; }
  bool fill();                     // reads more; false at the end of input
  bool ensure(std::size_t count);  // at least `count` bytes from the cursor
  std::size_t find_from(std::size_t offset, std::string_view needle, std::size_t limit,
                        const char* what);  // offset from the cursor of `needle`
  [[noreturn]] void fail(const std::string& description, std::size_t offset_from_cursor) const;
  std::uint64_t absolute(std::size_t index) const { return base_ + index; }

  void read_text();
  void read_reference();
  void read_markup();
  // A start tag held whole in the buffer with ASCII names, at most 16 attributes and nothing
  // that the general reading would refuse, read in one pass; false (nothing consumed) for
  // any other, which read_tag's general reading then takes.
  bool read_plain_tag();
  void read_tag();
  void read_end_tag();
  void read_comment();
  void read_cdata();
  void read_doctype();
  void read_processing_instruction();
  void check_doctype_head(std::string_view body) const;
  void parse_declaration(std::size_t begin, std::size_t end);
  void finish(EventKind kind, std::size_t length);

  std::unique_ptr<ByteSource> source_;
  std::vector<char> buffer_;
  std::size_t cursor_ = 0;    // index of the next unread byte
  std::size_t data_end_ = 0;  // index after the last byte read
  std::uint64_t base_ = 0;    // stream position of buffer_[0]
  bool source_done_ = false;
  bool started_ = false;
  bool retaining_ = false;
  bool retain_overflowed_ = false;
  std::uint64_t retain_from_ = 0;
  std::size_t retain_limit_ = 0;

  std::string open_names_data_;          // names of open elements, back to back
  std::vector<std::size_t> open_names_;  // start offset of each in open_names_data_
  std::vector<Attribute> attributes_;
  Event event_;
};

}  // namespace pavix::xml
