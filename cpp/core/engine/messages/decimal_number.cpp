/*
 * Reads decimal numbers from text, prints them in two notations and subtracts them under a
 * rounding context, all on strings of digits. A finite value is its coefficient times ten to its
 * exponent, with the sign kept apart. Parsing reduces the text to ASCII first and then checks the
 * syntax; subtraction aligns both operands to one exponent, works on equally long digit strings
 * and passes the result to one last step that rounds it and checks the context's limits. An empty
 * optional means no result under these rules, while plain printing throws for values it cannot
 * print.
 */
#include "messages/decimal_number.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include "messages/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/decimal_digit.hpp"
#include "pavix/text/interpreter_space.hpp"

namespace pavix::messages {
namespace {

// The text as the ASCII string the numeric-string syntax is checked on, or nothing when a
// character can have no place in a number.
std::optional<std::string> as_ascii_numeral(std::u32string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text::is_interpreter_space(text[begin])) ++begin;
  while (end > begin && text::is_interpreter_space(text[end - 1])) --end;
  std::string ascii;
  ascii.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    const char32_t c = text[i];
    // Underscores are dropped wherever they stand, so "1_000" reads as 1000 and "_" leaves an
    // empty string, which parse_decimal rejects.
    if (c == U'_') continue;
    if (c > 0 && c < 128) {
      ascii.push_back(static_cast<char>(c));
      continue;
    }
    // Decimal digits of other scripts become ASCII ones here, so the later checks need only '0' to
    // '9'.
    const int digit = text::decimal_digit_value(c);
    if (digit < 0) return std::nullopt;
    ascii.push_back(static_cast<char>('0' + digit));
  }
  return ascii;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  return true;
}

// True for an empty text, so callers that need a digit must test for emptiness themselves.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// At least one digit is left: "007" gives "7", while "000" and "" give "0".
std::string strip_leading_zeros(std::string digits) {
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  digits.erase(0, first);
  return digits;
}

std::optional<DecimalNumber> parse_special(std::string_view body, bool negative) {
  DecimalNumber number;
  number.negative = negative;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    number.kind = DecimalNumber::Kind::Infinity;
    return number;
  }
  std::string_view payload;
  if (body.size() >= 3 && equals_ignoring_case(body.substr(0, 3), "nan")) {
    number.kind = DecimalNumber::Kind::QuietNaN;
    payload = body.substr(3);
  } else if (body.size() >= 4 && equals_ignoring_case(body.substr(0, 4), "snan")) {
    number.kind = DecimalNumber::Kind::SignalingNaN;
    payload = body.substr(4);
  } else {
    return std::nullopt;
  }
  if (!all_digits(payload)) return std::nullopt;
  // The payload goes into the coefficient without leading zeros, and a zero payload counts as
  // none: "nan007" keeps "7", "nan0" keeps nothing.
  number.coefficient = payload.empty() ? "" : strip_leading_zeros(std::string(payload));
  if (number.coefficient == "0") number.coefficient.clear();
  return number;
}

// Reads the digits of an exponent; nothing when it cannot be held (far outside any range).
std::optional<int64_t> parse_exponent(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !all_digits(text)) return std::nullopt;
  const size_t first = text.find_first_not_of('0');
  text = first == std::string_view::npos ? std::string_view("0") : text.substr(first);
  // Any 18 digits fit int64_t. Leading zeros are gone by now, so they do not use up that limit.
  if (text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return negative ? -value : value;
}

// count must not be negative: the cast would make it a huge length.
std::string zeros(int64_t count) {
  return std::string(static_cast<size_t>(count), '0');
}

void check_printed_length(int64_t digits) {
  if (digits > static_cast<int64_t>(kMaxPrintedDigits))
    throw_error(ErrorCode::decimal_too_many_digits, kMaxPrintedDigits);
}

// The power of ten of the first digit: 1234 with exponent -2 is 12.34, and -2 + 4 - 1 = 1.
int64_t adjusted_exponent(const DecimalNumber& value) {
  return value.exponent + static_cast<int64_t>(value.coefficient.size()) - 1;
}

// Magnitude arithmetic on digit strings of equal length.
std::string add_digits(const std::string& a, const std::string& b) {
  // One place more than the operands takes the last carry: "95" + "07" gives "102". Without a
  // carry it stays '0' until finish strips it.
  std::string sum(a.size() + 1, '0');
  int carry = 0;
  for (size_t i = a.size(); i-- > 0;) {
    const int digit = (a[i] - '0') + (b[i] - '0') + carry;
    sum[i + 1] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  sum[0] = static_cast<char>('0' + carry);
  return sum;
}

// Needs equal lengths and larger >= smaller, as a borrow left after the first digit would be lost.
// "102" - "095" gives "007".
std::string subtract_digits(const std::string& larger, const std::string& smaller) {
  std::string difference(larger.size(), '0');
  int borrow = 0;
  for (size_t i = larger.size(); i-- > 0;) {
    int digit = (larger[i] - '0') - (smaller[i] - '0') - borrow;
    borrow = digit < 0;
    if (borrow) digit += 10;
    difference[i] = static_cast<char>('0' + digit);
  }
  return difference;
}

// Decides whether the last kept digit moves away from zero. The digits after the first dropped one
// matter only as zero or not: under HalfEven 2.5 stays 2, 3.5 becomes 4 and 2.51 becomes 3.
bool round_away(Rounding rounding, bool negative, char last_kept, char first_dropped,
                bool rest_nonzero) {
  const bool inexact = first_dropped != '0' || rest_nonzero;
  switch (rounding) {
    case Rounding::Down:
      return false;
    case Rounding::Up:
      return inexact;
    case Rounding::Ceiling:
      return inexact && !negative;
    case Rounding::Floor:
      return inexact && negative;
    case Rounding::HalfUp:
      return first_dropped >= '5';
    case Rounding::HalfDown:
      return first_dropped > '5' || (first_dropped == '5' && rest_nonzero);
    case Rounding::HalfEven:
      return first_dropped > '5' ||
             (first_dropped == '5' && (rest_nonzero || (last_kept - '0') % 2 == 1));
    case Rounding::ZeroFiveUp:
      return inexact && (last_kept == '0' || last_kept == '5');
  }
  return false;
}

// Rounds `value` (coefficient possibly with leading zeros) to the context's precision.
// Returns nothing when the context would signal or clamp.
std::optional<DecimalNumber> finish(DecimalNumber value, const DecimalContext& context) {
  // Leading zeros must go first, or they would count against the precision.
  value.coefficient = strip_leading_zeros(std::move(value.coefficient));
  bool rounded = false, inexact = false;
  const auto precision = static_cast<size_t>(std::max<int64_t>(context.precision, 1));
  if (value.coefficient.size() > precision) {
    if (!context.rounding_known) return std::nullopt;
    const std::string& digits = value.coefficient;
    const char first_dropped = digits[precision];
    const bool rest_nonzero = digits.find_first_not_of('0', precision + 1) != std::string::npos;
    rounded = true;
    inexact = first_dropped != '0' || rest_nonzero;
    const auto dropped = static_cast<int64_t>(digits.size() - precision);
    std::string kept = digits.substr(0, precision);
    if (round_away(context.rounding, value.negative, kept.back(), first_dropped, rest_nonzero)) {
      // A run of nines turns to zeros and the carry moves left. If it leaves the front, the length
      // is kept and the exponent grows: at precision 3, 9996 rounds up from "999" to "100" with
      // exponent 2.
      size_t i = kept.size();
      while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
      if (i == 0) {
        kept.insert(kept.begin(), '1');
        kept.pop_back();
        value.exponent += 1;
      } else {
        kept[i - 1] += 1;
      }
    }
    value.coefficient = std::move(kept);
    value.exponent += dropped;
  }
  if ((rounded && context.trap_rounded) || (inexact && context.trap_inexact)) return std::nullopt;
  // The exponent of the last digit when a full coefficient starts at emin: emin -999 with
  // precision 3 gives -1001. Zeros are measured by their exponent against it, other values by
  // their first digit against emin.
  const int64_t etiny = context.emin - (context.precision - 1);
  if (value.is_zero()) {
    if (value.exponent < etiny || value.exponent > context.emax) return std::nullopt;
  } else {
    const int64_t adjusted = adjusted_exponent(value);
    if (adjusted < context.emin || adjusted > context.emax) return std::nullopt;
  }
  // With clamp set, the exponent must leave room for a full coefficient: emax 999 and precision 3
  // allow up to 997.
  if (context.clamp && value.exponent > context.emax - context.precision + 1) return std::nullopt;
  return value;
}

// A context whose bounds a real decimal context can hold; any other (a subclass can report
// anything) would overflow the exponent arithmetic below.
bool is_real_context(const DecimalContext& context) {
  return context.precision >= 1 && context.precision <= kMaxContextPrecision && context.emax >= 0 &&
         context.emax <= kMaxContextEmax && context.emin <= 0 && context.emin >= kMinContextEmin;
}

}  // namespace

// Returns nothing for text that is no number or lies outside the exponent limits. "-12.50e3"
// splits into whole "12", fraction "50" and exponent 3, giving coefficient "1250" with exponent 3
// - 2 = 1.
std::optional<DecimalNumber> parse_decimal(std::u32string_view text) {
  const auto ascii = as_ascii_numeral(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  std::string_view body = *ascii;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  if (!(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.'))
    return parse_special(body, negative);

  const size_t exponent_mark = body.find_first_of("eE");
  std::string_view mantissa = body.substr(0, exponent_mark);
  int64_t exponent = 0;
  if (exponent_mark != std::string_view::npos) {
    const auto parsed = parse_exponent(body.substr(exponent_mark + 1));
    if (!parsed) return std::nullopt;
    exponent = *parsed;
  }
  const size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!all_digits(whole) || !all_digits(fraction)) return std::nullopt;

  DecimalNumber number;
  number.negative = negative;
  // Trailing zeros stay, since they carry the written precision: "1.50" keeps "150".
  number.coefficient = strip_leading_zeros(std::string(whole) + std::string(fraction));
  number.exponent = exponent - static_cast<int64_t>(fraction.size());
  if (number.exponent < kMinDecimalExponent || adjusted_exponent(number) > kMaxAdjustedExponent)
    return std::nullopt;
  return number;
}

std::string to_scientific_string(const DecimalNumber& value) {
  std::string text = value.negative ? "-" : "";
  switch (value.kind) {
    case DecimalNumber::Kind::Infinity:
      return text + "Infinity";
    case DecimalNumber::Kind::QuietNaN:
      return text + "NaN" + value.coefficient;
    case DecimalNumber::Kind::SignalingNaN:
      return text + "sNaN" + value.coefficient;
    case DecimalNumber::Kind::Finite:
      break;
  }
  const std::string& digits = value.coefficient;
  const auto length = static_cast<int64_t>(digits.size());
  const int64_t adjusted = adjusted_exponent(value);
  // Plain notation is used for exponents up to 0 while the first digit is no lower than 10^-6: "5"
  // with -6 prints 0.000005, with -7 it prints 5E-7.
  if (value.exponent <= 0 && adjusted >= -6) {
    if (value.exponent == 0) return text + digits;
    if (length > -value.exponent) {
      const auto split = static_cast<size_t>(length + value.exponent);
      return text + digits.substr(0, split) + "." + digits.substr(split);
    }
    return text + "0." + zeros(-value.exponent - length) + digits;
  }
  text += digits.substr(0, 1);
  if (length > 1) text += "." + digits.substr(1);
  return text + "E" + (adjusted >= 0 ? "+" : "") + std::to_string(adjusted);
}

std::string format_decimal(const DecimalNumber& value) {
  switch (value.kind) {
    case DecimalNumber::Kind::Infinity:
      throw_error(ErrorCode::infinity_to_integer);
    case DecimalNumber::Kind::SignalingNaN:
      throw_error(ErrorCode::decimal_invalid_operation);
    case DecimalNumber::Kind::QuietNaN:
      return (value.negative ? "-NaN" : "NaN") + value.coefficient;
    case DecimalNumber::Kind::Finite:
      break;
  }
  const std::string& digits = value.coefficient;
  const auto length = static_cast<int64_t>(digits.size());
  // Integral also covers a fraction of zeros: 1200 with exponent -2 has only zeros from index 2 on
  // and prints as 12. The max keeps the index from going negative for values below 1.
  const bool integral =
      value.exponent >= 0 || value.is_zero() ||
      digits.find_first_not_of('0', static_cast<size_t>(std::max<int64_t>(length + value.exponent,
                                                                          0))) == std::string::npos;
  if (integral) {
    std::string whole;
    if (value.exponent >= 0) {
      // Checked before the zeros are built, so a huge exponent allocates nothing.
      check_printed_length(length + value.exponent);
      whole = value.is_zero() ? "0" : digits + zeros(value.exponent);
    } else {
      whole = length + value.exponent > 0 ? digits.substr(0, length + value.exponent) : "0";
    }
    return (value.negative && whole != "0" ? "-" : "") + whole;
  }
  // The count includes the zero before the point: 5 with exponent -3 is 0.005, 4 digits.
  check_printed_length(std::max(length, -value.exponent + 1));
  const std::string sign = value.negative ? "-" : "";
  if (length > -value.exponent) {
    const auto split = static_cast<size_t>(length + value.exponent);
    return sign + digits.substr(0, split) + "." + digits.substr(split);
  }
  return sign + "0." + zeros(-value.exponent - length) + digits;
}

std::optional<DecimalNumber> subtract(const DecimalNumber& a, const DecimalNumber& b,
                                      const DecimalContext& context) {
  if (!a.is_finite() || !b.is_finite() || !is_real_context(context)) return std::nullopt;
  DecimalNumber high = a, low = b;
  low.negative = !low.negative;  // a - b = a + (-b)
  const bool opposite = high.negative != low.negative;

  // The smaller exponent wins. Once b's sign is turned, zeros of equal sign keep it, and zeros of
  // opposite signs give +0 except under Floor, which gives -0.
  if (high.is_zero() && low.is_zero()) {
    if (opposite && !context.rounding_known) return std::nullopt;
    DecimalNumber zero;
    zero.exponent = std::min(high.exponent, low.exponent);
    zero.negative = opposite ? context.rounding == Rounding::Floor : high.negative;
    return finish(zero, context);
  }
  // From here high holds the operand with the higher first digit, or the nonzero one. The sign of
  // b is already turned, so swapping does not change the sum.
  if (high.is_zero() || (!low.is_zero() && adjusted_exponent(low) > adjusted_exponent(high)))
    std::swap(high, low);

  // Digits of the lower operand far below the rounding position only decide the rounding;
  // a single digit stands for them, so no alignment grows beyond the precision.
  const int64_t floor = std::min(high.exponent, adjusted_exponent(high) - context.precision) - 2;
  // A zero adds no digits, but its exponent can still lower the result's; floor limits how far.
  if (low.is_zero()) {
    low.exponent = std::max(low.exponent, floor);
  } else if (adjusted_exponent(low) < floor) {
    // At precision 3, 5 - 7E-20 has floor -5 and the small operand becomes 1E-6: 4.999999 rounds
    // to 5.00 under HalfEven and to 4.99 under Down, as the exact difference would.
    low.coefficient = "1";
    low.exponent = floor - 1;
  }

  const int64_t exponent = std::min(high.exponent, low.exponent);
  const int64_t high_width =
      static_cast<int64_t>(high.coefficient.size()) + high.exponent - exponent;
  const int64_t low_width = static_cast<int64_t>(low.coefficient.size()) + low.exponent - exponent;
  // Tested before padding, so exponents far apart cannot build enormous strings.
  if (std::max(high_width, low_width) > kMaxAlignedDigits) return std::nullopt;
  std::string high_digits = high.coefficient + zeros(high.exponent - exponent);
  std::string low_digits = low.is_zero() ? "0" : low.coefficient + zeros(low.exponent - exponent);
  const size_t width = std::max(high_digits.size(), low_digits.size());
  // Equal lengths let the string comparisons below order the numbers, and add_digits and
  // subtract_digits need them.
  high_digits.insert(0, width - high_digits.size(), '0');
  low_digits.insert(0, width - low_digits.size(), '0');

  DecimalNumber result;
  result.exponent = exponent;
  if (!opposite) {
    result.coefficient = add_digits(high_digits, low_digits);
    result.negative = high.negative;
  } else if (high_digits == low_digits) {
    if (!context.rounding_known) return std::nullopt;
    result.coefficient = "0";
    result.negative = context.rounding == Rounding::Floor;
  } else if (high_digits > low_digits) {
    result.coefficient = subtract_digits(high_digits, low_digits);
    result.negative = high.negative;
  } else {
    // Possible when both first digits stand at the same power: 1.2 - 1.5 takes 12 from 15 and
    // keeps low's sign, giving -0.3.
    result.coefficient = subtract_digits(low_digits, high_digits);
    result.negative = low.negative;
  }
  return finish(std::move(result), context);
}

}  // namespace pavix::messages
