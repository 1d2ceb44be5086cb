// The match text of a source or a query: the form in which matching compares texts. Letters
// are case folded as str.casefold() folds them, runs of white space (the interpreter's 29
// white-space characters, U+001C..U+001F included) become one space and the ends are
// trimmed. The canonical form also replaces placeholders by their canonical tokens first and
// keeps the U+001F delimiters of those tokens where they stand.
//
// The translation memory stores match texts and compares them with fresh ones, so these
// rules must give the same text code point for code point whoever calls them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pavix::matching {

// Case folded, white space collapsed to single spaces, trimmed. Malformed bytes and encoded
// surrogates are kept as they stand.
std::string normalize_text(std::string_view value);

// As normalize_text, but every U+001F stays at its place (it is no white space here), so the
// canonical placeholder tokens survive.
std::string normalize_canonical_text(std::string_view value);

struct MatchText {
  std::string text;       // the normalized canonical text
  std::string signature;  // the placeholder signature, as the placeholder engine made it
};

// Placeholders detected with the engine's defaults (automatic detection, default limits)
// and replaced by their canonical tokens, then normalize_canonical_text. Throws the
// placeholder engine's PlaceholderError (a ValueError) for a text beyond its limits.
MatchText canonical_match_text(std::string_view value);

// The pieces of `value` between white space (U+001F included), empty pieces dropped, in
// order of appearance; repeated pieces are kept.
std::vector<std::string_view> split_tokens(std::string_view value);

}  // namespace pavix::matching
