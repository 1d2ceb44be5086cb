// Language tags as column headers, file names and JSON member names use them: whether a text
// is a tag, its one canonical form, and its base language. Every reader that recognises or
// compares locales goes through these two functions, so they all agree.
#pragma once

#include <string>
#include <string_view>

namespace pavix::tabular {

// The canonical tag of `value` (UTF-8), or the empty text when it is no language tag. White
// space (as str.strip() sees it) is removed from both ends, then byte-order marks from the
// start; the rest must be two or three ASCII letters followed by subtags of two to eight
// ASCII letters or digits, each after "-" or "_", and its first subtag, lower-cased, must be
// a code of the language table. The result joins the subtags with "-": the language in lower
// case, four letters in title case, two letters or three digits in upper case, others in
// lower case. Never fails.
std::string normalize_language_header(std::string_view value);

}  // namespace pavix::tabular
