// A libxml2 HTML push parser fed in chunks, as both passes over a page use it. The bytes
// reach the parser in blocks of a fixed size whatever the reads that brought them, so that a
// page gives the same events read at once or a byte at a time; the encoding is sniffed from
// the first block; the page reaches the parser decoded to UTF-8 and mended where libxml2
// reads markup otherwise than browsers (MarkupMend); a stalled scan is restarted; and an
// exception thrown by a SAX callback is kept, stops the parser and comes out of feed() or
// finish().
//
// An encoding that was only guessed (no byte-order mark, no declaration in the first 1024
// bytes) is tentative, as in browsers: a meta element that declares another one makes the
// page read again from its start in that encoding, as long as the owner has given nothing
// out yet. Until then the bytes are kept for that new start.
#pragma once

#include <libxml/HTMLparser.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "html/markup_mend.hpp"
#include "html/page_decoder.hpp"

namespace pavix::html {

// Bytes that reach the parser at a time.
inline constexpr std::size_t kParseBlockBytes = 65536;
// Most bytes kept for a new start while the encoding is tentative.
inline constexpr std::size_t kMaxReplayBytes = 4u * 1024u * 1024u;

// Whether a start of "p" reported to a start-element callback was implied by libxml2 for
// text outside any element (browsers keep such text in the body, outside any paragraph), not
// written in the page. Only a "p" without attributes can be one; a written one has its "<p"
// right before the parser's position.
bool implied_paragraph(htmlParserCtxtPtr parser, const xmlChar* name, const xmlChar** attributes);

class PushFeed {
 public:
  // `user_data` is what the callbacks receive as their context (the parser itself when it is
  // null); `owner` is kept in the parser's `_private`. `label` names the page in errors.
  PushFeed(htmlSAXHandler* sax, void* user_data, void* owner, std::string label = "<stream>");
  ~PushFeed();
  PushFeed(const PushFeed&) = delete;
  PushFeed& operator=(const PushFeed&) = delete;

  // Before the first feed: the page's encoding is known (no sniffing, no new start).
  void set_encoding(std::string encoding);
  void set_label(std::string label) { label_ = std::move(label); }
  // Before the first feed: called before the page is read again from its start, so that the
  // owner forgets what the first reading gave it.
  void on_restart(std::function<void()> restart) { restart_ = std::move(restart); }

  void feed(const char* bytes, std::size_t size);
  // Ends the input.
  void finish();
  // Called from a callback that caught an exception: keeps the first one and stops parsing.
  void fail(std::exception_ptr error);
  bool failed() const { return static_cast<bool>(pending_); }
  htmlParserCtxtPtr parser() const { return parser_; }

  // From a start-element callback, for a meta element's attributes: true when the page is to
  // be read again in the encoding the element declares (the callback then does nothing more).
  bool meta_changes_encoding(const xmlChar** attributes);
  // The encoding is final: the owner has given out what it read.
  void settle();
  // The encoding the page is read in (empty before the first block).
  const std::string& encoding() const { return encoding_; }

 private:
  void consume(std::string_view block, bool last);
  void make_parser();
  void free_parser();
  // Decodes `bytes` to UTF-8, mends and parses them; `last` ends the input.
  void parse(std::string_view bytes, bool last);
  void read_again(bool last);
  void rethrow_pending();

  htmlSAXHandler* sax_;
  void* user_data_;
  void* owner_;
  std::string label_;
  std::function<void()> restart_;
  htmlParserCtxtPtr parser_ = nullptr;
  std::string waiting_;  // bytes short of a block
  std::string encoding_;
  std::size_t mark_length_ = 0;  // byte-order mark still to skip
  bool tentative_ = false;
  std::string replay_;  // the bytes read while the encoding is tentative
  std::optional<std::string> reread_in_;
  std::unique_ptr<PageDecoder> decoder_;
  std::unique_ptr<MarkupMend> mend_;
  std::exception_ptr pending_;
};

}  // namespace pavix::html
