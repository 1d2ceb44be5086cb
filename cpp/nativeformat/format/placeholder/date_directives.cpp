#include "placeholder/date_directives.hpp"

#include "pavix/text/ascii.hpp"
#include "placeholder/byte_set.hpp"

namespace pavix::placeholder {
namespace {

using text::is_ascii_digit;
using text::is_ascii_letter;

// The directives of C, POSIX and glibc strftime, and Python's "%f".
constexpr ByteSet kDirectives("aAbBcCdDeFfgGhHIjklmMnpPrRsStTuUVwWxXyYzZ");
// glibc's flags: "_" pads with spaces, "-" not at all, "0" with zeros, "^" upper-cases, "#"
// swaps the case.
constexpr ByteSet kFlags("_-0^#");
// Directives of strftime that no printf syntax reads as a conversion or a length ("%m" is
// glibc's error text, "%jd" and "%Zd" lengths): each names a date's part.
constexpr ByteSet kDateOnly("BDHMPRUVWYky");
// What may follow printf's "I" flag (glibc's locale digits: "%Id"): a conversion, a length,
// a width, a precision, or another flag.
constexpr ByteSet kAfterPrintfI("-+#0'.*$");

// Where the directive's letter stands: after the flags, the width and an "E" or "O" modifier.
std::size_t letter_at(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  while (i < text.size() && kFlags.contains(text[i])) ++i;
  while (i < text.size() && is_ascii_digit(static_cast<unsigned char>(text[i]))) ++i;
  if (i + 1 < text.size() && (text[i] == 'E' || text[i] == 'O') &&
      is_ascii_letter(static_cast<unsigned char>(text[i + 1]))) {
    ++i;
  }
  return i;
}

// "%I" that no printf reading can continue: the hour of a 12-hour clock.
bool is_hour_directive(std::string_view text, std::size_t letter) {
  if (text[letter] != 'I') return false;
  if (letter + 1 == text.size()) return true;
  const auto next = static_cast<unsigned char>(text[letter + 1]);
  return !is_ascii_letter(next) && !is_ascii_digit(next) &&
         !kAfterPrintfI.contains(text[letter + 1]);
}

}  // namespace

bool is_date_format(std::string_view text) {
  // Only what follows a run of "%" signs is looked at; of a run, pairs are literal "%".
  for (std::size_t at = text.find('%'); at != std::string_view::npos;) {
    std::size_t end = at + 1;
    while (end < text.size() && text[end] == '%') ++end;
    if (end == text.size()) return false;
    if ((end - at) % 2 == 1) {
      const std::size_t letter = letter_at(text, end - 1);
      if (letter < text.size() &&
          (kDateOnly.contains(text[letter]) || is_hour_directive(text, letter))) {
        return true;
      }
    }
    at = text.find('%', end);
  }
  return false;
}

std::size_t date_directive_end(std::string_view text, std::size_t at) {
  const std::size_t letter = letter_at(text, at);
  if (letter >= text.size() || !kDirectives.contains(text[letter])) return 0;
  return letter + 1;
}

}  // namespace pavix::placeholder
