#include "html/push_feed.hpp"

#include <libxml/encoding.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <new>

#include "html/encoding_sniff.hpp"
#include "html/page_decoder.hpp"
#include "html/pending_markup.hpp"

namespace pavix::html {
namespace {

// Bytes held back before the parser is made, so that the encoding is sniffed from the same
// bytes however the input is cut.
constexpr std::size_t kPreludeBytes = kEncodingScanBytes;

bool known_encoding(const std::string& name) {
  return PageDecoder(name).opened();
}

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
  const SniffedEncoding encoding = sniff_encoding(std::string_view(bytes, size), &known_encoding);
  decoder_ = std::make_unique<PageDecoder>(encoding.name);
  if (!decoder_->opened()) decoder_ = std::make_unique<PageDecoder>("windows-1252");
  parser_ = htmlCreatePushParserCtxt(sax_, user_data_, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
  if (!parser_) throw std::bad_alloc();
  // The parser is given UTF-8 alone: a meta element met later must not switch the decoding.
  // The depth of the tree is bounded by the passes themselves.
  htmlCtxtUseOptions(parser_, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                  HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
  parser_->options |= XML_PARSE_HUGE;
  parser_->_private = owner_;
  if (xmlCharEncodingHandlerPtr utf8 = xmlFindCharEncodingHandler("UTF-8")) {
    xmlSwitchToEncoding(parser_, utf8);
  }
  const std::size_t skip = std::min(encoding.mark_length, size);
  parse_decoded(std::string_view(bytes + skip, size - skip), false);
}

void PushFeed::parse_decoded(std::string_view bytes, bool last) {
  const std::string text = decoder_->decode(bytes, last);
  if (!text.empty() || last) {
    htmlParseChunk(parser_, text.data(), static_cast<int>(text.size()), last ? 1 : 0);
  }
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
  parse_decoded(std::string_view(bytes, size), false);
  rethrow_pending();
}

void PushFeed::finish() {
  if (!parser_) create_parser(prelude_.data(), prelude_.size());
  rethrow_pending();
  parse_decoded({}, true);
  rethrow_pending();
}

}  // namespace pavix::html
