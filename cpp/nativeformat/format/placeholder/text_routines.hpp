// Small text routines shared by the recognisers: the bracket scan, the top-level delimiter
// search, the key test, the type-word rule and identifier runs. Positions are byte offsets.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "format/placeholder/byte_set.hpp"
#include "format/placeholder/catalogue.hpp"
#include "format/placeholder/error.hpp"
#include "format/placeholder/options.hpp"

namespace pavix::nativeformat::placeholder {

// Offset of the bracket closing the one at `open_at`, or nothing when the text ends first.
// Backslash escapes and quoted runs ("..." and '...') are skipped. Fails with
// PlaceholderTooLarge or NestingTooDeep, both reported at `reported_at`, when the scan runs
// past the size limit or nests too deep.
PlaceholderResult<std::optional<std::size_t>> scan_brackets(std::string_view text,
                                                            std::size_t open_at,
                                                            std::size_t reported_at, char open,
                                                            char close,
                                                            const PlaceholderOptions& options);

// First byte of [start, end) that is one of `wanted`, outside quotes and outside any
// {} [] () pair opened inside the range; `end` when there is none.
std::size_t find_top_level(std::string_view text, std::size_t start, std::size_t end,
                           const ByteSet& wanted);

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

}  // namespace pavix::nativeformat::placeholder
