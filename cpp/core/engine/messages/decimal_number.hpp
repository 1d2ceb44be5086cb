// Decimal numbers of the General Decimal Arithmetic model, as message formatting needs them:
// exact reading from text, the two printed forms, and subtraction in a caller's context.
// Values read from text are exact; only subtraction rounds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pavix::messages {

struct DecimalNumber {
  enum class Kind { Finite, Infinity, QuietNaN, SignalingNaN };
  Kind kind = Kind::Finite;
  bool negative = false;
  // ASCII digits without leading zeros ("0" for zero); for a NaN its payload, "" for none.
  std::string coefficient = "0";
  int64_t exponent = 0;

  bool is_finite() const { return kind == Kind::Finite; }
  bool is_zero() const { return is_finite() && coefficient == "0"; }
};

// Reads `text` as the interpreter's decimal constructor reads a text: white space around it
// and underscores anywhere are ignored, digits of any script count, then the numeric-string
// syntax (sign, digits with an optional point, optional exponent, Inf, Infinity, NaN and
// sNaN with optional payload, letters in any case). Returns nothing for any other text.
std::optional<DecimalNumber> parse_decimal(std::u32string_view text);

// The scientific text form (the interpreter's str of a decimal: "1E+3", "0.0012", "-0").
std::string to_scientific_string(const DecimalNumber& value);

// An integral value prints as an integer, anything else in plain positional notation with
// the digits it holds ("2", "1000", "1.50", "0.0012"); a quiet NaN prints "NaN".
// Throws NamedError OverflowError for an infinity, decimal.InvalidOperation for a signalling
// NaN and ValueError when the text would exceed kMaxPrintedDigits digits.
std::string format_decimal(const DecimalNumber& value);

enum class Rounding { Down, HalfUp, HalfEven, Ceiling, Floor, Up, HalfDown, ZeroFiveUp };

// The parts of a decimal context that subtraction depends on. The rounding mode and the traps
// matter only to results that are rounded or that cancel to zero, so a caller may leave them
// unread (rounding_known false) and supply them when subtraction asks for them.
struct DecimalContext {
  int64_t precision = 28;
  bool rounding_known = true;
  Rounding rounding = Rounding::HalfEven;
  int64_t emin = -999999;
  int64_t emax = 999999;
  bool clamp = false;
  bool trap_inexact = false;
  bool trap_rounded = false;
};

// a - b rounded to the context's precision. Returns nothing when the result needs more than
// this rounding can give exactly: a special operand (infinity, NaN), a result outside the
// context's exponent range, a signal the context traps, a rounding or a cancellation to zero
// when the context's rounding is not known (the caller then completes the context and tries
// again), a context no real decimal context
// can be (precision or exponent bounds beyond the interpreter's), or operands whose
// alignment would need more than kMaxAlignedDigits digits; the caller then hands the
// operation to the interpreter's decimal arithmetic, which raises or clamps as it must.
std::optional<DecimalNumber> subtract(const DecimalNumber& a, const DecimalNumber& b,
                                      const DecimalContext& context);

}  // namespace pavix::messages
