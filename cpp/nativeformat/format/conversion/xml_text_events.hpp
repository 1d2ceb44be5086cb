// Character data of TMX and XLIFF markup that a conversion reads itself (unit fragments, the
// XLIFF header): text, CDATA and references checked the one way, and appended to the field
// being gathered, if any.
#pragma once

#include <string>

#include "xml/tokenizer.hpp"

namespace pavix::conversion {

// What the messages call the text, the CDATA and the gathered field.
struct TextEventLabels {
  const char* text;   // "cannot decode <text>: ..."
  const char* cdata;  // "cannot decode <cdata>: ..."
  const char* field;  // "<field> contains U+XXXX, which is not permitted in XML 1.0"
};

// Handles a kText, kCData or kReference event. Every event is checked (UTF-8; a reference
// must resolve); with a `sink`, the text is checked against XML 1.0 too, line ends are
// normalised as an XML reader does, and it is appended. Throws ValueError as described in
// the labels, the reference errors of xml/references.hpp, "invalid XML: ..." for "]]>" in
// text, and the size error of the text limit.
void take_text_event(const xml::Event& event, std::string* sink, const TextEventLabels& labels);

}  // namespace pavix::conversion
