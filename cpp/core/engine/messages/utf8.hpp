// UTF-8 encoding of code-point texts, for messages and numbers that leave the engine as bytes.
#pragma once

#include <string>
#include <string_view>

namespace pavix::messages {

// Code points that UTF-8 cannot carry (lone surrogates) become U+FFFD.
std::string to_utf8(std::u32string_view text);

// `text` holds ASCII only.
std::u32string from_ascii(std::string_view text);

}  // namespace pavix::messages
