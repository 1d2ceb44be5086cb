// Character classes the message syntax and decimal reading need, matching the host
// interpreter's Unicode data so positions and accepted inputs agree with its own tests.
#pragma once

namespace pavix::messages {

// General category Zs, or bidirectional class WS, B or S.
bool is_white_space(char32_t c);

// The value 0 to 9 of a decimal digit of any script (general category Nd), or -1.
int decimal_digit_value(char32_t c);

}  // namespace pavix::messages
