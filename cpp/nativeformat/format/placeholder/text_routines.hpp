// Small text routines shared by the recognisers: the bracket scan, the top-level delimiter
// search, the key test, the type-word rule and identifier runs. Positions are byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pavix/text/ascii.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "placeholder/byte_set.hpp"
#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"
#include "placeholder/options.hpp"

namespace pavix::placeholder {

// The scanners decide ASCII inline and measure keys as byte ranges of the text.
using text::ByteRange;
using text::is_ascii_digit;
using text::is_ascii_letter;
using text::is_hex_digit;

// Offset of the bracket closing the one at `open_at`, or nothing when the text ends first.
// Backslash escapes and quoted runs ("..." and '...') are skipped. Throws
// PlaceholderTooLarge or NestingTooDeep, both reported at `reported_at`, when the scan runs
// past the size limit or nests too deep.
std::optional<std::size_t> scan_brackets(std::string_view text, std::size_t open_at,
                                         std::size_t reported_at, char open, char close,
                                         const PlaceholderOptions& options);

// The key written at the start of a field: the trimmed text of [start, end) up to the first
// of `delimiters` met outside quotes ("..." and '...') and outside any [] {} () pair opened in
// the range, and whether that key passes the key test. Stops at the first character that
// makes the key fail (backslashes, braces and parentheses included), so the fields nested in
// a rejected field are not read again for every start inside it.
struct KeyScan {
  enum class Kind : std::uint8_t { invalid, empty, key };
  Kind kind = Kind::invalid;
  ByteRange key{};               // for Kind::key
  std::size_t delimiter_at = 0;  // the delimiter, or `end`; not for Kind::invalid
};
KeyScan scan_key(std::string_view text, std::size_t start, std::size_t end,
                 const ByteSet& delimiters);

// A key is a non-empty run of identifier characters and " ' - . / : [ ].
bool is_key_char(char32_t c);
bool passes_key_test(std::string_view text, std::size_t start, std::size_t end);

// Where the run of key characters starting at `start` stops (at most `end`).
std::size_t key_chars_end(std::string_view text, std::size_t start, std::size_t end);

// End of the run of identifier characters (plus "." when `with_dots`) starting at `start`.
std::size_t identifier_end(std::string_view text, std::size_t start, std::size_t end,
                           bool with_dots = false);

// Value type named by the words of a message argument's type: number, date, time or any.
PlaceholderValueType type_word_value_type(std::string_view text);

// Whether `text`, after leading white space, begins with `prefix`.
bool begins_after_space(std::string_view text, std::string_view prefix);

}  // namespace pavix::placeholder
