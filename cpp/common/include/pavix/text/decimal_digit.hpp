// Decimal digits of every script, as the interpreter's int(), float() and Decimal() read them.
#pragma once

namespace pavix::text {

// The value 0 to 9 of a character of general category Nd (Unicode 14, the version of the
// interpreter's tables), or -1.
int decimal_digit_value(char32_t code_point);

}  // namespace pavix::text
