// The CLDR operands of one number (n, i, v, w, f, t, c, e), computed from the way the
// number is written. Whole numbers of any size are held without arbitrary-precision
// arithmetic: relations only ever need a remainder by a small modulus or a comparison
// with small bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pavix::messages {

// A non-negative whole number: `small` when it fits 64 bits, else digits x 10^zeros.
class WholeNumber {
 public:
  WholeNumber() = default;
  explicit WholeNumber(uint64_t value) : small_(value) {}
  // From decimal digits (leading zeros allowed) followed by `zeros` zeros.
  static WholeNumber from_digits(std::string_view digits, uint64_t zeros = 0);

  bool fits() const { return digits_.empty(); }
  // The value, or UINT64_MAX when it does not fit (larger than every table bound).
  uint64_t saturated() const { return fits() ? small_ : UINT64_MAX; }
  uint64_t remainder(uint64_t modulus) const;  // modulus > 0
  // Number of decimal digits of the value (1 for zero).
  uint64_t digit_count() const;
  std::string decimal_text() const;

 private:
  uint64_t small_ = 0;
  std::string digits_;  // set only when the value does not fit; no leading zeros
  uint64_t zeros_ = 0;
};

// One operand as relations see it: a magnitude with flags for a negative sign and for a
// fractional part (only n can have one; e is negative for negative exponents).
struct Operand {
  WholeNumber magnitude;
  bool negative = false;
  bool fractional = false;
};

struct PluralOperands {
  Operand n, i, v, w, f, t, c, e;

  const Operand* find(char letter) const;
  static PluralOperands of_whole(uint64_t value);
};

enum class NumberText { valid, invalid, not_a_number, infinity };

// Reads a number text (optional sign, digits with an optional point, optional exponent,
// white space around allowed). On success fills `operands` and sets `unsigned_text` to the
// trimmed text without its sign.
NumberText read_plural_number(std::string_view text, PluralOperands& operands,
                              std::string* unsigned_text = nullptr);

}  // namespace pavix::messages
