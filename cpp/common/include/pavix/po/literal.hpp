// The PO string literal codec: the one place that turns a quoted, backslash-escaped PO
// string into text and text back into the escaped form. Every PO reader and writer of the
// package uses it, so a catalogue reads the same whichever path reads it.
//
// Decoding rules: the literal is a double quote, a body and a double quote; a double quote
// inside the body is copied as it is. Escapes: \" \\ \a \b \f \n \r \t \v; \x and one or
// more hexadecimal digits (as many as follow); \ and one to three octal digits; a backslash
// before any other character stands for that character. An octal escape below 256 is one
// byte, as the gettext tools read it ("\303\251" is the two bytes of "é"); a larger one is
// a code point. A hexadecimal escape below 256 is a byte too, unless the reader asks for
// code points (HexEscapes::code_points: "\xe9" is "é"). No escape may name a surrogate or a
// value above U+10FFFF, and the decoded bytes of one literal must be valid UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pavix/text/utf8_validation.hpp"

namespace pavix::po {

enum class LiteralFault : std::uint8_t {
  not_quoted,          // shorter than two bytes, or not a double quote at both ends
  escape_prefix,       // a backslash right before the closing quote
  hex_without_digits,  // \x with no hexadecimal digit after it
  escape_too_large,    // a numeric escape past the unsigned 32-bit range
  not_scalar_value,    // a numeric escape naming a surrogate or a value above U+10FFFF
  invalid_utf8,        // the decoded bytes are not UTF-8
};

struct LiteralError {
  LiteralFault fault;
  std::uint32_t value = 0;  // the escape's value, for not_scalar_value
  text::Utf8Fault utf8;     // the first fault in the decoded bytes, for invalid_utf8
};

// What a hexadecimal escape below 256 stands for.
enum class HexEscapes : std::uint8_t { bytes, code_points };

// Decodes `literal` (valid UTF-8, quotes included) and appends the text to `out`. On failure
// returns the error; `out` may then hold part of the text and should be dropped.
std::optional<LiteralError> unescape_po_literal(std::string_view literal, std::string& out,
                                                HexEscapes hex = HexEscapes::bytes);

// Throws the ValueError of an error of `literal`: its row, after `where` (a "<path>:<line>: "
// location, or empty).
[[noreturn]] void throw_literal_error(const LiteralError& error, std::string_view literal,
                                      std::string_view where);

// `unescape_po_literal` into a new text; throws the error's ValueError after "<path>:<line>: ".
std::string decode_po_string_literal(std::string_view literal, std::string_view path,
                                     std::uint64_t line);

// The body of a PO string for `text`: \a \b \t \n \v \f \r \" and \\ for those nine
// characters, every other byte copied (no wrapping, other control characters kept).
std::string escape_po_string(std::string_view text);
void append_escaped_po_string(std::string& out, std::string_view text);

}  // namespace pavix::po
