// Splitting the texts that PO keeps in one piece: header fields ("Name: value" lines),
// flag lists, "#:" reference lists and multi-line comment texts. Each `next_*` function
// takes the part of the text not yet split, returns the next part (an owned copy) and
// advances `rest`; none means the text is used up. Trimming removes Unicode White_Space.
// Nothing here fails; the texts are valid UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pavix::po {

using TextPair = std::pair<std::string, std::string>;

// A "#:" reference: the path and the line number text (empty when there is none).
struct PoReference {
  std::string path;
  std::string line;
  bool operator==(const PoReference&) const = default;
};

// Lines: the text is cut after every line feed; a line loses its line feed and a carriage
// return right before it (a carriage return elsewhere stays); no empty line follows a final
// line feed, and the empty text has no lines.
std::optional<std::string> next_text_line(std::string_view& rest);
std::vector<std::string> split_text_lines(std::string_view text);

// Header fields: per line holding a ":", the text before the first ":" and the text after
// it, both trimmed; lines without ":" are skipped; empty names and values are kept.
std::optional<TextPair> next_header_field(std::string_view& rest);
std::vector<TextPair> split_header_fields(std::string_view text);

// Flags of a stored flag text: pieces between commas, trimmed; empty pieces and the exact
// piece "fuzzy" are skipped (the status carries it); repeats are kept.
std::optional<std::string> next_po_flag(std::string_view& rest);
std::vector<std::string> split_po_flags(std::string_view text);

// References: tokens between runs of White_Space; a token whose text after its last ":"
// is all ASCII digits (or nothing) gives (text before that ":", the digits), any other
// token gives (the whole token, ""). The last colon, so "lib:x:7" is ("lib:x", "7").
std::optional<PoReference> next_po_reference(std::string_view& rest);
std::vector<PoReference> parse_po_references(std::string_view text);

}  // namespace pavix::po
