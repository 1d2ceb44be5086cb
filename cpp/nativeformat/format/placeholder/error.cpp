#include "placeholder/error.hpp"

#include <cstdio>

#include "pavix/text/printable.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::placeholder {

std::string quote_display(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const text::DecodedCodePoint decoded = text::decode_utf8(text, i);
    const std::size_t length = decoded.length;
    const char32_t code_point = decoded.code_point;
    switch (code_point) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\0':
        out += "\\0";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\n':
        out += "\\n";
        break;
      default:
        if (text::is_printable_per_icu(code_point)) {
          out.append(text.substr(i, length));
        } else {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(code_point));
          out += buffer;
        }
    }
    i += length;
  }
  out += '"';
  return out;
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
