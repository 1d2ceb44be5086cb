// Language tags as column headers, file names and JSON member names use them: whether a text
// is a tag, its one canonical form, and its base language. Every reader that recognises or
// compares locales goes through these two functions, so they all agree.
#pragma once

#include <string>
#include <string_view>

namespace pavix::tabular {

// Which first subtags make a language tag: the codes of the language table in any letter
// case, or any code of two or three letters written in lower case, as catalogues write the
// codes the table lacks ("ast", "cak", an unknown "xx"): a sheet reads those only where its
// layout leaves no doubt.
enum class LanguageCodes { kKnown, kAny };

// The canonical tag of `value` (UTF-8), or the empty text when it is no language tag. White
// space (as str.strip() sees it) is removed from both ends, then byte-order marks from the
// start; the rest must be two or three ASCII letters followed by subtags of two to eight
// ASCII letters or digits, each after "-" or "_", and its first subtag must be a code that
// `codes` takes. A locale as gettext names one may follow: a ".codeset" after a region
// ("zh_TW.Big5") and an "@modifier" ("sr@latin", "ca@valencia"). The result joins the
// subtags with "-": the language in lower case, four letters in title case, two letters or
// three digits in upper case, others in lower case; the codeset as written, the modifier in
// lower case. Never fails.
std::string normalize_language_header(std::string_view value,
                                      LanguageCodes codes = LanguageCodes::kKnown);

}  // namespace pavix::tabular
