// The document encoding: a byte-order mark decides, else the XML declaration's label (the
// labels of the WHATWG Encoding Standard), else UTF-8; a label nobody knows leaves UTF-8.
// Anything but UTF-8 is transcoded to UTF-8 with ICU before the tokenizer sees it, so markup
// is always recognised on UTF-8 bytes, byte positions count bytes of the UTF-8 stream, and
// every text and fragment handed out is UTF-8.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xml/byte_source.hpp"

namespace pavix::xml {

// The WHATWG name ("UTF-8", "windows-1252", "UTF-16LE", ...) of a label, compared without
// ASCII case and surrounding white space; empty for a label that names no known encoding.
std::string_view encoding_for_label(std::string_view label);

// ICU's converter name for a WHATWG encoding name where the two differ, else none (the WHATWG
// name opens the converter).
const char* icu_converter_name(std::string_view encoding);

// The encoding a document head announces: its byte-order mark, the UTF-16 form of "<?xml",
// or the `encoding` of an XML declaration read as ASCII; "UTF-8" otherwise.
std::string encoding_of_head(std::string_view head);

struct DecodedInput {
  std::unique_ptr<ByteSource> source;  // yields UTF-8
  std::string encoding;                // the encoding the input was read in
};

// Reads the head of `raw`, decides its encoding and returns a source of the document as
// UTF-8. An encoding ICU cannot open is read as UTF-8. The transcoding source throws
// SyntaxError "cannot decode input as <encoding>" on byte sequences the encoding does not
// define; OSError passes through from `raw`.
DecodedInput decode_input(std::unique_ptr<ByteSource> raw);

}  // namespace pavix::xml
