// The escapes of a JSON string (RFC 8259): one decoder for every reader of JSON text. Each
// reader words the faults its own way and decides what a lone surrogate escape is worth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pavix::text {

enum class JsonEscapeFault : std::uint8_t {
  none,
  unterminated,       // the backslash is the text's last character
  unknown,            // no escape of that letter
  short_hex,          // \u with fewer than four characters left
  bad_hex,            // \u with a character among its four that is no hexadecimal digit
  lone_low,           // a low surrogate with no high one before it
  high_not_followed,  // a high surrogate not followed by a \u escape
  invalid_low,        // a high surrogate followed by a \u escape that is no low surrogate
};

// Whether an unpaired surrogate escape is a fault (lone_low, high_not_followed, invalid_low)
// or stands for itself; a high one then leaves the escape after it to the next call.
enum class Surrogates : std::uint8_t { must_pair, may_stand_alone };

struct JsonEscape {
  char32_t value = 0;    // what the escape stands for
  std::size_t next = 0;  // where the text goes on after it
  JsonEscapeFault fault = JsonEscapeFault::none;
  std::size_t fault_at = 0;  // where the fault was found: the offending character, or the end
};

namespace json_escape_detail {

template <class Unit>
constexpr int hex_value(Unit c) {
  if (c >= Unit('0') && c <= Unit('9')) return static_cast<int>(c - Unit('0'));
  if (c >= Unit('a') && c <= Unit('f')) return static_cast<int>(c - Unit('a')) + 10;
  if (c >= Unit('A') && c <= Unit('F')) return static_cast<int>(c - Unit('A')) + 10;
  return -1;
}

// The four hexadecimal digits at `at`: the unit, or a fault. Too few characters left is
// short_hex whatever they are.
template <class Unit>
constexpr JsonEscape read_hex4(std::basic_string_view<Unit> text, std::size_t at) {
  JsonEscape read;
  read.next = at + 4;
  for (std::size_t i = at; i < at + 4; ++i) {
    const int digit = i < text.size() ? hex_value(text[i]) : -1;
    if (digit < 0) {
      read.fault = text.size() - at < 4 ? JsonEscapeFault::short_hex : JsonEscapeFault::bad_hex;
      read.fault_at = i < text.size() ? i : text.size();
      return read;
    }
    read.value = read.value * 16 + static_cast<char32_t>(digit);
  }
  return read;
}

constexpr bool is_high(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool is_low(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace json_escape_detail

// The escape whose letter is at `at` (its backslash just before); `text` ends where the
// string's content ends.
template <class Unit>
constexpr JsonEscape decode_json_escape(std::basic_string_view<Unit> text, std::size_t at,
                                        Surrogates rule) {
  using namespace json_escape_detail;
  JsonEscape escape;
  escape.next = at + 1;
  escape.fault_at = at;
  if (at >= text.size()) {
    escape.fault = JsonEscapeFault::unterminated;
    return escape;
  }
  switch (text[at]) {
    case Unit('"'):
    case Unit('\\'):
    case Unit('/'):
      escape.value = static_cast<char32_t>(text[at]);
      return escape;
    case Unit('b'):
      escape.value = U'\b';
      return escape;
    case Unit('f'):
      escape.value = U'\f';
      return escape;
    case Unit('n'):
      escape.value = U'\n';
      return escape;
    case Unit('r'):
      escape.value = U'\r';
      return escape;
    case Unit('t'):
      escape.value = U'\t';
      return escape;
    case Unit('u'):
      break;
    default:
      escape.fault = JsonEscapeFault::unknown;
      return escape;
  }
  JsonEscape unit = read_hex4(text, at + 1);
  const bool strict = rule == Surrogates::must_pair;
  if (unit.fault != JsonEscapeFault::none || !(is_high(unit.value) || is_low(unit.value)))
    return unit;
  if (is_low(unit.value)) {
    if (strict) {
      unit.fault = JsonEscapeFault::lone_low;
      unit.fault_at = unit.next;
    }
    return unit;
  }
  const std::size_t low_at = unit.next;
  if (text.size() - low_at < 2 || text[low_at] != Unit('\\') || text[low_at + 1] != Unit('u')) {
    if (strict) {
      unit.fault = JsonEscapeFault::high_not_followed;
      unit.fault_at = low_at;
    }
    return unit;
  }
  JsonEscape low = read_hex4(text, low_at + 2);
  if (low.fault != JsonEscapeFault::none) return strict ? low : unit;
  if (!is_low(low.value)) {
    if (!strict) return unit;
    low.fault = JsonEscapeFault::invalid_low;
    low.fault_at = low.next;
    return low;
  }
  low.value = 0x10000 + ((unit.value - 0xD800) << 10) + (low.value - 0xDC00);
  return low;
}

}  // namespace pavix::text
