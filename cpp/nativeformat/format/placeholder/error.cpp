#include "placeholder/error.hpp"

#include "pavix/text/display_quoted.hpp"

namespace pavix::placeholder {

std::string quote_display(std::string_view text) {
  return text::display_quoted(text, text::CombiningMarks::kept);
}

PlaceholderError input_too_large(std::uint64_t length, std::uint64_t max_input_bytes) {
  return {PlaceholderErrorKind::input_too_large, "placeholder input is " + std::to_string(length) +
                                                     " bytes; limit is " +
                                                     std::to_string(max_input_bytes)};
}

PlaceholderError occurrence_limit_exceeded(std::uint64_t max_occurrences) {
  return {PlaceholderErrorKind::occurrence_limit_exceeded,
          "placeholder occurrence limit " + std::to_string(max_occurrences) + " exceeded"};
}

PlaceholderError placeholder_too_large(std::uint64_t offset, std::uint64_t max_placeholder_bytes) {
  return {PlaceholderErrorKind::placeholder_too_large,
          "placeholder at byte " + std::to_string(offset) + " exceeds the " +
              std::to_string(max_placeholder_bytes) + "-byte limit"};
}

PlaceholderError nesting_too_deep(std::uint64_t offset, std::uint64_t max_nesting) {
  return {PlaceholderErrorKind::nesting_too_deep, "placeholder at byte " + std::to_string(offset) +
                                                      " exceeds the nesting limit " +
                                                      std::to_string(max_nesting)};
}

PlaceholderError unknown_syntax(std::string_view name) {
  return {PlaceholderErrorKind::unknown_syntax,
          "unknown placeholder syntax " + quote_display(name)};
}

}  // namespace pavix::placeholder
