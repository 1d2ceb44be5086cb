// Date and time formats ("%b %d, %Y", "%I:%M:%S %p"): strftime and its kin share the "%" with
// printf, and several letters ("%d", "%b", "%p", "%S") are conversions of both. A text that
// holds a directive no printf spells is a date format, and each of its directives is a
// placeholder of its own: "%I%d" is the hour and the day, never printf's "%Id".
#pragma once

#include <cstddef>
#include <string_view>

namespace pavix::placeholder {

// Whether `text` is a date or time format: it holds a strftime directive that no printf
// conversion spells ("%Y", "%H", "%M", "%B", ...; "%I" where no printf conversion follows it).
// Its percent placeholders ("%d", "%b", "%p") are then directives that name what they print;
// they take no argument by their place.
bool is_date_format(std::string_view text);

// The end of the strftime directive that begins with the "%" at `at` ("%Y", "%-d", "%_H",
// "%Ey", "%10Y"), or 0 when none begins there.
std::size_t date_directive_end(std::string_view text, std::size_t at);

}  // namespace pavix::placeholder
