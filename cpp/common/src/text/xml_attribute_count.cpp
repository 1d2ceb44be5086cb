/*
 * Counts the attributes of XML start tags against a limit, without building a tree or checking
 * that the text is well formed. feed() jumps ahead where only one byte value can change the state
 * and hands the rest to step(), which passes markup openings to open() and declarations to
 * doctype(). The state lives between calls, so a document may arrive in pieces cut at any byte.
 * Once the limit is passed the answer stays false; an attribute value without quotes ends the
 * counting and the answer stays true.
 */
#include "pavix/text/xml_attribute_count.hpp"

#include <cstring>

namespace pavix::text {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// open() matches these against a growing prefix, and doctype() walks the first one by index.
constexpr std::string_view kCommentOpening = "<!--";
constexpr std::string_view kCDataOpening = "<![CDATA[";

}  // namespace

std::string too_many_attributes_message(std::string_view format, std::string_view part) {
  return std::string(format) + " XML part has an element with more than " +
         std::to_string(kMaxXmlAttributesPerElement) + " attributes: " + std::string(part);
}

bool XmlAttributeScan::feed(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    // The states that wait for one byte skip to it at once: text, attribute values, names.
    const char* found = nullptr;
    switch (state_) {
      case State::kOver:
      case State::kGaveUp:
        return state_ != State::kOver;
      case State::kText:
        found = static_cast<const char*>(std::memchr(at, '<', end - at));
        break;
      case State::kValue:
        found = static_cast<const char*>(std::memchr(at, quote_, end - at));
        break;
      case State::kAttributeName:
        found = static_cast<const char*>(std::memchr(at, '=', end - at));
        break;
      case State::kEndTag:
        found = static_cast<const char*>(std::memchr(at, '>', end - at));
        break;
      default:
        step(*at++);
        continue;
    }
    // Nothing in the rest of this piece can change the state, so it is dropped whole and the next
    // feed() goes on in the same state.
    if (found == nullptr) break;
    step(*found);
    at = found + 1;
  }
  return state_ != State::kOver;
}

void XmlAttributeScan::step(char c) {
  switch (state_) {
    case State::kText:
      if (c == '<') {
        state_ = State::kOpening;
        opening_ = "<";
      }
      break;
    case State::kOpening:
      open(c);
      break;
    case State::kComment:
    case State::kCData: {
      // run_ counts the closing bytes seen in a row. Two or more of them before '>' end the
      // section, so "--->" closes a comment with run_ at 3, while "->" leaves it open.
      const char closing = state_ == State::kComment ? '-' : ']';
      if (c == closing) {
        ++run_;
      } else {
        if (c == '>' && run_ >= 2) state_ = State::kText;
        run_ = 0;
      }
      break;
    }
    case State::kInstruction:
      // run_ is tested before it is renewed, so it speaks of the byte just before '>': "?>" ends
      // the instruction, "? >" does not.
      if (c == '>' && run_ > 0) state_ = State::kText;
      run_ = c == '?' ? 1 : 0;
      break;
    case State::kEndTag:
      if (c == '>') state_ = State::kText;
      break;
    case State::kDoctype:
      doctype(c);
      break;
    case State::kDoctypeQuoted:
      if (c == quote_) state_ = State::kDoctype;
      break;
    case State::kDoctypeComment:
      if (c == '-') {
        ++run_;
      } else {
        if (c == '>' && run_ >= 2) state_ = State::kDoctype;
        run_ = 0;
      }
      break;
    case State::kTagName:
      if (is_space(c)) {
        state_ = State::kBetweenAttributes;
      } else if (c == '>' || c == '/') {
        state_ = State::kText;
      }
      break;
    case State::kBetweenAttributes:
      if (c == '>' || c == '/') {
        state_ = State::kText;
      } else if (c == '=') {
        state_ = State::kAfterEquals;
      } else if (!is_space(c)) {
        state_ = State::kAttributeName;
      }
      break;
    case State::kAttributeName:
      if (c == '=') state_ = State::kAfterEquals;
      break;
    case State::kAfterEquals:
      if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::kValue;
      } else if (!is_space(c)) {
        state_ = State::kGaveUp;
      }
      break;
    case State::kValue:
      // An attribute counts when its closing quote arrives. With a limit of 2, two attributes pass
      // and the third closing quote makes count_ 3, which is over.
      if (c == quote_) state_ = ++count_ > limit_ ? State::kOver : State::kBetweenAttributes;
      break;
    case State::kOver:
    case State::kGaveUp:
      break;
  }
}

void XmlAttributeScan::open(char c) {
  opening_ += c;
  if (opening_.size() == 2) {
    if (c == '?') {
      state_ = State::kInstruction;
      run_ = 0;
    } else if (c == '/') {
      state_ = State::kEndTag;
    } else if (c != '!') {
      // A start tag: this byte is the first of its name.
      state_ = State::kTagName;
      // The count belongs to one tag. The byte goes through step() again because it may already
      // end the tag, as in "<>".
      count_ = 0;
      step(c);
    }
    return;
  }
  const std::string_view seen = opening_;
  if (kCommentOpening.starts_with(seen)) {
    if (seen.size() == kCommentOpening.size()) {
      state_ = State::kComment;
      run_ = 0;
    }
    return;
  }
  if (kCDataOpening.starts_with(seen)) {
    if (seen.size() == kCDataOpening.size()) {
      state_ = State::kCData;
      run_ = 0;
    }
    return;
  }
  // Any other "<!": a document type declaration, read from the byte after "<!".
  const std::string rest = opening_.substr(2);
  // The bytes held back while they could still open a comment or CDATA are replayed here, or their
  // effect would be lost: "<![X" replays '[' and raises depth_ to 1.
  state_ = State::kDoctype;
  depth_ = 0;
  comment_opening_ = 0;
  for (char replayed : rest) step(replayed);
}

void XmlAttributeScan::doctype(char c) {
  if (comment_opening_ > 0) {
    // comment_opening_ is the index of the next byte expected of "<!--". A mismatch, such as the
    // 'E' of "<!ELEMENT", resets it and the byte is then handled like any other below.
    if (c == kCommentOpening[comment_opening_]) {
      if (++comment_opening_ == kCommentOpening.size()) {
        comment_opening_ = 0;
        run_ = 0;
        state_ = State::kDoctypeComment;
      }
      return;
    }
    comment_opening_ = 0;
  }
  if (c == '"' || c == '\'') {
    quote_ = c;
    state_ = State::kDoctypeQuoted;
  } else if (c == '<') {
    comment_opening_ = 1;
  } else if (c == '[') {
    // Inside the brackets a '>' ends only an inner declaration, so the document type lasts until
    // depth_ is back at 0.
    ++depth_;
  } else if (c == ']') {
    --depth_;
  } else if (c == '>' && depth_ <= 0) {
    state_ = State::kText;
  }
}

bool xml_attributes_within(std::string_view xml, std::size_t limit) {
  XmlAttributeScan scan(limit);
  return scan.feed(xml);
}

}  // namespace pavix::text
