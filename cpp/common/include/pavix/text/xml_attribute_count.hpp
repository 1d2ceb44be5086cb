// The largest number of attributes (namespace declarations included) on one element of an
// XML document, found by a byte scan before the document is parsed. The installed libxml2
// compares every attribute of an element with every earlier one, so one element with N
// attributes costs N^2 / 2 comparisons; a reader that bounds N with this scan keeps parsing
// linear in the document's size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pavix/text/limits.hpp"

namespace pavix::text {

// The refusal of a part over kMaxXmlAttributesPerElement, in the words every package reader
// uses: "<format> XML part has an element with more than 512 attributes: <part>".
std::string too_many_attributes_message(std::string_view format, std::string_view part);

// The scan over a document that arrives in pieces: feed the bytes in order, as the parser
// gets them, and stop when feed() answers false. Comments, processing instructions, CDATA
// sections and the document type declaration (quoted strings and the internal subset
// included) are passed over; the scan stops at the first markup it cannot follow and leaves
// that to the parser, which refuses it. Where the pieces are cut does not change the answer.
class XmlAttributeScan {
 public:
  explicit XmlAttributeScan(std::size_t limit) : limit_(limit) {}
  // False once a start tag seen so far has more than `limit` attributes (and from then on).
  bool feed(std::string_view bytes);

 private:
  enum class State {
    kText,
    kOpening,  // after "<", until the kind of markup is known
    kComment,
    kCData,
    kInstruction,
    kEndTag,
    kDoctype,
    kDoctypeQuoted,
    kDoctypeComment,
    kTagName,
    kBetweenAttributes,
    kAttributeName,
    kAfterEquals,
    kValue,
    kOver,    // an element passed the limit
    kGaveUp,  // markup the scan cannot follow
  };
  void step(char c);
  void open(char c);
  void doctype(char c);

  std::size_t limit_;
  State state_ = State::kText;
  std::string opening_;  // the markup's first bytes while kOpening ("<!-", "<![CD", ...)
  std::size_t run_ = 0;  // "-", "]" or "?" just before, toward the end of the markup
  std::size_t comment_opening_ = 0;  // bytes of "<!--" matched inside the internal subset
  int depth_ = 0;                    // brackets open in the document type declaration
  char quote_ = 0;
  std::size_t count_ = 0;  // attributes of the start tag being read
};

// True when no start tag of `xml` has more than `limit` attributes (XmlAttributeScan over the
// whole document).
bool xml_attributes_within(std::string_view xml, std::size_t limit);

}  // namespace pavix::text
