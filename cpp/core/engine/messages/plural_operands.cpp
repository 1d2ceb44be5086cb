/*
 * Turns the written form of a number into the operands that plural relations test, holding whole
 * numbers of any size without big-integer arithmetic. read_plural_number splits the text into
 * sign, mantissa and exponent, joins the mantissa's digits into one coefficient and moves the
 * point by the exponent. WholeNumber::from_digits then picks the 64-bit form or the digit-string
 * form, and the other methods check fits() first because small_ carries no value once digits_ is
 * set.
 */
#include "messages/plural_operands.hpp"

#include <algorithm>
#include <cctype>

#include "messages/limits.hpp"
#include "pavix/text/interpreter_space.hpp"

namespace pavix::messages {
namespace {

// The product is formed in 128 bits because two 64-bit factors can overflow 64; m must not be
// zero.
uint64_t multiply_mod(uint64_t a, uint64_t b, uint64_t m) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b % m);
}

// Squares the base once per exponent bit, so a huge exponent takes at most 64 rounds. With
// exponent 5 and m 7, base runs 3, 2, 4 and the result is 3 * 4 % 7 = 5. Starting from 1 % m makes
// m = 1 yield 0.
uint64_t pow10_mod(uint64_t exponent, uint64_t m) {
  uint64_t result = 1 % m, base = 10 % m;
  for (; exponent; exponent >>= 1) {
    if (exponent & 1) result = multiply_mod(result, base, m);
    base = multiply_mod(base, base, m);
  }
  return result;
}

// Only `text` is lowered, so `word` must be given in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// True for empty text; callers that need a digit check for that themselves.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view strip_trailing_zeros(std::string_view digits) {
  while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  return digits;
}

// Expects the sign already removed. One leading s and digits after nan are accepted, so sNaN and
// nan12 both count as not_a_number.
NumberText special_value(std::string_view body) {
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
    return NumberText::infinity;
  std::string_view nan = body;
  if (!nan.empty() && (nan.front() == 's' || nan.front() == 'S')) nan.remove_prefix(1);
  if (nan.size() >= 3 && equals_ignoring_case(nan.substr(0, 3), "nan") && all_digits(nan.substr(3)))
    return NumberText::not_a_number;
  return NumberText::invalid;
}

Operand whole_operand(const WholeNumber& value) {
  return Operand{value, false, false};
}

}  // namespace

WholeNumber WholeNumber::from_digits(std::string_view digits, uint64_t zeros) {
  // Dropping leading zeros first lets the length check count significant digits only; all zeros,
  // or no digits, give zero whatever `zeros` is.
  size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return WholeNumber();
  digits.remove_prefix(first);
  WholeNumber number;
  if (digits.size() + zeros <= kMaxSmallDigits) {
    for (char d : digits) number.small_ = number.small_ * 10 + static_cast<uint64_t>(d - '0');
    for (uint64_t k = 0; k < zeros; ++k) number.small_ *= 10;
    return number;
  }
  number.digits_ = std::string(digits);
  number.zeros_ = zeros;
  return number;
}

uint64_t WholeNumber::remainder(uint64_t modulus) const {
  if (fits()) return small_ % modulus;
  uint64_t r = 0;
  for (char d : digits_)
    r = (multiply_mod(r, 10, modulus) + static_cast<uint64_t>(d - '0')) % modulus;
  // The trailing zeros are folded in as a power of ten, without being written out.
  return multiply_mod(r, pow10_mod(zeros_, modulus), modulus);
}

uint64_t WholeNumber::digit_count() const {
  if (!fits()) return digits_.size() + zeros_;
  uint64_t count = 1;
  for (uint64_t v = small_; v >= 10; v /= 10) ++count;
  return count;
}

std::string WholeNumber::decimal_text() const {
  if (fits()) return std::to_string(small_);
  std::string text = digits_;
  text.append(zeros_, '0');
  return text;
}

const Operand* PluralOperands::find(char letter) const {
  switch (letter) {
    case 'n':
      return &n;
    case 'i':
      return &i;
    case 'v':
      return &v;
    case 'w':
      return &w;
    case 'f':
      return &f;
    case 't':
      return &t;
    case 'c':
      return &c;
    case 'e':
      return &e;
    default:
      return nullptr;
  }
}

// A plainly written whole number has no fraction or exponent, so the operands other than n and i
// stay zero.
PluralOperands PluralOperands::of_whole(uint64_t value) {
  PluralOperands operands;
  operands.n.magnitude = WholeNumber(value);
  operands.i.magnitude = WholeNumber(value);
  return operands;
}

NumberText read_plural_number(std::string_view text, PluralOperands& operands,
                              std::string* unsigned_text) {
  std::string_view body = text::strip_interpreter_space(text);
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  std::string_view mantissa = body;
  int64_t exponent = 0;
  size_t e_at = body.find_first_of("eE");
  if (e_at != std::string_view::npos) {
    mantissa = body.substr(0, e_at);
    std::string_view exponent_text = body.substr(e_at + 1);
    bool negative = false;
    if (!exponent_text.empty() && (exponent_text.front() == '+' || exponent_text.front() == '-')) {
      negative = exponent_text.front() == '-';
      exponent_text.remove_prefix(1);
    }
    if (exponent_text.empty() || !all_digits(exponent_text)) return special_value(body);
    // Beyond this size only the sign of the exponent matters to any relation.
    for (char d : exponent_text)
      exponent = exponent >= kMaxExponentMagnitude / 10 ? kMaxExponentMagnitude
                                                        : exponent * 10 + (d - '0');
    if (negative) exponent = -exponent;
  }
  size_t point = mantissa.find('.');
  std::string_view integer_digits = mantissa.substr(0, point);
  std::string_view fraction_digits =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  if (integer_digits.size() + fraction_digits.size() == 0 || !all_digits(integer_digits) ||
      !all_digits(fraction_digits))
    return special_value(body);

  // n = (integer digits + fraction digits) x 10^scale
  std::string coefficient(integer_digits);
  coefficient.append(fraction_digits);
  // 1.50 gives coefficient 150 and scale -2; 1.5e3 gives 15 and scale 2, which is 1500.
  int64_t scale = exponent - static_cast<int64_t>(fraction_digits.size());
  Operand n;
  if (scale >= 0) {
    n.magnitude = WholeNumber::from_digits(coefficient, static_cast<uint64_t>(scale));
  } else {
    uint64_t shift = static_cast<uint64_t>(-scale);
    // keep counts the coefficient digits left of the point: 150 shifted by 2 keeps 1. For 5e-3 the
    // shift exceeds the length, so the magnitude is 0 and the 5 sets the fractional flag. 1.00
    // drops only zeros, so its n equals that of 1.
    size_t keep = shift >= coefficient.size() ? 0 : coefficient.size() - shift;
    n.magnitude = WholeNumber::from_digits(std::string_view(coefficient).substr(0, keep));
    n.fractional = coefficient.find_first_not_of('0', keep) != std::string::npos;
  }
  std::string_view trimmed_fraction = strip_trailing_zeros(fraction_digits);
  // Operands are assigned only from here on, so a failed read leaves the caller's values as they
  // were.
  operands.n = n;
  operands.i = whole_operand(n.magnitude);
  // These four follow the digits as written, whatever the exponent: 1.50 gives v 2, w 1, f 50 and
  // t 5.
  operands.v = whole_operand(WholeNumber(fraction_digits.size()));
  operands.w = whole_operand(WholeNumber(trimmed_fraction.size()));
  operands.f = whole_operand(WholeNumber::from_digits(fraction_digits));
  operands.t = whole_operand(WholeNumber::from_digits(trimmed_fraction));
  operands.c = Operand{};
  operands.e = Operand{WholeNumber(static_cast<uint64_t>(exponent < 0 ? -exponent : exponent)),
                       exponent < 0, false};
  if (unsigned_text) *unsigned_text = std::string(body);
  return NumberText::valid;
}

}  // namespace pavix::messages
