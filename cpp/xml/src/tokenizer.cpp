/*
 * Cuts a byte stream into XML events, one for each call of next, without building a tree. One
 * buffer holds the bytes: cursor_ marks the current construct, data_end_ the end of what has been
 * read, and base_ the input position of the buffer's first byte. The readers find the end of their
 * construct, refilling as needed, then point the event into the buffer and let finish move the
 * cursor. Those views hold only until the next call, since a refill may move the bytes. Names of
 * open elements are copied aside so that end tags can be matched.
 */
#include "xml/tokenizer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "xml/characters.hpp"
#include "xml/errors.hpp"
#include "xml/limits.hpp"

namespace pavix::xml {
namespace {

inline bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes that stop the scan for the end of a tag outside attribute values.
constexpr std::array<bool, 256> make_tag_stops() {
  std::array<bool, 256> stops{};
  stops['<'] = stops['>'] = stops['"'] = stops['\''] = true;
  return stops;
}
// Index this with an unsigned char, since a plain char may be negative for bytes from 0x80 up.
constexpr std::array<bool, 256> kTagStops = make_tag_stops();

// The first occurrence of `needle` in [from, to), or `to`.
const char* search(const char* from, const char* to, std::string_view needle) {
  // memchr looks only where the whole needle still fits, so memcmp never reads past the end: with
  // 10 bytes and a needle of 3, rest is 2 and the first 8 positions are tried. The needle must not
  // be empty, or rest would wrap around.
  const std::size_t rest = needle.size() - 1;
  while (to - from > static_cast<std::ptrdiff_t>(rest)) {
    const void* hit = std::memchr(from, needle[0], static_cast<std::size_t>(to - from) - rest);
    if (!hit) break;
    const char* at = static_cast<const char*>(hit);
    if (std::memcmp(at + 1, needle.data() + 1, rest) == 0) return at;
    from = at + 1;
  }
  return to;
}

// Checks the form only. After '#' any ASCII letters and digits pass, so #xyz is accepted here and
// left to the code that decodes it; a lone '#' is refused.
bool is_reference_body(std::string_view body) {
  if (!body.empty() && body[0] == '#') {
    if (body.size() < 2) return false;
    for (std::size_t i = 1; i < body.size(); ++i) {
      const char c = body[i];
      if (!((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))) return false;
    }
    return true;
  }
  return is_xml_name(body);
}

}  // namespace

Tokenizer::Tokenizer(std::unique_ptr<ByteSource> source, std::size_t buffer_bytes)
    : source_(std::move(source)) {
  // The minimum matters: a buffer of size 0 would stay at 0 when fill doubles it, and a read into
  // no space would look like the end of the input.
  buffer_.resize(std::max<std::size_t>(buffer_bytes, 64));
}

Tokenizer::~Tokenizer() = default;

void Tokenizer::fail(const std::string& description, std::size_t offset_from_cursor) const {
  throw SyntaxError(description, absolute(cursor_ + offset_from_cursor));
}

// Makes room and reads more bytes; false means the end of the input, which is remembered so that
// the source is not asked again. Offsets counted from cursor_ stay right across this call, but
// pointers and views into buffer_ do not, so callers fetch them again.
bool Tokenizer::fill() {
  if (source_done_) return false;
  // A retained range that has outgrown its limit is given up here, so it no longer forces the
  // buffer to grow, and the loss is recorded.
  if (retaining_ && absolute(cursor_) - retain_from_ > retain_limit_) {
    retaining_ = false;
    retain_overflowed_ = true;
  }
  std::size_t keep = cursor_;
  if (retaining_) keep = std::min<std::size_t>(keep, retain_from_ - base_);
  // Bytes before keep are done with and make way. With cursor_ 100, data_end_ 160, base_ 1000 and
  // nothing retained, the three become 0, 60 and 1100, so the cursor still stands at input
  // position 1100.
  if (keep > 0) {
    std::memmove(buffer_.data(), buffer_.data() + keep, data_end_ - keep);
    cursor_ -= keep;
    data_end_ -= keep;
    base_ += keep;
  }
  // The buffer can still be full after the move, when one construct or a retained range takes up
  // all of it, and only then does it grow.
  if (data_end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const std::size_t got = source_->read(buffer_.data() + data_end_, buffer_.size() - data_end_);
  if (got == 0) {
    source_done_ = true;
    return false;
  }
  data_end_ += got;
  return true;
}

// False means the input ends before count bytes; whatever is there can still be read.
bool Tokenizer::ensure(std::size_t count) {
  while (available() < count) {
    if (!fill()) return false;
  }
  return true;
}

// The result counts from cursor_, not from offset, and npos means the input ended first.
std::size_t Tokenizer::find_from(std::size_t offset, std::string_view needle, std::size_t limit,
                                 const char* what) {
  for (;;) {
    // Too few bytes for the needle skip the search, which also keeps the subtraction below from
    // wrapping around. After 10 bytes were searched in vain for "-->", the search resumes at 10 -
    // 3 + 1 = 8, because the last two bytes may begin a match.
    if (available() >= offset + needle.size()) {
      const char* start = buffer_.data() + cursor_ + offset;
      const char* stop = buffer_.data() + data_end_;
      const char* hit = search(start, stop, needle);
      if (hit != stop) {
        const std::size_t at = static_cast<std::size_t>(hit - (buffer_.data() + cursor_));
        if (at > limit) throw_error(ErrorCode::xml_limit_exceeded, what, limit);
        return at;
      }
      // Resume where the needle could still start.
      offset = available() - needle.size() + 1;
    }
    // Testing the limit before reading more stops a construct without an end from growing the
    // buffer further and further.
    if (offset > limit) throw_error(ErrorCode::xml_limit_exceeded, what, limit);
    if (!fill()) return std::string_view::npos;
  }
}

// Readers call this last, because their offsets count from the cursor that moves here. No bytes
// are moved, so views already set in the event remain good.
void Tokenizer::finish(EventKind kind, std::size_t length) {
  event_.kind = kind;
  event_.begin = absolute(cursor_);
  event_.end = absolute(cursor_ + length);
  cursor_ += length;
}

const Event& Tokenizer::next() {
  // Clearing the event keeps names or attributes of the previous one from showing through.
  event_ = Event{};
  if (!started_) {
    started_ = true;
    // A UTF-8 byte order mark is skipped once, at the very start, but positions still count its
    // three bytes. Input shorter than that simply goes on as ordinary content.
    if (ensure(3) && std::memcmp(buffer_.data() + cursor_, "\xEF\xBB\xBF", 3) == 0) cursor_ += 3;
  }
  // Further calls after the end give kEndOfInput again, since fill keeps returning false.
  if (available() == 0 && !fill()) {
    event_.kind = EventKind::kEndOfInput;
    event_.begin = event_.end = absolute(cursor_);
    return event_;
  }
  const char first = buffer_[cursor_];
  if (first == '<') {
    read_markup();
  } else if (first == '&') {
    read_reference();
  } else {
    read_text();
  }
  return event_;
}

void Tokenizer::read_text() {
  // Indentation between tags: white space up to the next '<', found without a library call.
  {
    const char* p = buffer_.data() + cursor_;
    const std::size_t n = available();
    std::size_t k = 0;
    while (k < n && is_space(p[k])) ++k;
    // White space that reaches the end of the buffer may go on, so it is left to the general scan.
    // That scan does not set white_space, so an unset flag does not prove that the text holds
    // other characters.
    if (k > 0 && k < n && p[k] == '<') {
      event_.content = std::string_view(p, k);
      event_.white_space = true;
      finish(EventKind::kText, k);
      return;
    }
  }
  // The bytes before scanned are known to hold neither '<' nor '&', so a refill does not start the
  // scan over.
  std::size_t scanned = 0;
  for (;;) {
    const char* p = buffer_.data() + cursor_ + scanned;
    const std::size_t n = available() - scanned;
    const void* lt = std::memchr(p, '<', n);
    const std::size_t until = lt ? static_cast<const char*>(lt) - p : n;
    // Looking for '&' only before the '<' makes the nearer one end the text: for ab&c<d the stop
    // is 2.
    const void* amp = std::memchr(p, '&', until);
    if (amp || lt) {
      const std::size_t stop = scanned + (amp ? static_cast<const char*>(amp) - p : until);
      event_.content = std::string_view(buffer_.data() + cursor_, stop);
      finish(EventKind::kText, stop);
      return;
    }
    scanned += n;
    // Long text is handed out in pieces rather than collected whole, so consumers must expect
    // several text events in a row.
    if (scanned >= kTextChunkBytes) {
      // Cut at a character boundary, never after "]" or CR, so that "]]>" and CR LF are
      // always seen within one piece.
      const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data() + cursor_);
      // If the cut lands on the second byte of a two-byte character, it moves back one so that the
      // character goes whole into the next piece. If it lands on the '>' of "]]>", it moves back
      // over both brackets, and they stay with the '>'.
      std::size_t cut = scanned - 4;
      while (cut > 0 && (b[cut] & 0xC0) == 0x80) --cut;
      while (cut > 0 && (b[cut - 1] == ']' || b[cut - 1] == '\r')) --cut;
      // Zero means no boundary was found, as in a run made up of ']' alone; reading on avoids an
      // empty event that would not move the cursor.
      if (cut > 0) {
        event_.content = std::string_view(buffer_.data() + cursor_, cut);
        finish(EventKind::kText, cut);
        return;
      }
    }
    if (!fill()) {
      event_.content = std::string_view(buffer_.data() + cursor_, scanned);
      finish(EventKind::kText, scanned);
      return;
    }
  }
}

// For &amp; the semicolon is at offset 4, the name is the 3 bytes between, and the event covers 5.
void Tokenizer::read_reference() {
  const std::size_t semicolon = find_from(1, ";", kMaxNameBytes + 2, "XML entity reference");
  if (semicolon == std::string_view::npos) fail("unterminated entity reference", 0);
  const std::string_view body(buffer_.data() + cursor_ + 1, semicolon - 1);
  if (!is_reference_body(body)) fail("malformed entity reference", 0);
  event_.name = body;
  finish(EventKind::kReference, semicolon + 1);
}

void Tokenizer::read_markup() {
  if (!ensure(2)) fail("unexpected end of input after '<'", 0);
  const char second = buffer_[cursor_ + 1];
  if (second == '/') return read_end_tag();
  if (second == '?') return read_processing_instruction();
  if (second == '!') {
    // Nine bytes are the length of both "<![CDATA[" and "<!DOCTYPE". The result is ignored because
    // a shorter construct may end the input: <!----> has only 7 bytes.
    ensure(9);
    const std::string_view head(buffer_.data() + cursor_, std::min<std::size_t>(available(), 9));
    if (head.substr(0, 4) == "<!--") return read_comment();
    if (head == "<![CDATA[") return read_cdata();
    if (head == "<!DOCTYPE") return read_doctype();
    fail("malformed markup declaration", 0);
  }
  read_tag();
}

// Fast path for a start tag that lies whole in the buffer. It neither refills nor reports errors:
// whatever it cannot settle, be it a tag cut off by the end of the buffer, a name that
// ascii_name_prefix does not cover or a malformed tag, gives false, and read_tag starts again from
// the cursor. Until it succeeds it changes nothing but attributes_, which read_tag clears.
bool Tokenizer::read_plain_tag() {
  const char* tag = buffer_.data() + cursor_;
  const std::size_t n = std::min(available(), kMaxTagBytes);
  std::size_t at = 1 + ascii_name_prefix(tag + 1, n - 1);
  const std::string_view name(tag + 1, at - 1);
  if (name.empty() || name.size() > kMaxNameBytes || open_names_.size() == kMaxDepth) return false;
  attributes_.clear();
  for (;;) {
    const std::size_t space_start = at;
    while (at < n && is_space(tag[at])) ++at;
    if (at == n) return false;
    if (tag[at] == '>' || tag[at] == '/') {
      const bool empty = tag[at] == '/';
      if (empty && (at + 1 == n || tag[at + 1] != '>')) return false;
      for (std::size_t a = 1; a < attributes_.size(); ++a) {
        for (std::size_t b = 0; b < a; ++b) {
          if (attributes_[a].name == attributes_[b].name) return false;
        }
      }
      event_.name = name;
      event_.attributes = &attributes_;
      if (!empty) {
        // Each entry is the offset where a name starts in open_names_data_: after <ab><c> the
        // offsets are 0 and 2 and the data is abc. The name is copied because the buffer may move
        // before the end tag comes.
        open_names_.push_back(open_names_data_.size());
        open_names_data_.append(name);
      }
      finish(empty ? EventKind::kEmptyTag : EventKind::kStartTag, at + (empty ? 2 : 1));
      return true;
    }
    // A missing space means attributes run together or a name with a byte that ascii_name_prefix
    // does not take. The cap of 16 attributes holds the pairwise comparison above to 120 pairs.
    if (at == space_start || attributes_.size() == 16) return false;
    const std::size_t name_start = at;
    at += ascii_name_prefix(tag + at, n - at);
    const std::string_view attribute_name(tag + name_start, at - name_start);
    if (attribute_name.empty() || attribute_name.size() > kMaxNameBytes) return false;
    while (at < n && is_space(tag[at])) ++at;
    if (at == n || tag[at] != '=') return false;
    ++at;
    while (at < n && is_space(tag[at])) ++at;
    if (at == n || (tag[at] != '"' && tag[at] != '\'')) return false;
    const std::size_t value_start = at + 1;
    const auto* close =
        static_cast<const char*>(std::memchr(tag + value_start, tag[at], n - value_start));
    if (close == nullptr) return false;
    const std::string_view value(tag + value_start, close - (tag + value_start));
    // A '<' in a value is an error, but read_tag finds it again and reports it with its position.
    if (value.find('<') != std::string_view::npos) return false;
    for (std::size_t amp = value.find('&'); amp != std::string_view::npos;
         amp = value.find('&', amp + 1)) {
      const std::size_t semicolon = value.find(';', amp + 1);
      if (semicolon == std::string_view::npos ||
          !is_reference_body(value.substr(amp + 1, semicolon - amp - 1))) {
        return false;
      }
    }
    attributes_.push_back({attribute_name, value});
    at = static_cast<std::size_t>(close - tag) + 1;
  }
}

void Tokenizer::read_tag() {
  if (read_plain_tag()) return;
  // Find the closing '>' outside quotes first, so the tag can be parsed in one piece.
  std::size_t i = 1;
  // The open quote character, or 0 outside quotes. Like i it survives a refill, so the scan goes
  // on where it stopped, even in the middle of a value.
  char quote = 0;
  for (;;) {
    if (i >= available()) {
      if (i > kMaxTagBytes)
        throw_error(ErrorCode::xml_limit_exceeded, "XML start tag", kMaxTagBytes);
      if (!fill()) fail("unexpected end of input inside a tag", 0);
      continue;
    }
    const char* p = buffer_.data() + cursor_;
    const std::size_t n = available();
    if (quote) {
      // The closing quote, and no '<' before it.
      const void* close = std::memchr(p + i, quote, n - i);
      // Without a closing quote in the buffer, everything up to its end belongs to the value;
      // quote stays set and the next round refills.
      const std::size_t stop = close ? static_cast<const char*>(close) - p : n;
      if (const void* lt = std::memchr(p + i, '<', stop - i)) {
        fail("'<' is not permitted in an attribute value", static_cast<const char*>(lt) - p);
      }
      i = stop;
      if (close) {
        quote = 0;
        ++i;
      }
      continue;
    }
    while (i < n && !kTagStops[static_cast<unsigned char>(p[i])]) ++i;
    if (i == n) continue;
    const char c = p[i];
    if (c == '>') break;
    if (c == '<') fail("'<' is not permitted inside a tag", i);
    // Of the four stop bytes only the two quotes are left at this point.
    quote = c;
    ++i;
  }
  // i is now the offset of the closing '>'. Nothing below refills the buffer, so tag and the views
  // made from it hold until the event is delivered.
  const std::size_t length = i + 1;
  const char* tag = buffer_.data() + cursor_;
  std::size_t at = 1 + ascii_name_prefix(tag + 1, i - 1);
  // True when ascii_name_prefix covered the whole name, which spares the full check by
  // is_xml_name. Otherwise the name runs to the next white space or '/' and is checked in full.
  const bool plain_name = at > 1 && (at == i || is_space(tag[at]) || tag[at] == '/');
  if (!plain_name) {
    while (at < i && !is_space(tag[at]) && tag[at] != '/') ++at;
  }
  const std::string_view name(tag + 1, at - 1);
  if (name.size() > kMaxNameBytes)
    throw_error(ErrorCode::xml_limit_exceeded, "XML name", kMaxNameBytes);
  if (!plain_name && !is_xml_name(name)) fail("malformed element name", 1);
  attributes_.clear();
  bool empty = false;
  for (;;) {
    const std::size_t space_start = at;
    while (at < i && is_space(tag[at])) ++at;
    if (at == i) break;
    if (tag[at] == '/') {
      // Only the last byte before '>' may be a '/', so <a / b="1"> fails here.
      if (at + 1 != i) fail("'/' is not followed by '>' in a tag", at);
      empty = true;
      break;
    }
    if (at == space_start) fail("attributes must be separated by white space", at);
    const std::size_t name_start = at;
    at += ascii_name_prefix(tag + at, i - at);
    const bool plain_attribute_name =
        at > name_start && (at == i || is_space(tag[at]) || tag[at] == '=' || tag[at] == '/');
    if (!plain_attribute_name) {
      while (at < i && !is_space(tag[at]) && tag[at] != '=' && tag[at] != '/') ++at;
    }
    const std::string_view attribute_name(tag + name_start, at - name_start);
    if (attribute_name.size() > kMaxNameBytes) {
      throw_error(ErrorCode::xml_limit_exceeded, "XML name", kMaxNameBytes);
    }
    if (!plain_attribute_name && !is_xml_name(attribute_name)) {
      fail("malformed attribute name", name_start);
    }
    while (at < i && is_space(tag[at])) ++at;
    if (at == i || tag[at] != '=') fail("attribute without '='", at);
    ++at;
    while (at < i && is_space(tag[at])) ++at;
    if (at == i || (tag[at] != '"' && tag[at] != '\'')) fail("attribute value is not quoted", at);
    const char q = tag[at];
    const std::size_t value_start = at + 1;
    // The closing quote is always found: the first scan paired the quotes up to i, and a stray
    // quote earlier in the tag would already have failed as part of a malformed name.
    const char* close =
        static_cast<const char*>(std::memchr(tag + value_start, q, i - value_start));
    const std::string_view value(tag + value_start, close - (tag + value_start));
    for (std::size_t amp = value.find('&'); amp != std::string_view::npos;
         amp = value.find('&', amp + 1)) {
      const std::size_t semicolon = value.find(';', amp + 1);
      if (semicolon == std::string_view::npos ||
          !is_reference_body(value.substr(amp + 1, semicolon - amp - 1))) {
        fail("malformed reference in an attribute value", value_start + amp);
      }
    }
    at = static_cast<std::size_t>(close - tag) + 1;
    if (attributes_.size() == kMaxAttributes) {
      throw_error(ErrorCode::xml_too_many_attributes, kMaxAttributes);
    }
    attributes_.push_back({attribute_name, value});
  }
  // Duplicate attribute names make a document malformed.
  if (attributes_.size() > 1) {
    // Up to 16 attributes are compared pair by pair and more go through a hash set. Names are
    // compared as written, prefix included, so p:x and q:x pass even if both prefixes mean the
    // same namespace.
    if (attributes_.size() <= 16) {
      for (std::size_t a = 1; a < attributes_.size(); ++a) {
        for (std::size_t b = 0; b < a; ++b) {
          if (attributes_[a].name == attributes_[b].name) fail("duplicate attribute", 0);
        }
      }
    } else {
      std::unordered_set<std::string_view> seen;
      for (const Attribute& attribute : attributes_) {
        if (!seen.insert(attribute.name).second) fail("duplicate attribute", 0);
      }
    }
  }
  event_.name = name;
  event_.attributes = &attributes_;
  // An empty tag opens nothing, so it is accepted even at the greatest depth.
  if (!empty) {
    if (open_names_.size() == kMaxDepth) {
      throw_error(ErrorCode::xml_nesting_too_deep, kMaxDepth);
    }
    open_names_.push_back(open_names_data_.size());
    open_names_data_.append(name);
  }
  finish(empty ? EventKind::kEmptyTag : EventKind::kStartTag, length);
}

void Tokenizer::read_end_tag() {
  // Nearly every end tag is "</" + the open element's name + ">": that name was checked at
  // its start tag and holds neither white space nor '>', so the general scan below would
  // find exactly this.
  if (!open_names_.empty()) {
    // The innermost name runs to the end of open_names_data_, so its size follows from its start.
    // For the name ab the '>' is expected at offset 4.
    const std::size_t name_start = open_names_.back();
    const std::size_t name_size = open_names_data_.size() - name_start;
    const std::size_t close = name_size + 2;
    // Having more than close bytes makes both the '>' and the name readable. A tag cut off by the
    // end of the buffer takes the general path, which refills.
    if (available() > close) {
      const char* tag = buffer_.data() + cursor_;
      if (tag[close] == '>' &&
          std::memcmp(tag + 2, open_names_data_.data() + name_start, name_size) == 0) {
        open_names_data_.resize(name_start);
        open_names_.pop_back();
        event_.name = std::string_view(tag + 2, name_size);
        finish(EventKind::kEndTag, close + 1);
        return;
      }
    }
  }
  // The limit leaves 1024 bytes beyond the longest name for white space before the '>'.
  const std::size_t close = find_from(2, ">", kMaxNameBytes + 2 + 1024, "XML end tag");
  if (close == std::string_view::npos) fail("unexpected end of input inside an end tag", 0);
  const char* tag = buffer_.data() + cursor_;
  std::size_t at = 2;
  while (at < close && !is_space(tag[at])) ++at;
  const std::string_view name(tag + 2, at - 2);
  while (at < close && is_space(tag[at])) ++at;
  const std::string_view expected =
      open_names_.empty() ? std::string_view()
                          : std::string_view(open_names_data_).substr(open_names_.back());
  // The name of the open element was checked at its start tag.
  const bool matches = !open_names_.empty() && expected == name;
  // A name that matches needs no further check, while any other must at least be well formed
  // before it is reported as a mismatch. In </a b> the scan stops at b, short of the '>', and
  // fails.
  if (at != close || (!matches && !is_xml_name(name))) fail("malformed end tag", 0);
  // With no element open there is nothing to compare with, so the event is passed on and its
  // consumer has to decide.
  if (!open_names_.empty()) {
    if (!matches) {
      fail("mismatched end tag: expected </" + std::string(expected) + ">, found </" +
               std::string(name) + ">",
           0);
    }
    open_names_data_.resize(open_names_.back());
    open_names_.pop_back();
  }
  event_.name = name;
  finish(EventKind::kEndTag, close + 1);
}

void Tokenizer::read_comment() {
  // XML bars "--" inside a comment, so the first one must belong to the closing "-->": <!--a--b-->
  // fails at offset 5. Searching from 4 keeps the opening dashes from serving as the end.
  const std::size_t dashes = find_from(4, "--", kMaxTextBytes + 4, "XML comment");
  if (dashes == std::string_view::npos) fail("unterminated comment", 0);
  if (!ensure(dashes + 3) || buffer_[cursor_ + dashes + 2] != '>') {
    fail("'--' is not permitted inside a comment", dashes);
  }
  // The view is made only now, because the call to ensure above may have moved the buffer.
  event_.content = std::string_view(buffer_.data() + cursor_ + 4, dashes - 4);
  finish(EventKind::kComment, dashes + 3);
}

void Tokenizer::read_cdata() {
  // The first "]]>" ends the section, and the content is handed on as written, with references
  // left alone.
  const std::size_t close = find_from(9, "]]>", kMaxTextBytes + 9, "XML CDATA section");
  if (close == std::string_view::npos) fail("unterminated CDATA section", 0);
  event_.content = std::string_view(buffer_.data() + cursor_ + 9, close - 9);
  finish(EventKind::kCData, close + 3);
}

void Tokenizer::read_doctype() {
  // Skips the declaration, internal subset included, without interpreting any of it: quoted
  // literals and comments may hold '>' and ']'.
  std::size_t i = 9;
  char quote = 0;
  bool in_subset = false;
  // Takes an offset from the cursor, so it stays right across refills. Bytes come back as unsigned
  // values, which leaves -1 free to mean the end of the input.
  auto byte_at = [&](std::size_t k) -> int {
    while (k >= available()) {
      if (k > kMaxTextBytes)
        throw_error(ErrorCode::xml_limit_exceeded, "XML doctype", kMaxTextBytes);
      if (!fill()) return -1;
    }
    return static_cast<unsigned char>(buffer_[cursor_ + k]);
  };
  const int after_keyword = byte_at(i);
  if (after_keyword < 0 || !is_space(static_cast<char>(after_keyword))) {
    fail("malformed doctype", 0);
  }
  for (;; ++i) {
    const int c = byte_at(i);
    if (c < 0) fail("unterminated doctype", 0);
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = static_cast<char>(c);
    } else if (in_subset && c == '<' && byte_at(i + 1) == '!' && byte_at(i + 2) == '-' &&
               byte_at(i + 3) == '-') {
      // Comments are skipped whole because an apostrophe in one, as in "don't", would otherwise
      // open a quoted literal.
      const std::size_t close = find_from(i + 4, "-->", kMaxTextBytes + 4, "XML doctype");
      if (close == std::string_view::npos) fail("unterminated comment in doctype", i);
      // This is the '>' of the comment; the loop's own increment then steps past it.
      i = close + 2;
    } else if (c == '[' && !in_subset) {
      // Inside the subset a '>' ends only a declaration: in <!DOCTYPE a [<!ELEMENT a ANY>]> the
      // first one is passed over and the second ends the doctype.
      in_subset = true;
    } else if (c == ']' && in_subset) {
      in_subset = false;
    } else if (c == '>' && !in_subset) {
      break;
    }
  }
  check_doctype_head(std::string_view(buffer_.data() + cursor_ + 9, i - 9));
  event_.content = std::string_view(buffer_.data() + cursor_ + 9, i - 9);
  finish(EventKind::kDoctype, i + 1);
}

void Tokenizer::check_doctype_head(std::string_view body) const {
  // The grammar around the internal subset: root name, optional external id, optional
  // subset. The subset itself is skipped, never interpreted.
  std::size_t at = 0;
  auto skip_space = [&] {
    const std::size_t from = at;
    while (at < body.size() && is_space(body[at])) ++at;
    return at > from;
  };
  // Reads white space and then one quoted literal. The closing quote must exist, since
  // read_doctype stops only outside quotes and has paired them in the same way.
  auto literal = [&] {
    if (!skip_space() || at == body.size() || (body[at] != '"' && body[at] != '\'')) {
      fail("malformed doctype", 0);
    }
    const std::size_t close = body.find(body[at], at + 1);
    at = close + 1;
  };
  skip_space();
  const std::size_t name_start = at;
  while (at < body.size() && !is_space(body[at]) && body[at] != '[') ++at;
  if (!is_xml_name(body.substr(name_start, at - name_start))) fail("malformed doctype", 0);
  const std::size_t before_id = at;
  skip_space();
  // Having moved past before_id proves that white space separates the root name from the keyword.
  // SYSTEM takes one literal and PUBLIC two, the public identifier and then the system one.
  if (at > before_id && body.substr(at, 6) == "SYSTEM") {
    at += 6;
    literal();
  } else if (at > before_id && body.substr(at, 6) == "PUBLIC") {
    at += 6;
    literal();
    literal();
  }
  skip_space();
  if (at < body.size() && body[at] == '[') {
    // A ']' is certain to be there, because read_doctype does not stop inside the subset. The
    // search runs from the back since literals and comments in the subset may hold more of them.
    at = body.rfind(']') + 1;
    skip_space();
  }
  // Anything left over, such as a second external identifier, is refused.
  if (at != body.size()) fail("malformed doctype", 0);
}

void Tokenizer::read_processing_instruction() {
  const std::size_t close = find_from(2, "?>", kMaxTextBytes + 2, "XML processing instruction");
  if (close == std::string_view::npos) fail("unterminated processing instruction", 0);
  const char* pi = buffer_.data() + cursor_;
  std::size_t at = 2;
  while (at < close && !is_space(pi[at])) ++at;
  const std::string_view target(pi + 2, at - 2);
  if (!is_xml_name(target)) fail("malformed processing instruction target", 2);
  if (target == "xml") {
    // at stands right after the target, so the declaration is parsed from the white space that
    // must come before version. No refill happens in there, and pi stays valid.
    parse_declaration(at, close);
    event_.content = std::string_view(pi + at, close - at);
    finish(EventKind::kDeclaration, close + 2);
    return;
  }
  // Other spellings such as XML or Xml are refused, while xml-stylesheet passes because its target
  // is longer than three bytes.
  if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
      (target[2] | 0x20) == 'l') {
    fail("reserved processing instruction target", 2);
  }
  while (at < close && is_space(pi[at])) ++at;
  event_.name = target;
  event_.content = std::string_view(pi + at, close - at);
  finish(EventKind::kProcessingInstruction, close + 2);
}

void Tokenizer::parse_declaration(std::size_t begin, std::size_t end) {
  const char* d = buffer_.data() + cursor_;
  std::size_t at = begin;
  // Reads ` name = "value"`; returns false when the next pseudo-attribute is not `name`.
  auto pseudo = [&](std::string_view name, std::string_view& value) {
    // The search moves k and changes at only on success, so a name that does not match leaves the
    // place untouched: without an encoding, standalone is tried at the same spot.
    std::size_t k = at;
    while (k < end && is_space(d[k])) ++k;
    if (k == at || std::string_view(d + k, std::min(end - k, name.size())) != name) return false;
    k += name.size();
    while (k < end && is_space(d[k])) ++k;
    if (k == end || d[k] != '=') fail("malformed XML declaration", k);
    ++k;
    while (k < end && is_space(d[k])) ++k;
    if (k == end || (d[k] != '"' && d[k] != '\'')) fail("malformed XML declaration", k);
    const char q = d[k];
    const char* close = static_cast<const char*>(std::memchr(d + k + 1, q, end - k - 1));
    if (!close) fail("malformed XML declaration", k);
    value = std::string_view(d + k + 1, close - (d + k + 1));
    at = static_cast<std::size_t>(close - d) + 1;
    return true;
  };
  std::string_view version, encoding, standalone;
  // The order of these three attempts is the order XML requires. One that comes out of turn is
  // left unread and trips the final check that at has reached the end.
  if (!pseudo("version", version)) fail("XML declaration without version", begin);
  // "1." and digits; the digits may be missing, as the common XML libraries accept.
  bool version_ok = version.substr(0, 2) == "1.";
  for (std::size_t k = 2; k < version.size() && version_ok; ++k) {
    version_ok = version[k] >= '0' && version[k] <= '9';
  }
  if (!version_ok) fail("unsupported XML version", begin);
  if (pseudo("encoding", encoding)) {
    // The name must start with a letter, so UTF-8 passes and 8859-1 does not.
    bool ok = !encoding.empty() && ((encoding[0] | 0x20) >= 'a' && (encoding[0] | 0x20) <= 'z');
    for (const char c : encoding) {
      ok = ok && (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-');
    }
    if (!ok) fail("malformed encoding name in the XML declaration", begin);
  }
  if (pseudo("standalone", standalone) && standalone != "yes" && standalone != "no") {
    fail("standalone must be 'yes' or 'no'", begin);
  }
  while (at < end && is_space(d[at])) ++at;
  if (at != end) fail("malformed XML declaration", at);
  // Empty when none was declared. The name is only reported here; the bytes are not converted.
  event_.encoding = encoding;
}

// Keeps the bytes from position on in the buffer after the cursor has passed them, so that
// retained can return them. The position must lie between base_ and the cursor, because fill takes
// unsigned differences with it. A second call replaces the first range.
void Tokenizer::retain_from(std::uint64_t position, std::size_t limit) {
  retaining_ = true;
  retain_overflowed_ = false;
  retain_from_ = position;
  retain_limit_ = limit;
}

// Frees nothing by itself; the bytes go when fill or shrink_buffer next drops what lies before the
// cursor.
void Tokenizer::release_retained() {
  retaining_ = false;
  retain_overflowed_ = false;
}

// Gives back memory after a large construct has made the buffer grow. The live bytes move to a new
// buffer with the same shift of cursor_, data_end_ and base_ as in fill, so positions stay right,
// but views from the last event end here.
void Tokenizer::shrink_buffer() {
  if (buffer_.size() <= kShrinkBufferAboveBytes) return;
  std::size_t keep = cursor_;
  if (retaining_) keep = std::min<std::size_t>(keep, retain_from_ - base_);
  const std::size_t live = data_end_ - keep;
  // More live bytes than the new buffer holds would not fit, so the old one stays for now.
  if (live > kReadBufferBytes) return;
  std::vector<char> fresh(kReadBufferBytes);
  std::memcpy(fresh.data(), buffer_.data() + keep, live);
  buffer_.swap(fresh);
  cursor_ -= keep;
  data_end_ -= keep;
  base_ += keep;
}

// Both arguments are input positions, and the range must still be in the buffer: it was retained
// and did not overflow its limit. The view lasts until the buffer next moves.
std::string_view Tokenizer::retained(std::uint64_t begin, std::uint64_t end) const {
  return std::string_view(buffer_.data() + (begin - base_), end - begin);
}

}  // namespace pavix::xml
