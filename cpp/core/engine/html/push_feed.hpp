// A libxml2 HTML push parser fed in chunks, as both passes over a page use it: the first bytes
// are held back until the encoding can be sniffed, the page reaches the parser decoded to
// UTF-8, a stalled scan is restarted, and an exception thrown by a SAX callback is kept, stops
// the parser and comes out of feed() or finish().
#pragma once

#include <libxml/HTMLparser.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "html/page_decoder.hpp"

namespace pavix::html {

class PushFeed {
 public:
  // `user_data` is what the callbacks receive as their context (the parser itself when it is
  // null); `owner` is kept in the parser's `_private`.
  PushFeed(htmlSAXHandler* sax, void* user_data, void* owner);
  ~PushFeed();
  PushFeed(const PushFeed&) = delete;
  PushFeed& operator=(const PushFeed&) = delete;

  void feed(const char* bytes, std::size_t size);
  // Ends the input; the parser is made first when fewer bytes than the prelude came.
  void finish();
  // Called from a callback that caught an exception: keeps the first one and stops parsing.
  void fail(std::exception_ptr error);
  bool failed() const { return static_cast<bool>(pending_); }
  htmlParserCtxtPtr parser() const { return parser_; }

 private:
  void create_parser(const char* bytes, std::size_t size);
  // Decodes `bytes` to UTF-8 and parses them; `last` ends the input.
  void parse_decoded(std::string_view bytes, bool last);
  void rethrow_pending();

  htmlSAXHandler* sax_;
  void* user_data_;
  void* owner_;
  htmlParserCtxtPtr parser_ = nullptr;
  std::string prelude_;  // the first bytes, held until the encoding can be sniffed
  std::unique_ptr<PageDecoder> decoder_;
  std::exception_ptr pending_;
};

}  // namespace pavix::html
