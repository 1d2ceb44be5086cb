/*
 * Jumps from one "<" to the next and decides by the characters after it whether to skip the
 * construct or return it as a tag. No state is kept between calls, so a walk continues from the
 * previous tag's end, and `from` must lie outside comments, CDATA sections and quoted values.
 */
#include "regen/xml_tag_scanner.hpp"

namespace pavix::regen::xml {

namespace {

constexpr std::size_t kMissing = std::string_view::npos;

// The offset just past `terminator` at or after `from`, or kMissing.
std::size_t past(std::string_view bytes, std::size_t from, std::string_view terminator) {
  const std::size_t at = bytes.find(terminator, from);
  return at == kMissing ? kMissing : at + terminator.size();
}

// The offset just past the ">" closing markup that starts at `from`, stepping over quoted
// values, and over the brackets, comments and processing instructions of an internal subset.
std::size_t past_declaration(std::string_view bytes, std::size_t from) {
  // Counts open brackets: a ">" ending an entity declaration in the subset is met at depth 1 and
  // passed over.
  int depth = 0;
  for (std::size_t at = from; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if (byte == '"' || byte == '\'') {
      at = bytes.find(byte, at + 1);
      if (at == kMissing) return kMissing;
    } else if (depth > 0 && bytes.substr(at, 4) == "<!--") {
      at = past(bytes, at + 4, "-->");
      if (at == kMissing) return kMissing;
      // `past` already points beyond the terminator, so this cancels the loop's increment, which
      // would skip a byte.
      --at;
    } else if (depth > 0 && bytes.substr(at, 2) == "<?") {
      at = past(bytes, at + 2, "?>");
      if (at == kMissing) return kMissing;
      --at;
    } else if (byte == '[') {
      ++depth;
    } else if (byte == ']') {
      --depth;
    } else if (byte == '>' && depth == 0) {
      return at + 1;
    }
  }
  return kMissing;
}

}  // namespace

std::optional<ScannedTag> next_tag(std::string_view bytes, std::size_t from) {
  std::size_t at = from;
  while (true) {
    at = bytes.find('<', at);
    if (at == kMissing) return std::nullopt;
    const std::string_view rest = bytes.substr(at);
    std::size_t skipped = kMissing;
    // The comment and CDATA tests must precede the plain "<!" test, which matches both.
    if (rest.starts_with("<!--")) {
      skipped = past(bytes, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skipped = past(bytes, at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      skipped = past(bytes, at + 2, "?>");
    } else if (rest.starts_with("<!")) {
      skipped = past_declaration(bytes, at + 2);
    } else {
      const std::size_t end = past_declaration(bytes, at + 1);
      if (end == kMissing) return std::nullopt;
      ScannedTag tag;
      tag.begin = at;
      tag.end = end;
      tag.closing = rest.starts_with("</");
      // For `<a b="x>y"/>` at 0, the quoted ">" is skipped, end is 12 and byte 10 is the slash.
      tag.empty = !tag.closing && bytes[end - 2] == '/';
      return tag;
    }
    if (skipped == kMissing) return std::nullopt;
    at = skipped;
  }
}

}  // namespace pavix::regen::xml
