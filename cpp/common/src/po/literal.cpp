/*
 * Converts between quoted PO string literals and the text they stand for. Decoding strips the
 * quotes, copies the runs between backslashes and resolves each escape; a fault comes back as a
 * value, which throw_literal_error turns into an exception with the caller's position text.
 * Encoding goes the other way and adds no surrounding quotes. The core of each direction appends
 * to a string the caller owns, and wrappers return a fresh one.
 */
#include "pavix/po/literal.hpp"
#include "pavix/common/error_table.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::po {
namespace {

// Serves the faults that carry no UTF-8 detail; `value` matters for not_scalar_value, whose
// message prints it.
LiteralError fail(LiteralFault fault, std::uint32_t value = 0) {
  return LiteralError{fault, value, text::Utf8Fault{}};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the byte or character of a numeric escape's value.
std::optional<LiteralError> append_numeric(std::string& out, std::uint64_t value, bool as_byte,
                                           bool& wrote_high_byte) {
  // Tested first, because the casts below narrow the value to 32 bits.
  if (value > 0xFFFFFFFFu) return fail(LiteralFault::escape_too_large);
  // As a byte, 0xE9 adds the single byte E9; as a character it falls through and adds C3 A9. A
  // byte escape of 256 or more is also taken as a character: 0x100 adds C4 80.
  if (value < (as_byte ? 256u : 128u)) {
    out += static_cast<char>(value);
    wrote_high_byte |= value >= 0x80;
    return std::nullopt;
  }
  // Surrogates and values past U+10FFFF have no UTF-8 form.
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
    return fail(LiteralFault::not_scalar_value, static_cast<std::uint32_t>(value));
  text::append_utf8(out, static_cast<char32_t>(value));
  return std::nullopt;
}

// Copied with memcpy because `at` need not be aligned; the caller makes sure that eight bytes
// remain.
std::uint64_t load_word(std::string_view text, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, text.data() + at, 8);
  return word;
}

// False when none of the eight bytes of `word` is escaped: none is '"', '\\' or below 0x0E
// (the escaped controls are 0x07 to 0x0D). Text is copied a word at a time up to the word
// where that may change.
bool may_need_escape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const auto zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  // Subtracting 14 sets the high bit of a byte below 14 (0x0A gives 0xFC), while `~word` drops
  // bytes that had it already, such as those of multi-byte characters. Borrows can flag a harmless
  // neighbour and 0x01 is flagged too, so a hit only sends the caller to its byte loop; a real one
  // is not missed.
  const std::uint64_t below_14 = (word - kOnes * 14) & ~word & kHigh;
  return (below_14 | zero_byte(word ^ (kOnes * '"')) | zero_byte(word ^ (kOnes * '\\'))) != 0;
}

}  // namespace

// Returns nothing on success. After a fault `out` keeps what was appended before it, so the caller
// must discard or trim it.
std::optional<LiteralError> unescape_po_literal(std::string_view literal, std::string& out,
                                                HexEscapes hex) {
  // The size test keeps a lone '"' from serving as both its opening and closing quote.
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
    return fail(LiteralFault::not_quoted);
  const std::string_view body = literal.substr(1, literal.size() - 2);
  const std::size_t start = out.size();
  bool wrote_high_byte = false;  // only byte escapes can break UTF-8
  std::size_t i = 0;
  while (i < body.size()) {
    const void* hit = std::memchr(body.data() + i, '\\', body.size() - i);
    const std::size_t at = hit ? static_cast<const char*>(hit) - body.data() : body.size();
    out.append(body.data() + i, at - i);
    if (at == body.size()) break;
    // Here the closing quote was itself preceded by a backslash, as in "abc\", so the escape has
    // no character left.
    if (at + 1 == body.size()) return fail(LiteralFault::escape_prefix);
    const char e = body[at + 1];
    i = at + 2;
    switch (e) {
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'v':
        out += '\v';
        break;
      case 'x': {
        std::uint64_t value = 0;
        std::size_t digits = 0;
        // Takes as many hex digits as follow. The value stops growing once it passes 32 bits, so a
        // long run cannot wrap round to a small number: 1FFFFFFFF stays as it is and is refused as
        // too large.
        for (int d; i < body.size() && (d = hex_value(body[i])) >= 0; ++i, ++digits)
          value = value > 0xFFFFFFFFu ? value : value * 16 + static_cast<unsigned>(d);
        if (digits == 0) return fail(LiteralFault::hex_without_digits);
        const bool as_byte = hex == HexEscapes::bytes;
        if (auto error = append_numeric(out, value, as_byte, wrote_high_byte)) return error;
        break;
      }
      default:
        // Octal takes at most three digits, so \1011 is 'A' followed by a plain '1'. It counts as
        // a byte whatever `hex` says.
        if (e >= '0' && e <= '7') {
          std::uint64_t value = static_cast<unsigned>(e - '0');
          for (int k = 0; k < 2 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++k, ++i)
            value = value * 8 + static_cast<unsigned>(body[i] - '0');
          if (auto error = append_numeric(out, value, true, wrote_high_byte)) return error;
        } else {
          // Any other character stands for itself, "\"" and "\\" included. It may be the
          // first byte of a multi-byte character; its other bytes follow as plain bytes.
          out += e;
        }
    }
  }
  // Checked only at the end, since several escapes may spell one character: \303\251 is valid as a
  // pair but not halfway. Text that was in `out` before the call is left out of the check.
  if (wrote_high_byte) {
    if (auto fault = text::find_utf8_fault(std::string_view(out).substr(start)))
      return LiteralError{LiteralFault::invalid_utf8, 0, *fault};
  }
  return std::nullopt;
}

// Does not return: each case ends in a throw, and the one after the switch covers a fault value
// outside the enumeration.
void throw_literal_error(const LiteralError& error, std::string_view literal,
                         std::string_view where) {
  switch (error.fault) {
    case LiteralFault::not_quoted:
      throw_error(ErrorCode::po_literal_not_quoted, where,
                  text::display_quoted(literal, text::CombiningMarks::kept));
    case LiteralFault::escape_prefix:
      throw_error(ErrorCode::po_literal_escape_prefix, where);
    case LiteralFault::hex_without_digits:
      throw_error(ErrorCode::po_literal_hex_without_digits, where);
    case LiteralFault::escape_too_large:
      throw_error(ErrorCode::po_literal_escape_too_large, where);
    case LiteralFault::not_scalar_value: {
      // Room enough: 32 bits print as at most eight digits, and shorter values are padded to four.
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(error.value));
      throw_error(ErrorCode::po_literal_not_scalar_value, where, buffer);
    }
    case LiteralFault::invalid_utf8:
      throw_error(ErrorCode::po_literal_not_utf8, where, text::describe_utf8_fault(error.utf8));
  }
  throw_error(ErrorCode::po_literal_not_quoted, where,
              text::display_quoted(literal, text::CombiningMarks::kept));
}

std::string decode_po_string_literal(std::string_view literal, std::string_view path,
                                     std::uint64_t line) {
  std::string out;
  if (auto error = unescape_po_literal(literal, out)) {
    throw_literal_error(*error, literal, std::string(path) + ":" + std::to_string(line) + ": ");
  }
  return out;
}

// Control characters outside 7 to 13 pass through unescaped.
void append_escaped_po_string(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // The word loop skips clean stretches; the byte loop then finds the exact character, or
    // finishes a tail shorter than eight bytes.
    std::size_t run = i;
    while (run + 8 <= text.size() && !may_need_escape(load_word(text, run))) run += 8;
    while (run < text.size()) {
      const char c = text[run];
      if (c == '"' || c == '\\' || (c >= '\a' && c <= '\r')) break;
      ++run;
    }
    out.append(text.data() + i, run - i);
    if (run == text.size()) break;
    static constexpr char kLetters[] = "abtnvfr";  // for \a (7) to \r (13)
    const char c = text[run];
    out += '\\';
    // A newline is 10, and 10 - 7 = 3 picks 'n'.
    out += (c == '"' || c == '\\') ? c : kLetters[c - '\a'];
    i = run + 1;
  }
}

std::string escape_po_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  append_escaped_po_string(out, text);
  return out;
}

}  // namespace pavix::po
