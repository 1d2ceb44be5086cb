/*
 * Writes property values as text and computes the length of a quoted string without building it.
 * Both the writing and the measuring jump from one byte that needs an escape to the next, treating
 * the plain run between them as a block. The length table and the escape switch must agree, or a
 * measured length would differ from the bytes written.
 */
#include "interchange/written_form.hpp"

#include "interchange/plain_text.hpp"

#include <array>
#include <limits>

namespace pavix::interchange {
namespace {

// Written length of each byte: 2 for the short escapes, 6 for \u00XX, 1 otherwise (the bytes
// of a multi-byte character add up to its UTF-8 length).
constexpr std::array<std::uint8_t, 256> kWrittenBytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = b < 0x20 ? 6 : 1;
  // Runs after the general fill because five of these bytes are below 0x20 and must drop from 6 to
  // 2.
  for (int b : {'\b', '\t', '\n', '\f', '\r', '"', '\\'}) table[b] = 2;
  return table;
}();

}  // namespace

void append_quoted_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = plain_run_end(text, 0); i < text.size(); i = plain_run_end(text, run)) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Copies the plain bytes since the last escape in one go; `run` then moves past the escaped
    // byte.
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (b) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
  }
  // The tail after the last escape, or the whole text when nothing was escaped.
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

void append_property_value(std::string& out, const PropertyValue& value) {
  // The case numbers follow the order of the variant's alternatives; if that order changes,
  // std::get throws.
  switch (value.index()) {
    case 0:
      append_quoted_string(out, std::get<QuotedString>(value).text);
      break;
    case 1:
      out += std::to_string(std::get<DecimalInteger>(value).value);
      break;
    case 2:
      out += std::get<EnumIdentifier>(value).name;
      break;
    default: {
      out += '[';
      bool first = true;
      for (const std::string& item : std::get<StringArray>(value).items) {
        if (!first) out += ", ";
        first = false;
        append_quoted_string(out, item);
      }
      out += ']';
    }
  }
}

std::uint64_t escaped_string_length(std::string_view text) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t length = 2;
  // Compares against the room left before adding, since the sum itself could wrap.
  auto add = [&](std::uint64_t bytes) { length = length > kMax - bytes ? kMax : length + bytes; };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t run_end = plain_run_end(text, at);
    add(run_end - at);
    if (run_end == text.size()) break;
    // For the three bytes a"b the total is 2 for the outer quotes, then 1, 2 and 1, making 6.
    add(kWrittenBytes[static_cast<unsigned char>(text[run_end])]);
    at = run_end + 1;
  }
  return length;
}

}  // namespace pavix::interchange
