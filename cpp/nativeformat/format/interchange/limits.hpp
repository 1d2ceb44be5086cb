// Limits of the interchange text, which is read from untrusted files. Each bounds the
// memory or the recursion that one line or one file can demand.
#pragma once

#include <cstdint>

namespace pavix::interchange {

// Longest physical line the reader accepts, without its line feed (a carriage return before
// the line feed counts). Lines are gathered whole, so this bounds the line buffer.
inline constexpr std::uint64_t kMaxLineBytes = 1048576;

// Deepest block nesting the reader accepts; block bodies are read recursively.
inline constexpr std::uint64_t kMaxDepth = 16;

// Longest line the writer produces, so everything it writes can be read back. Both bounds
// measure a line without its line feed, and the writer ends lines with a bare line feed.
inline constexpr std::uint64_t kMaxCanonicalLineBytes = 1048576;
static_assert(kMaxCanonicalLineBytes <= kMaxLineBytes,
              "the writer must not write a line its own reader refuses");

// Most bytes of a file's own text that a diagnostic quotes; the rest is shown as "...". A file
// whose lines are not broken by line feeds is one line of up to kMaxLineBytes, and a message
// must not carry the file.
inline constexpr std::uint64_t kMaxQuotedBytes = 64;

}  // namespace pavix::interchange
