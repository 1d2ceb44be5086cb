// Limits of JSON i18n regeneration on untrusted input, each with the reason it exists. The
// reader's own limits on one token (size, nesting of skipped values) are those of the
// incremental JSON reader (io/limits.hpp).
#pragma once

#include <cstddef>

namespace pavix::regen::json {

// Locales one run writes: each is a slot of the replacement index and a watched root name.
inline constexpr std::size_t kMaxTargetLocales = 256;
// Characters of one locale text: a longer one is no locale, and every root member name is
// compared with it.
inline constexpr std::size_t kMaxLocaleChars = 1024;
// Spaces per level of the regenerated layout: wider indents only inflate the output.
inline constexpr long long kMaxIndent = 32;
// Levels of nesting the writer follows (one frame and one path component each); depth 256
// itself is written.
inline constexpr std::size_t kMaxJsonDepth = 256;
// Characters of one path component, of one encoded path and of a unit's recorded path.
inline constexpr std::size_t kMaxCaptureChars = 67108864;

}  // namespace pavix::regen::json
