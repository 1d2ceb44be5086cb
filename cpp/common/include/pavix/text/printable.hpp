// Which characters print as they are. Both functions follow the interpreter's rule for
// str.isprintable() and repr(): every character is printable except the general categories
// Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs (the space U+0020 excepted). They differ in the Unicode
// data they read, and so for characters assigned after the older of the two versions.
#pragma once

namespace pavix::text {

// The rule on the interpreter's own Unicode tables (a copy of the interpreter's data), so
// quoted forms agree with repr() character for character.
bool is_printable_per_interpreter(char32_t code_point);

// The rule on ICU's Unicode data (the version of the ICU the build links).
bool is_printable_per_icu(char32_t code_point);

}  // namespace pavix::text
