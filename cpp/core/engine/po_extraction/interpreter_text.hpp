// The character classes of the catalogue grammar, as the interpreter's str methods and
// regular expressions see them: catalogues written by any tool read the same here as in the
// Python tools users compare us with. All functions take valid UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pavix::po_extraction {

// `text` without white space (str.isspace()) at both ends, or at its start only.
std::string_view strip(std::string_view text);
std::string_view strip_start(std::string_view text);

// True when `text` is empty or all white space.
bool is_blank(std::string_view text);

// True when `text` is not empty and every character passes str.isdigit() (decimal digits and
// other digits such as superscripts).
bool is_digit_text(std::string_view text);

// The value of a run of decimal digits of any script (regular-expression \d) at the start
// of `text`: its length in bytes and the value as ASCII digits without leading zeros ("0"
// for zero). None when `text` does not start with a digit.
struct DigitRun {
  std::size_t length;
  std::string value;
};
std::optional<DigitRun> decimal_digit_run(std::string_view text);

// The byte length of the white-space character at `at`, or 0 (also at the end).
std::size_t space_length_at(std::string_view text, std::size_t at);

// Splits `text` at the line boundaries of str.splitlines() (line feed, carriage return,
// both together, vertical tab, form feed, U+001C to U+001E, U+0085, U+2028, U+2029) and
// calls `line` with each line, without its boundary.
template <class Line>
void for_each_line(std::string_view text, Line&& line);

// Whether every character may stand in an XML 1.0 document: tab, line feed, carriage return,
// U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 and above.
bool is_xml_1_0(std::string_view text);

// The length of the line boundary at `at`, or 0.
std::size_t line_boundary_length_at(std::string_view text, std::size_t at);

template <class Line>
void for_each_line(std::string_view text, Line&& line) {
  std::size_t start = 0, at = 0;
  while (at < text.size()) {
    if (std::size_t n = line_boundary_length_at(text, at)) {
      line(text.substr(start, at - start));
      at += n;
      start = at;
    } else {
      ++at;
    }
  }
  if (start < text.size()) line(text.substr(start));
}

}  // namespace pavix::po_extraction
