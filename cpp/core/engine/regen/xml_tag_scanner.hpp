// Finds the start and end tags of a well-formed XML document in its raw bytes, in document
// order, so the record rewriter can copy a record the rewrite left alone byte for byte. The
// parser has already checked the markup; the scanner only steps over comments, processing
// instructions, CDATA sections, the document type declaration (internal subset included)
// and quoted attribute values. It works on ASCII-compatible bytes (UTF-8).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pavix::regen::xml {

struct ScannedTag {
  std::size_t begin = 0;  // the offset of its "<"
  std::size_t end = 0;    // the offset just past its ">"
  bool closing = false;   // "</name>"
  bool empty = false;     // "<name/>"
};

// The next start or end tag of `bytes` at or after `from`; none when `bytes` ends first.
std::optional<ScannedTag> next_tag(std::string_view bytes, std::size_t from);

}  // namespace pavix::regen::xml
