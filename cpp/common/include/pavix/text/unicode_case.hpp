// Case mapping and letter tests on UTF-8 text with Unicode's full mappings (ICU's data), as
// the interpreter's str.lower(), str.upper() and str.isalpha() see them. ASCII-only texts
// are mapped inline without calling ICU.
#pragma once

#include <string>
#include <string_view>

namespace pavix::text {

// `text` (valid UTF-8) lower-cased with the full mapping of the root locale.
std::string lower_text(std::string_view text);

// `text` (valid UTF-8) upper-cased with the full mapping of the root locale.
std::string upper_text(std::string_view text);

// The first character title-cased and the rest lower-cased.
std::string title_first_lower_rest(std::string_view text);

// Full case folding (the common and full mappings of Unicode's case-folding table), code
// point by code point, as the interpreter's str.casefold(): U+00DF becomes "ss", U+0130
// becomes "i" U+0307. Encoded surrogates (texts with lone surrogates) and malformed bytes are
// kept as they stand.
std::string casefold_text(std::string_view text);

// Appends the full case folding of `code_point` to `out` (one to three code points).
void append_casefolded(std::u32string& out, char32_t code_point);

// True when `text` is not empty and every character is a letter (general category L*).
bool is_all_letters(std::string_view text);

}  // namespace pavix::text
