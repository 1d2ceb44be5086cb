// Letters and numbers by Unicode properties (ICU's data): ASCII letters and digits,
// Alphabetic characters, and the numbers Nd, Nl and No.
#pragma once

#include "pavix/text/ascii.hpp"

namespace pavix::text {

bool is_unicode_alphanumeric_beyond_ascii(char32_t code_point);

inline bool is_unicode_alphanumeric(char32_t c) {
  if (c < 0x80)
    return is_ascii_letter(static_cast<unsigned char>(c)) ||
           is_ascii_digit(static_cast<unsigned char>(c));
  return is_unicode_alphanumeric_beyond_ascii(c);
}

}  // namespace pavix::text
