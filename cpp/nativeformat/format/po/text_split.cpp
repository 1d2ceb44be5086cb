/*
 * Cuts the texts that a PO entry keeps in one piece by moving a string_view forward over them.
 * Each next_ function takes its piece off the front of `rest` and copies it out, while the split
 * and parse functions drive it on their own by-value copy of the view until it gives none. Header
 * fields are cut from the same line views that plain text lines come from.
 */
#include "po/text_split.hpp"

#include "po/unicode_text.hpp"

namespace pavix::po {
namespace {

// The line is a view into the caller's text, so a header line can be searched without copying it
// first. "a\r\nb" gives "a" and then "b".
std::optional<std::string_view> next_line_view(std::string_view& rest) {
  if (rest.empty()) return std::nullopt;
  const std::size_t feed = rest.find('\n');
  std::string_view line = rest.substr(0, feed);
  if (feed == std::string_view::npos) {
    // The last line has no line feed, so a carriage return at its end is kept as text.
    rest = {};
    return line;
  }
  rest.remove_prefix(feed + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::optional<std::string> next_text_line(std::string_view& rest) {
  if (auto line = next_line_view(rest)) return std::string(*line);
  return std::nullopt;
}

std::vector<std::string> split_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (auto line = next_text_line(text)) lines.push_back(std::move(*line));
  return lines;
}

std::optional<TextPair> next_header_field(std::string_view& rest) {
  while (auto line = next_line_view(rest)) {
    const std::size_t colon = line->find(':');
    if (colon == std::string_view::npos) continue;
    return TextPair{std::string(trim(line->substr(0, colon))),
                    std::string(trim(line->substr(colon + 1)))};
  }
  return std::nullopt;
}

std::vector<TextPair> split_header_fields(std::string_view text) {
  std::vector<TextPair> fields;
  while (auto field = next_header_field(text)) fields.push_back(std::move(*field));
  return fields;
}

std::optional<std::string> next_po_flag(std::string_view& rest) {
  // A trailing empty piece is skipped anyway, so the loop may stop once the text is used up.
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = trim(rest.substr(0, comma));
    // Consumed before the piece is judged, so a skipped piece still moves the loop forward.
    rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    if (!piece.empty() && piece != "fuzzy") return std::string(piece);
  }
  return std::nullopt;
}

std::vector<std::string> split_po_flags(std::string_view text) {
  std::vector<std::string> flags;
  while (auto flag = next_po_flag(text)) flags.push_back(std::move(*flag));
  return flags;
}

std::optional<PoReference> next_po_reference(std::string_view& rest) {
  rest = trim_start(rest);
  if (rest.empty()) return std::nullopt;
  std::size_t end = 0;
  while (end < rest.size() && white_space_length_at(rest, end) == 0) ++end;
  const std::string_view token = rest.substr(0, end);
  rest.remove_prefix(end);
  const std::size_t colon = token.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view digits = token.substr(colon + 1);
    // A final ":" with no digits after it is the path's own, as gettext's tools read it.
    bool all_digits = !digits.empty();
    for (char c : digits) all_digits &= c >= '0' && c <= '9';
    // "src/a.c:12" gives ("src/a.c", "12"), while "a.c:" and "a.c:12b" fall through and stay whole
    // as the path.
    if (all_digits) return PoReference{std::string(token.substr(0, colon)), std::string(digits)};
  }
  return PoReference{std::string(token), std::string()};
}

std::vector<PoReference> parse_po_references(std::string_view text) {
  std::vector<PoReference> references;
  while (auto reference = next_po_reference(text)) references.push_back(std::move(*reference));
  return references;
}

}  // namespace pavix::po
