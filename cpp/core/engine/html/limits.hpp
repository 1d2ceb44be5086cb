// Limits of the HTML passes on untrusted pages.
#pragma once

#include <cstddef>

namespace pavix::html {

// Deepest element nesting a page may have. libxml2 stops building the tree at 256 levels
// without an error, so the parser's own limit is lifted and this one raised instead: deeper
// pages are malformed (unclosed elements) far more often than they are real, and the inline
// walk of a block recurses once per level.
inline constexpr int kMaxElementDepth = 4096;

// The size the spool of pending units may reach.
inline constexpr std::uint64_t kMaxSpoolBytes = 4294967296ULL;

}  // namespace pavix::html
