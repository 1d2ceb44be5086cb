// The double-quoted form in which the native format module's messages show a caller's text
// ("invalid tie type: \"br\""): a double quote, the text with `\"`, `\\`, `\0`, `\t`, `\r` and
// `\n` for those characters and `\u{...}` (lower-case hexadecimal, no leading zeros) for every
// other control, non-printable or grapheme-extending (combining) character, and a closing
// double quote. Everything else, a single quote included, stands as it is. Unlike the
// interpreter's repr() it never switches quotes, and a combining mark cannot attach itself to
// the quote or the text before it.
#pragma once

#include <string>
#include <string_view>

namespace pavix::text {

// Whether a grapheme-extending (combining) character shows as `\u{...}` or stands as it is.
enum class CombiningMarks { escaped, kept };

// `utf8` may carry encoded surrogates or malformed bytes; each shows as `\u{...}`. Messages
// that quote a caller's text escape combining marks; the placeholder and PO engines' names
// and source lines keep them (their messages have always shown such text as written).
std::string display_quoted(std::string_view utf8, CombiningMarks marks = CombiningMarks::escaped);

}  // namespace pavix::text
