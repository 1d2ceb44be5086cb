// Every bound the message engines put on untrusted input (patterns, Plural-Forms headers,
// plural numbers, caller-controlled decimal contexts), with the reason for each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pavix::messages {

// ---- message patterns ------------------------------------------------------------------

// Default nesting of choices a pattern may have; the documented default of the parser.
inline constexpr int64_t kDefaultMaxNesting = 64;
// Default pattern length in code points; the documented default of the parser.
inline constexpr int64_t kDefaultMaxPatternLength = 1000000;
// The deepest the recursive parser and record reader descend whatever limit a caller gives,
// so a generous limit cannot exhaust the thread's stack; deeper messages raise RecursionError.
inline constexpr int64_t kMaxMessageRecursion = 1000;

// The memo of parsed patterns: at most this many patterns...
inline constexpr size_t kMaxMemoisedPatterns = 1024;
// ...none longer than this many code points (a memo of long texts would hold gigabytes)...
inline constexpr size_t kMaxMemoisedPatternLength = 4096;
// ...and at most this many bytes of pattern text and parsed trees in all.
inline constexpr size_t kMaxPatternMemoBytes = size_t{16} << 20;

// ---- decimal numbers -------------------------------------------------------------------

// A short text such as "1E+999999999" would otherwise print as a billion digits.
inline constexpr size_t kMaxPrintedDigits = 4300;
// The exponent range of exact decimal values on 64-bit builds of the interpreter; texts
// outside it are no decimal numbers there either.
inline constexpr int64_t kMaxAdjustedExponent = 999999999999999999;
inline constexpr int64_t kMinDecimalExponent = -1999999999999999997;
// The largest precision and exponent bounds a real decimal context can hold; a context
// reporting more (a subclass can) is left to the interpreter's own arithmetic, so the
// engine's exponent arithmetic cannot overflow.
inline constexpr int64_t kMaxContextPrecision = 999999999999999999;
inline constexpr int64_t kMaxContextEmax = 999999999999999999;
inline constexpr int64_t kMinContextEmin = -999999999999999999;
// Subtractions whose aligned operands need more digits are left to the interpreter, which
// manages its own memory: a huge precision with a huge exponent gap would mean exabytes.
inline constexpr int64_t kMaxAlignedDigits = 100000;

// ---- plural numbers and CLDR rules -------------------------------------------------------

// Every number of this many decimal digits fits 64 bits; longer ones are held as digits.
inline constexpr uint64_t kMaxSmallDigits = 19;
// Beyond this magnitude only the sign of an exponent matters to any relation.
inline constexpr int64_t kMaxExponentMagnitude = int64_t{1} << 60;
// A modulus of 0 has no remainder; one beyond 10^18 no table could use.
inline constexpr uint64_t kMaxModulus = 1000000000000000000ULL;
// The integer operand handed out as an exact integer: an exponent of millions of digits
// would exhaust memory instead of giving one.
inline constexpr uint64_t kMaxIntegerDigits = 1000000;

// Condition texts cached after parsing, and the longest text cached (longer ones, which no
// table holds, are parsed on every call instead of pinning a caller's text).
inline constexpr size_t kMaxCachedRules = 1024;
inline constexpr size_t kMaxCachedConditionBytes = 1024;
// Locale spellings whose parsed rules are cached, and the longest spelling cached.
inline constexpr size_t kMaxCachedLocales = 512;
inline constexpr size_t kMaxCachedLocaleBytes = 64;

// ---- gettext Plural-Forms --------------------------------------------------------------

// Nesting of a plural expression tree: deeper trees are refused, so that parsing and
// evaluation never exhaust the stack even when a caller raises the token limit.
inline constexpr int kMaxPluralExpressionDepth = 1000;
// The longest Plural-Forms header whose parsed rule is cached; longer headers (no real
// catalogue has one) are parsed on every call instead of being kept.
inline constexpr size_t kMaxCachedHeaderLength = 4096;

}  // namespace pavix::messages
