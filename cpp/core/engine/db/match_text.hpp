// The match key of a source text in the translation memory: the placeholder engine's canonical
// text, case folded with its white space collapsed, and the engine's placeholder signature.
// Stored keys and query keys must come out identical for identical sources, so the loader,
// the placeholder reindex and the matcher all compute the key here.
#pragma once

#include <string>
#include <string_view>

#include "placeholder/canonical.hpp"

namespace pavix::db {

// The version of the key computation that stored rows carry in placeholder_index_version.
inline constexpr int kPlaceholderIndexVersion = 1;

// Full Unicode case folding of UTF-8 `text`, then every run of white space (the characters
// str.split() splits at, except the placeholder marker U+001F) collapsed to one space and
// trimmed at both ends. The markers stay where they stood. `text` must be valid UTF-8.
std::string normalize_canonical_text(std::string_view text);

// canonicalize(source) with the engine's defaults, its text normalised as above. Throws the
// placeholder engine's errors unchanged (a source above its input limit, for example).
placeholder::CanonicalText canonical_match_text(std::string_view source);

}  // namespace pavix::db
