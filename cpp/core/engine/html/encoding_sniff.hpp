// The encoding of an HTML page, decided from its first bytes the way browsers decide it: a
// byte-order mark, else a `<meta charset>` or `<meta http-equiv="Content-Type">` among the
// first 1024 bytes, else the encoding of an XML declaration at the start, else windows-1252.
// One step is added before that last default: a head that holds non-ASCII bytes and is valid
// UTF-8 is read as UTF-8, since pages and templates saved without a declaration are UTF-8
// far more often than windows-1252, and reading them as windows-1252 would garble every
// non-ASCII character. Every choice but a byte-order mark is tentative: a declaration the
// parser meets later may still change it (PushFeed).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pavix::html {

// Bytes the declaration scan looks at.
inline constexpr std::size_t kEncodingScanBytes = 1024;

struct SniffedEncoding {
  std::string name;             // the WHATWG name: "UTF-8", "UTF-16LE", "windows-1252", ...
  std::size_t mark_length = 0;  // bytes of the byte-order mark to skip
  // Only a byte-order mark is certain: a meta element met later may change any other choice.
  bool certain = false;
};

// `head` is the start of the page (up to kEncodingScanBytes bytes, fewer when the page is
// shorter). `known` says whether the decoder has a converter for an encoding name.
SniffedEncoding sniff_encoding(std::string_view head, bool (*known)(const std::string& name));

// The encoding a meta element met by the parser declares: its `charset`, else the charset in
// the `content` of an `http-equiv="Content-Type"`. None when it declares none the decoder
// has, or UTF-16 (which a page read as bytes of an ASCII encoding cannot be).
std::optional<std::string> meta_encoding(std::optional<std::string_view> charset,
                                         std::optional<std::string_view> http_equiv,
                                         std::optional<std::string_view> content,
                                         bool (*known)(const std::string& name));

}  // namespace pavix::html
