// Number cells that a workbook formats as dates, times or durations. A worksheet stores them
// as serial numbers (days since the workbook's epoch); the reader gives them as Python prints
// the date, time or duration the number stands for ("2024-01-02 00:00:00", "12:30:00",
// "1 day, 2:00:00"), as spreadsheet libraries hand them over. Which formats count follows the
// format code: a date or time letter outside quoted text and bracketed colours or locales, or
// an elapsed-time field such as [h].
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pavix::tabular {

enum class NumberStyle : unsigned char { plain, date, duration };

// What a number format code makes of a number.
NumberStyle number_style_of_code(std::string_view code);
// The same for a built-in format id (14 to 22 and 45 to 47 are dates, times or durations).
NumberStyle number_style_of_builtin(long long id);

// The text of a serial number `stored` under `style` (date or duration), counted from
// 1899-12-30 (with the 1900 leap-year bug, as spreadsheets count) or from 1904-01-01; none
// when it is no number or the date falls outside the years 1 to 9999.
std::optional<std::string> serial_date_text(std::string_view stored, NumberStyle style,
                                            bool epoch_1904);

}  // namespace pavix::tabular
