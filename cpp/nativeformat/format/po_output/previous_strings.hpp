// The previous strings of an entry ("#|" lines, as msgmerge --previous writes them), read
// from the text a unit or a document keeps them in and written back in one canonical form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavix::po_output {

struct PreviousStrings {
  std::optional<std::string> msgctxt;
  std::optional<std::string> msgid;
  std::optional<std::string> msgid_plural;
};

// Reads lines of the form `keyword "literal"` (msgctxt, msgid_plural, msgid, each followed by
// one space) and `"literal"` lines that continue the keyword before them; lines are trimmed
// of White_Space and every other line is skipped. A keyword line replaces its field, a
// continuation appends to it. Throws ValueError on a malformed literal, on more than 65536
// lines and on a text over the field-size limit ("previous fields").
PreviousStrings parse_previous_strings(std::string_view text);

// One `keyword "escaped text"` line per present field, in the order msgctxt, msgid,
// msgid_plural.
std::vector<std::string> previous_string_lines(const PreviousStrings& previous);

}  // namespace pavix::po_output
