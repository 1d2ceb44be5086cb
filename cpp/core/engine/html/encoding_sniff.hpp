// The encoding of an HTML page, decided from its first bytes the way browsers decide it: a
// byte-order mark, else a `<meta charset>` or `<meta http-equiv="Content-Type">` among the
// first 1024 bytes, else the encoding of an XML declaration at the start, else windows-1252.
// One step is added before that last default: a head that holds non-ASCII bytes and is valid
// UTF-8 is read as UTF-8, since pages and templates saved without a declaration are UTF-8
// far more often than windows-1252, and reading them as windows-1252 would garble every
// non-ASCII character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavix::html {

// Bytes the declaration scan looks at.
inline constexpr std::size_t kEncodingScanBytes = 1024;

struct SniffedEncoding {
  std::string name;             // the WHATWG name: "UTF-8", "UTF-16LE", "windows-1252", ...
  std::size_t mark_length = 0;  // bytes of the byte-order mark to skip
};

// `head` is the start of the page (up to kEncodingScanBytes bytes, fewer when the page is
// shorter). `known` says whether the decoder has a converter for an encoding name.
SniffedEncoding sniff_encoding(std::string_view head, bool (*known)(const std::string& name));

}  // namespace pavix::html
