// Limits of the placeholder engine on untrusted text. The first four are the defaults of the
// per-call options; a caller may raise or lower them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pavix::placeholder {

// Largest text scanned: keeps one call's memory and time bounded (64 MiB of UTF-8).
inline constexpr std::uint64_t kMaxInputBytes = 67108864;
// Most placeholders in one text: a string with thousands of them is not a format string.
inline constexpr std::uint64_t kMaxOccurrences = 4096;
// Longest single placeholder: bounds every search for a closing bracket.
inline constexpr std::uint64_t kMaxPlaceholderBytes = 65536;
// Deepest bracket nesting inside one placeholder.
inline constexpr std::uint64_t kMaxNesting = 64;
// Characters of a broken token quoted in its error message, so a huge target cannot make a
// huge message.
inline constexpr std::size_t kMaxQuotedTokenCharacters = 128;
// Numbered token-prefix variants tried before the prefix falls back to the text's length.
inline constexpr int kMaxTokenPrefixVariant = 1024;

}  // namespace pavix::placeholder
