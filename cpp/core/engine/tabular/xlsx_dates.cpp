/*
 * Decides from a number format whether a cell's number is a date or a duration, and prints such a
 * number as text. A format code or built-in id is first classed as a NumberStyle; serial_date_text
 * then parses the stored number and sends it to the date or the duration path. Both paths round to
 * milliseconds and share one clock printer. An empty result leaves the choice of another text to
 * the caller.
 */
#include "tabular/xlsx_dates.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pavix::tabular {
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;

bool is_elapsed_field(std::string_view code, std::size_t at) {
  // "[h]", "[hh]", "[m]", "[mm]", "[s]" or "[ss]" at `at`, in either case.
  if (at >= code.size() || code[at] != '[') return false;
  std::size_t i = at + 1;
  if (i >= code.size()) return false;
  // Setting bit 0x20 folds an ASCII capital to its small letter: 'H' (0x48) becomes 'h' (0x68).
  const char letter = static_cast<char>(code[i] | 0x20);
  if (letter != 'h' && letter != 'm' && letter != 's') return false;
  ++i;
  if (i < code.size() && static_cast<char>(code[i] | 0x20) == letter) ++i;
  return i < code.size() && code[i] == ']';
}

bool is_date_letter(char c) {
  switch (c) {
    case 'd':
    case 'm':
    case 'h':
    case 'y':
    case 's':
    case 'D':
    case 'M':
    case 'H':
    case 'Y':
    case 'S':
      return true;
    default:
      return false;
  }
}

// Python's round() of a double: halves go to the even neighbour.
std::int64_t round_half_even(double value) {
  // nearbyint follows the current rounding mode, which is half to even by default: 2.5 gives 2 and
  // 3.5 gives 4.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian).
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  // Moves the origin to 0000-03-01. With years starting in March the leap day comes last, so it
  // shifts no month. Day 19724 becomes 739192: era 5, day of era 8707, year of era 23, day of year
  // 307, shifted month 10, which is 2024-01-02.
  days += 719468;
  // An era is 400 years, or 146097 days; the adjustment makes the division round down for negative
  // days too.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
}

// "HH:MM:SS" with ".ffffff" when there are microseconds, as Python prints a time.
std::string clock_text(std::int64_t milliseconds_of_day, bool pad_hours) {
  // Callers pass less than one day. Padding gives "02:00:00" for dates and "2:00:00" for
  // durations.
  const std::int64_t ms = milliseconds_of_day % 1000;
  const std::int64_t seconds = milliseconds_of_day / 1000;
  char buffer[32];
  if (pad_hours)
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
  else
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
  std::string out(buffer);
  if (ms != 0) {
    std::snprintf(buffer, sizeof buffer, ".%06lld", static_cast<long long>(ms * 1000));
    out += buffer;
  }
  return out;
}

std::optional<std::string> date_text(double value, bool epoch_1904) {
  // floor keeps the fraction non-negative for serials before the epoch: -0.25 is day -1 plus 0.75.
  double day = std::floor(value);
  const double fraction = value - day;
  const std::int64_t diff = round_half_even(fraction * 86400 * 1000);
  // A serial below 1 is a time alone, so 0.5 prints "12:00:00". One that rounds up to a full day
  // goes on as a date.
  if (value >= 0 && value < 1 && diff < kMillisecondsPerDay) return clock_text(diff, true);
  // The extra day makes serial 1 print 1900-01-01; serial 61 needs none and gives 1900-03-01.
  if (!epoch_1904 && value > 0 && value < 60) day += 1;  // the serial 60 is a day that never was
  // 1899-12-30 and 1904-01-01 as days since 1970-01-01.
  const double epoch = epoch_1904 ? -24107 : -25569;
  const double total_days = epoch + day;
  // Checked before the cast to an integer; the negated comparison refuses a NaN as well.
  if (!(std::fabs(total_days) < 4e6)) return std::nullopt;
  std::int64_t days = static_cast<std::int64_t>(total_days);
  std::int64_t ms = diff;
  // Rounding can make the time a whole day, which moves the date on by one.
  days += ms / kMillisecondsPerDay;
  ms %= kMillisecondsPerDay;
  std::int64_t year = 0;
  unsigned month = 0, month_day = 0;
  civil_from_days(days, year, month, month_day);
  if (year < 1 || year > 9999) return std::nullopt;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u ", static_cast<long long>(year), month,
                month_day);
  return std::string(buffer) + clock_text(ms, true);
}

// Python's str() of timedelta(days=value), rounded to milliseconds.
std::optional<std::string> duration_text(double value) {
  if (!(std::fabs(value) < 999999999.0)) return std::nullopt;
  // Truncation gives days and seconds the sign of the value, so the parts add up again for
  // negative durations.
  const double whole_days = std::trunc(value);
  const double seconds = (value - whole_days) * 86400;
  const double whole_seconds = std::trunc(seconds);
  std::int64_t microseconds = static_cast<std::int64_t>(whole_days) * 86400000000LL +
                              static_cast<std::int64_t>(whole_seconds) * 1000000LL +
                              round_half_even((seconds - whole_seconds) * 1e6);
  std::int64_t days = microseconds / 86400000000LL;
  std::int64_t rest = microseconds % 86400000000LL;
  // Python keeps the time part positive and lets the days go negative: -0.25 prints "-1 day,
  // 18:00:00".
  if (rest < 0) {
    rest += 86400000000LL;
    --days;
  }
  // Milliseconds, as spreadsheet libraries keep them: whole seconds plus rounded microseconds.
  std::int64_t ms = rest / 1000000 * 1000 + round_half_even((rest % 1000000) / 1000.0);
  // A time such as 23:59:59.9996 rounds up to 24 hours and is carried into the days.
  if (ms >= kMillisecondsPerDay) {
    ms -= kMillisecondsPerDay;
    ++days;
  }
  std::string out;
  if (days != 0) out = std::to_string(days) + (days == 1 || days == -1 ? " day, " : " days, ");
  return out + clock_text(ms, false);
}

}  // namespace

NumberStyle number_style_of_code(std::string_view code) {
  // Only the first section of the code counts, the part before any ';'.
  code = code.substr(0, code.find(';'));
  bool duration = false;
  for (std::size_t i = 0; i < code.size(); ++i)
    if (is_elapsed_field(code, i)) duration = true;
  // Quoted text and bracketed colours or locales say nothing of dates.
  std::string stripped;
  // Elapsed fields stay in the stripped text, so their letter makes the format a date and the flag
  // above turns it into a duration. "[Red]0" loses its bracket and is plain; an unclosed quote or
  // bracket stays as an ordinary character.
  for (std::size_t i = 0; i < code.size();) {
    if (code[i] == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close != std::string_view::npos) {
        i = close + 1;
        continue;
      }
    } else if (code[i] == '[' && !is_elapsed_field(code, i)) {
      const std::size_t close = code.find(']', i + 1);
      if (close != std::string_view::npos) {
        i = close + 1;
        continue;
      }
    }
    stripped.push_back(code[i++]);
  }
  bool date = false;
  // A letter after '_' or a backslash is spacing or literal text, so it does not count.
  for (std::size_t i = 0; i < stripped.size() && !date; ++i)
    date = is_date_letter(stripped[i]) &&
           (i == 0 || (stripped[i - 1] != '_' && stripped[i - 1] != '\\'));
  if (!date) return NumberStyle::plain;
  return duration ? NumberStyle::duration : NumberStyle::date;
}

NumberStyle number_style_of_builtin(long long id) {
  if (id == 46) return NumberStyle::duration;
  if ((id >= 14 && id <= 22) || id == 45 || id == 47) return NumberStyle::date;
  return NumberStyle::plain;
}

std::optional<std::string> serial_date_text(std::string_view stored, NumberStyle style,
                                            bool epoch_1904) {
  if (style == NumberStyle::plain) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
  // The whole text must be a number; from_chars also takes "inf" and "nan", which the last test
  // refuses. "45293.5" as a date gives "2024-01-02 12:00:00".
  if (error != std::errc() || end != stored.data() + stored.size() || !std::isfinite(value))
    return std::nullopt;
  return style == NumberStyle::duration ? duration_text(value) : date_text(value, epoch_1904);
}

}  // namespace pavix::tabular
