/*
 * Small text routines with no shared state: they cut stored texts into references, flags, lines
 * and header fields, look up or update short lists and maps, and read 32-bit numbers.
 * split_header_fields builds on split_text_lines, header_value_lines on map_get_either, and
 * parse_index_suffix on parse_u32. Results own their strings, except that map_get_either returns a
 * pointer into the map it was given.
 */
#include "po_output/po_text.hpp"

#include <algorithm>

#include "pavix/text/ascii.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::po_output {

std::string join_string_list(const std::vector<PoReference>& references) {
  std::string out;
  for (const PoReference& reference : references) {
    if (!out.empty()) out.push_back(' ');
    out.append(reference.path);
    if (!reference.line.empty()) out.append(":").append(reference.line);
  }
  return out;
}

std::vector<std::string> split_po_flags(std::string_view text, FuzzyFlag fuzzy) {
  std::vector<std::string> flags;
  std::size_t start = 0;
  // With `<=`, a text that ends in a separator gets one more pass at start == size, where substr
  // is still valid and yields an empty piece; start = end + 1 then passes the size and ends the
  // loop.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(",\n\r", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text::trim_unicode_white_space(text.substr(start, end - start));
    // The comparison is exact, so "Fuzzy" stays as an ordinary flag; repeated flags stay too.
    if (!piece.empty() && (piece != "fuzzy" || fuzzy == FuzzyFlag::kept)) flags.emplace_back(piece);
    start = end + 1;
  }
  return flags;
}

std::vector<PoReference> parse_po_references(std::string_view text) {
  std::vector<PoReference> references;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text::unicode_white_space_length_at(text, at);
    if (space > 0) {
      at += space;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && text::unicode_white_space_length_at(text, end) == 0) {
      // Steps over whole UTF-8 sequences so that white space is tested only where a character
      // starts. A sequence cut off at the end of the text can carry `end` past the size, hence the
      // min below.
      end += text::utf8_sequence_length(static_cast<unsigned char>(text[end]));
    }
    const std::string_view token = text.substr(at, std::min(end, text.size()) - at);
    // The last ":" followed by one digit or more: "a:b:7" is "a:b" and "7", "a.c:" a path.
    const std::size_t colon = token.rfind(':');
    // One character that is no digit makes the whole token a path: "a:7b" is not cut, while ":7"
    // gives an empty path and "7".
    bool digits = colon != std::string_view::npos && colon + 1 < token.size();
    if (digits) {
      for (char c : token.substr(colon + 1)) digits = digits && text::is_ascii_digit(c);
    }
    if (digits) {
      references.push_back(
          {std::string(token.substr(0, colon)), std::string(token.substr(colon + 1))});
    } else {
      references.push_back({std::string(token), {}});
    }
    at = end;
  }
  return references;
}

std::vector<std::string> split_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Only a carriage return that stood before a line feed goes; one that ends the text without a
    // line feed stays in the last line.
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<TextPair> split_header_fields(std::string_view text) {
  std::vector<TextPair> fields;
  for (const std::string& line : split_text_lines(text)) {
    const std::size_t colon = line.find(':');
    // Only the first colon cuts, so "a: b:c" gives "a" and "b:c"; a line starting with a colon
    // gives an empty name.
    if (colon == std::string::npos) continue;
    const std::string_view view(line);
    fields.emplace_back(std::string(text::trim_unicode_white_space(view.substr(0, colon))),
                        std::string(text::trim_unicode_white_space(view.substr(colon + 1))));
  }
  return fields;
}

const std::string* map_get_either(const TextMap& map, const std::string& first,
                                  const std::string& second) {
  // A present `first` wins even when its value is empty.
  if (auto it = map.find(first); it != map.end()) return &it->second;
  if (auto it = map.find(second); it != map.end()) return &it->second;
  return nullptr;
}

std::vector<std::string> header_value_lines(const TextMap& map, const std::string& first,
                                            const std::string& second) {
  std::vector<std::string> lines;
  const std::string* value = map_get_either(map, first, second);
  if (!value) return lines;
  std::size_t start = 0;
  // A value with n line feeds gives n + 1 lines, so "a\n" gives "a" and "", where split_text_lines
  // would give "a" alone. Carriage returns stay.
  while (true) {
    const std::size_t end = value->find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(value->substr(start));
      return lines;
    }
    lines.push_back(value->substr(start, end - start));
    start = end + 1;
  }
}

void pairs_set(std::vector<TextPair>& pairs, std::string_view key, std::string_view value) {
  for (TextPair& pair : pairs) {
    if (pair.first == key) {
      pair.second = value;
      return;
    }
  }
  pairs.emplace_back(std::string(key), std::string(value));
}

void push_unique_string(std::vector<std::string>& list, std::string_view text) {
  for (const std::string& item : list) {
    if (item == text) return;
  }
  list.emplace_back(text);
}

std::string normalize_prop_key(std::string_view text) {
  std::string out(text::trim_unicode_white_space(text));
  for (char& c : out) {
    // Adding 32 turns an ASCII capital into its small letter: "X-Generator" becomes "x_generator".
    // Bytes of multi-byte characters match neither test.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c == ' ' || c == '-') c = '_';
  }
  return out;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!text::is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so `value` is at most 4294967295 before the next multiplication and
    // cannot overflow 64 bits, however many digits follow.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> parse_index_suffix(std::string_view id) {
  const std::size_t open = id.rfind('[');
  if (open == std::string_view::npos || open == 0 || open + 1 == id.size()) return std::nullopt;
  if (!id.ends_with(']')) return std::nullopt;
  // For "a[3]", open is 1 and the size 4, so one character from position 2 is parsed. The "]"
  // found after "[" keeps the length from wrapping; "a[]" passes an empty text, which parse_u32
  // refuses.
  return parse_u32(id.substr(open + 1, id.size() - open - 2));
}

}  // namespace pavix::po_output
