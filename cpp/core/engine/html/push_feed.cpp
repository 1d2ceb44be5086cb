/*
 * Cuts a page's bytes into blocks, decodes and mends each one and pushes it as UTF-8 into
 * libxml2's HTML parser. The first block decides the encoding unless one was set. While that
 * choice is tentative the raw blocks are also kept, so that a meta element naming another encoding
 * can have the page read again from its start. Errors raised during a parse are parked and
 * rethrown once the parser has returned. Input comes through feed, and finish ends it.
 */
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

bool known_encoding(const std::string& name) {
  return PageDecoder(name).opened();
}

// The first match wins. An attribute without a value gives an empty view, a missing one nullopt.
// `name` must be lower case, and the view points into the parser's own memory.
std::optional<std::string_view> find_attribute(const xmlChar** attributes, std::string_view name) {
  std::optional<std::string_view> found;
  for (const xmlChar** at = attributes; at && at[0]; at += 2) {
    std::string key(reinterpret_cast<const char*>(at[0]));
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (key == name && !found) {
      found = at[1] ? std::string_view(reinterpret_cast<const char*>(at[1])) : std::string_view();
    }
  }
  return found;
}

bool is_blank(xmlChar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

// Tells a p element the parser opened by itself from one written in the page, by looking back from
// the read position. For "<p >" it steps over ">" and the blank, finds "<p" and returns false;
// after plain text it finds none and returns true. It has to run while the parser still stands at
// that tag.
bool implied_paragraph(htmlParserCtxtPtr parser, const xmlChar* name, const xmlChar** attributes) {
  if (attributes || xmlStrcasecmp(name, BAD_CAST "p") != 0) return false;
  const xmlParserInputPtr input = parser->input;
  if (!input || !input->cur || !input->base) return false;
  const xmlChar* at = input->cur;
  if (at > input->base && at[-1] == '>') --at;
  if (at > input->base && at[-1] == '/') --at;
  while (at > input->base && is_blank(at[-1])) --at;
  return !(at - input->base >= 2 && (at[-1] == 'p' || at[-1] == 'P') && at[-2] == '<');
}

PushFeed::PushFeed(htmlSAXHandler* sax, void* user_data, void* owner, std::string label)
    : sax_(sax), user_data_(user_data), owner_(owner), label_(std::move(label)) {}

PushFeed::~PushFeed() {
  free_parser();
}

void PushFeed::free_parser() {
  if (!parser_) return;
  // htmlFreeParserCtxt leaves the document alone, so it is freed separately.
  if (parser_->myDoc) xmlFreeDoc(parser_->myDoc);
  parser_->myDoc = nullptr;
  htmlFreeParserCtxt(parser_);
  parser_ = nullptr;
}

void PushFeed::set_encoding(std::string encoding) {
  encoding_ = std::move(encoding);
}

void PushFeed::make_parser() {
  decoder_ = std::make_unique<PageDecoder>(encoding_);
  if (!decoder_->opened()) {
    encoding_ = "windows-1252";
    decoder_ = std::make_unique<PageDecoder>(encoding_);
  }
  mend_ = std::make_unique<MarkupMend>(label_);
  parser_ = htmlCreatePushParserCtxt(sax_, user_data_, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
  if (!parser_) throw std::bad_alloc();
  // The parser is given UTF-8 alone: a meta element met later must not switch the decoding.
  // The depth of the tree is bounded by the passes themselves.
  htmlCtxtUseOptions(parser_, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                  HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
  // Set on the field directly, as it is not among the HTML options; it lifts libxml2's built-in
  // size limits.
  parser_->options |= XML_PARSE_HUGE;
  parser_->_private = owner_;
  if (xmlCharEncodingHandlerPtr utf8 = xmlFindCharEncodingHandler("UTF-8")) {
    xmlSwitchToEncoding(parser_, utf8);
  }
}

void PushFeed::parse(std::string_view bytes, bool last) {
  // The mark may span blocks: with 3 bytes to skip and a block of 2, one is left for the next
  // block.
  const std::size_t skip = std::min(mark_length_, bytes.size());
  mark_length_ -= skip;
  bytes.remove_prefix(skip);
  rescan_pending_markup(parser_);
  const std::string text = mend_->mend(decoder_->decode(bytes, last), last);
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

// Only the first error is kept. It cannot be thrown through libxml2's C frames, so it waits for
// rethrow_pending.
void PushFeed::fail(std::exception_ptr error) {
  if (!pending_) pending_ = std::move(error);
  if (parser_) xmlStopParser(parser_);
}

bool PushFeed::meta_changes_encoding(const xmlChar** attributes) {
  if (!tentative_ || failed()) return false;
  const std::optional<std::string> declared =
      meta_encoding(find_attribute(attributes, "charset"), find_attribute(attributes, "http-equiv"),
                    find_attribute(attributes, "content"), &known_encoding);
  if (!declared) return false;
  if (*declared == encoding_) {
    settle();
    return false;
  }
  // Only noted here: this runs inside a parser callback, where the parser cannot be freed. consume
  // starts the new reading after the parse returns.
  reread_in_ = *declared;
  xmlStopParser(parser_);
  return true;
}

void PushFeed::settle() {
  tentative_ = false;
  replay_.clear();
  replay_.shrink_to_fit();
}

void PushFeed::read_again(bool last) {
  // Taken out before settle empties replay_. Settling also keeps a meta element in the second
  // reading from starting a third.
  std::string replay = std::move(replay_);
  settle();
  encoding_ = std::move(*reread_in_);
  reread_in_.reset();
  free_parser();
  if (restart_) restart_();
  make_parser();
  // Runs once even for an empty replay when the input has ended, as the parser still needs its
  // closing call.
  for (std::size_t at = 0; at < replay.size() || (last && at == 0); at += kParseBlockBytes) {
    const std::size_t size = std::min(kParseBlockBytes, replay.size() - at);
    parse(std::string_view(replay).substr(at, size), last && at + size >= replay.size());
    if (failed()) return;
  }
}

void PushFeed::consume(std::string_view block, bool last) {
  if (!parser_) {
    const SniffedEncoding sniffed = sniff_encoding(block, &known_encoding);
    if (encoding_.empty()) {
      encoding_ = sniffed.name;
      mark_length_ = sniffed.mark_length;
      tentative_ = !sniffed.certain;
    } else if (sniffed.certain && sniffed.name == encoding_) {
      // A page read again in the encoding its byte-order mark gave: the mark is no text
      // this time either, or the elements after it would be counted otherwise.
      mark_length_ = sniffed.mark_length;
    }
    make_parser();
  }
  // Stored before parsing, since a meta element in this very block may call for the replay. A page
  // that outgrows the limit keeps its current encoding.
  if (tentative_) {
    if (replay_.size() + block.size() > kMaxReplayBytes) {
      settle();
    } else {
      replay_.append(block);
    }
  }
  parse(block, last);
  if (reread_in_) read_again(last);
  rethrow_pending();
}

// Leaves less than one block in waiting_, so block borders do not depend on how the caller slices
// the input: with blocks of 100, 30 bytes waiting and 180 more give two blocks and leave 10.
void PushFeed::feed(const char* bytes, std::size_t size) {
  if (waiting_.empty() && size >= kParseBlockBytes) {
    // Whole blocks straight from the caller's buffer.
    std::size_t at = 0;
    for (; size - at >= kParseBlockBytes; at += kParseBlockBytes) {
      consume(std::string_view(bytes + at, kParseBlockBytes), false);
    }
    waiting_.assign(bytes + at, size - at);
    return;
  }
  waiting_.append(bytes, size);
  if (waiting_.size() < kParseBlockBytes) return;
  std::string block = std::move(waiting_);
  waiting_.clear();
  std::size_t at = 0;
  for (; block.size() - at >= kParseBlockBytes; at += kParseBlockBytes) {
    consume(std::string_view(block).substr(at, kParseBlockBytes), false);
  }
  waiting_.assign(block, at);
}

// Consumes even an empty remainder, so that the parser gets its closing call.
void PushFeed::finish() {
  std::string block = std::move(waiting_);
  waiting_.clear();
  consume(block, true);
}

}  // namespace pavix::html
