/*
 * Builds the engine's errors for broken limits and unknown syntax names, each pairing a kind with
 * its message table entry and the values the message carries. The functions return the error, so
 * the caller has to write the throw itself.
 */
#include "placeholder/error.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/text/display_quoted.hpp"

namespace pavix::placeholder {

std::string quote_display(std::string_view text) {
  return text::display_quoted(text, text::CombiningMarks::kept);
}

PlaceholderError input_too_large(std::uint64_t length, std::uint64_t max_input_bytes) {
  return table_error<PlaceholderError>(PlaceholderErrorKind::input_too_large,
                                       ErrorCode::placeholder_input_too_large, length,
                                       max_input_bytes);
}

// Carries the limit but no count: the scanner throws right after recording the first occurrence
// beyond it, so with a limit of 3 the fourth one fails.
PlaceholderError occurrence_limit_exceeded(std::uint64_t max_occurrences) {
  return table_error<PlaceholderError>(PlaceholderErrorKind::occurrence_limit_exceeded,
                                       ErrorCode::placeholder_occurrence_limit, max_occurrences);
}

// The scanner passes the byte offset where the placeholder starts, not its length. A placeholder
// exactly as long as the limit is still accepted.
PlaceholderError placeholder_too_large(std::uint64_t offset, std::uint64_t max_placeholder_bytes) {
  return table_error<PlaceholderError>(PlaceholderErrorKind::placeholder_too_large,
                                       ErrorCode::placeholder_too_large, offset,
                                       max_placeholder_bytes);
}

PlaceholderError nesting_too_deep(std::uint64_t offset, std::uint64_t max_nesting) {
  return table_error<PlaceholderError>(PlaceholderErrorKind::nesting_too_deep,
                                       ErrorCode::placeholder_nesting_too_deep, offset,
                                       max_nesting);
}

// Quoting escapes non-printable characters, so a tab in the name shows up as \t in the message.
PlaceholderError unknown_syntax(std::string_view name) {
  return table_error<PlaceholderError>(PlaceholderErrorKind::unknown_syntax,
                                       ErrorCode::placeholder_syntax_unknown, quote_display(name));
}

}  // namespace pavix::placeholder
