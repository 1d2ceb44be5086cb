/*
 * Turns the stored text of previous strings into optional fields and back into lines. The parser
 * walks the text line by line and remembers the field the last keyword named, so that bare
 * literals after it are appended there; each literal is decoded by the PO codec, whose faults
 * become errors of this module. Writing escapes each present field again as a single line, so a
 * value that was spread over continuation lines comes back joined.
 */
#include "po_output/previous_strings.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/text/ascii.hpp"
#include "pavix/text/quoted_form.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "po/literal.hpp"
#include "po_output/entry_limits.hpp"

namespace pavix::po_output {
namespace {

// "\x" and the (at most two) characters after the first hexadecimal escape of `literal`
// that has no digit, the escape the codec refused.
std::string failed_hex_escape(std::string_view literal) {
  // Strips the quotes. The literal must have both, since the length would wrap for fewer than two
  // characters.
  const std::string_view body = literal.substr(1, literal.size() - 2);
  for (std::size_t at = 0; at + 1 < body.size(); ++at) {
    if (body[at] != '\\') continue;
    // A body of a\xg1 gives \xg1; when nothing follows the x, substr starts at the end and adds
    // nothing.
    if (body[at + 1] == 'x' &&
        (at + 2 >= body.size() || !text::is_hex_digit(static_cast<unsigned char>(body[at + 2]))))
      return "\\x" + std::string(body.substr(at + 2, 2));
    ++at;  // the escaped character is not an escape prefix itself
  }
  return "\\x";
}

std::string decode_previous_literal(std::string_view literal) {
  std::string out;
  const auto error = po::unescape_po_literal(literal, out);
  if (!error) return out;
  // No case needs a break, since each one ends in a throw.
  switch (error->fault) {
    case po::LiteralFault::not_quoted:
      throw_error(ErrorCode::previous_literal_invalid, text::quoted_form(literal));
    case po::LiteralFault::escape_prefix:
      throw_error(ErrorCode::previous_literal_escape_prefix);
    case po::LiteralFault::hex_without_digits:
      throw_error(ErrorCode::previous_hex_escape_invalid, failed_hex_escape(literal));
    default:
      po::throw_literal_error(*error, literal, "");
  }
}

std::optional<std::string>* field_of(PreviousStrings& previous, std::string_view keyword) {
  if (keyword == "msgctxt") return &previous.msgctxt;
  if (keyword == "msgid") return &previous.msgid;
  // Whatever is not one of the two names above lands here, so callers must pass one of the three
  // known keywords.
  return &previous.msgid_plural;
}

void append_line(std::vector<std::string>& lines, std::string_view keyword,
                 const std::optional<std::string>& value) {
  // An absent field writes no line, but a present empty one writes its keyword with an empty
  // literal.
  if (!value) return;
  std::string line(keyword);
  line.append(" \"");
  po::append_escaped_po_string(line, *value);
  line.push_back('"');
  lines.push_back(std::move(line));
}

}  // namespace

PreviousStrings parse_previous_strings(std::string_view text) {
  PreviousStrings previous;
  if (text.empty()) return previous;
  check_po_field_size(text, "previous fields");
  std::optional<std::string>* current = nullptr;
  std::size_t line_count = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Counted before the line is looked at, so blank and skipped lines use up the limit too.
    check_po_repeated_count(++line_count, "previous-line");
    line = text::trim_unicode_white_space(line);
    bool keyword_line = false;
    // The blank required after the keyword keeps "msgid" from matching a "msgid_plural" line,
    // whatever the order of this list.
    for (std::string_view keyword : {"msgctxt", "msgid_plural", "msgid"}) {
      // gettext's tools take a tab after the keyword as they take a space.
      if (line.size() > keyword.size() && line.starts_with(keyword) &&
          (line[keyword.size()] == ' ' || line[keyword.size()] == '\t')) {
        current = field_of(previous, keyword);
        *current = decode_previous_literal(
            text::trim_unicode_white_space(line.substr(keyword.size() + 1)));
        keyword_line = true;
        break;
      }
    }
    // A skipped line leaves `current` as it is, so a literal after it still continues the last
    // keyword; literals before the first keyword are dropped.
    if (!keyword_line && current && line.starts_with('"')) {
      const std::string piece = decode_previous_literal(line);
      if (*current) {
        (*current)->append(piece);
      } else {
        *current = piece;
      }
    }
  }
  return previous;
}

std::vector<std::string> previous_string_lines(const PreviousStrings& previous) {
  std::vector<std::string> lines;
  append_line(lines, "msgctxt", previous.msgctxt);
  append_line(lines, "msgid", previous.msgid);
  append_line(lines, "msgid_plural", previous.msgid_plural);
  return lines;
}

}  // namespace pavix::po_output
