#include "html/push_feed.hpp"

#include <new>

#include "html/pending_markup.hpp"

namespace pavix::html {
namespace {

// Bytes held back before the parser is made, so that a byte-order mark or an encoding
// declaration at the start is seen however the input is cut.
constexpr std::size_t kPreludeBytes = 4;

}  // namespace

PushFeed::PushFeed(htmlSAXHandler* sax, void* user_data, void* owner)
    : sax_(sax), user_data_(user_data), owner_(owner) {}

PushFeed::~PushFeed() {
  if (parser_) {
    if (parser_->myDoc) xmlFreeDoc(parser_->myDoc);
    parser_->myDoc = nullptr;
    htmlFreeParserCtxt(parser_);
  }
}

void PushFeed::create_parser(const char* bytes, std::size_t size) {
  parser_ = htmlCreatePushParserCtxt(sax_, user_data_, bytes, static_cast<int>(size), nullptr,
                                     XML_CHAR_ENCODING_NONE);
  if (!parser_) throw std::bad_alloc();
  htmlCtxtUseOptions(
      parser_, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  parser_->_private = owner_;
}

void PushFeed::rethrow_pending() {
  if (pending_) {
    std::exception_ptr error = std::move(pending_);
    pending_ = nullptr;
    std::rethrow_exception(error);
  }
}

void PushFeed::fail(std::exception_ptr error) {
  if (!pending_) pending_ = std::move(error);
  if (parser_) xmlStopParser(parser_);
}

void PushFeed::feed(const char* bytes, std::size_t size) {
  if (!parser_) {
    prelude_.append(bytes, size);
    if (prelude_.size() < kPreludeBytes) return;
    create_parser(prelude_.data(), prelude_.size());
    prelude_.clear();
    rethrow_pending();
    return;
  }
  rescan_pending_markup(parser_);
  htmlParseChunk(parser_, bytes, static_cast<int>(size), 0);
  rethrow_pending();
}

void PushFeed::finish() {
  if (!parser_) create_parser(prelude_.data(), prelude_.size());
  htmlParseChunk(parser_, nullptr, 0, 1);
  rethrow_pending();
}

}  // namespace pavix::html
