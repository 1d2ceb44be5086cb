#include "import_assembly/xml_root_peek.hpp"

#include <optional>

#include "pavix/io/byte_source.hpp"
#include "xml/encoding.hpp"
#include "xml/errors.hpp"

namespace pavix::import_assembly {
namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

// The longest byte sequence of one character in the encodings the reader knows.
constexpr std::size_t kMaxCharacterBytes = 4;

// `head` as UTF-8 in the encoding it announces; none when it does not decode.
std::optional<std::string> decoded(std::string_view head) {
  try {
    xml::DecodedInput input = xml::decode_input(io::memory_source(head));
    std::string text;
    char buffer[4096];
    while (const std::size_t got = input.source->read(buffer, sizeof buffer)) {
      text.append(buffer, got);
    }
    return text;
  } catch (const xml::SyntaxError&) {
    return std::nullopt;
  }
}

bool is_name_end(char c) {
  return c == ' ' || c == '/' || c == '>' || c == '\t' || c == '\r' || c == '\n';
}

// The position just after `terminator`, searched from `from`; npos when it does not occur.
std::string_view::size_type after(std::string_view text, std::string_view terminator,
                                  std::string_view::size_type from) {
  const auto at = text.find(terminator, from);
  return at == npos ? npos : at + terminator.size();
}

// The position just after the ">" that closes a document type declaration whose body starts
// at `from`. Quoted literals and the bracketed internal subset (with its comments and
// processing instructions) may hold ">" and are stepped over.
std::string_view::size_type after_doctype(std::string_view text, std::string_view::size_type from) {
  int subset_depth = 0;
  char quote = 0;
  auto i = from;
  while (i < text.size()) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++subset_depth;
    } else if (c == ']') {
      if (subset_depth > 0) --subset_depth;
    } else if (subset_depth > 0 && text.substr(i, 4) == "<!--") {
      i = after(text, "-->", i + 4);
      if (i == npos) return npos;
      continue;
    } else if (subset_depth > 0 && text.substr(i, 2) == "<?") {
      i = after(text, "?>", i + 2);
      if (i == npos) return npos;
      continue;
    } else if (c == '>' && subset_depth == 0) {
      return i + 1;
    }
    ++i;
  }
  return npos;
}

// The position after the markup declaration, comment or instruction that starts at `open`
// (a "<" followed by "?" or "!"); npos when it does not end inside `text`.
std::string_view::size_type after_prolog_item(std::string_view text,
                                              std::string_view::size_type open) {
  if (text[open + 1] == '?') return after(text, "?>", open + 2);
  if (text.substr(open, 4) == "<!--") return after(text, "-->", open + 4);
  if (text.substr(open, 9) == "<![CDATA[") return after(text, "]]>", open + 9);
  return after_doctype(text, open + 2);
}

}  // namespace

std::string peek_xml_root(std::string_view head) {
  std::string_view::size_type position = 0;
  while (true) {
    const auto open = head.find('<', position);
    if (open == npos || open + 1 >= head.size()) return {};
    const char next = head[open + 1];
    if (next == '?' || next == '!') {
      position = after_prolog_item(head, open);
      if (position == npos) return {};
      continue;
    }
    auto end = open + 1;
    while (end < head.size() && !is_name_end(head[end])) ++end;
    std::string_view name = head.substr(open + 1, end - open - 1);
    if (const auto colon = name.rfind(':'); colon != npos) name.remove_prefix(colon + 1);
    if (!name.empty() && name.front() == '{') {
      if (const auto brace = name.rfind('}'); brace != npos) name.remove_prefix(brace + 1);
    }
    return std::string(name);
  }
}

std::string peek_document_root(std::string_view head) {
  // The head ends where the read stopped, possibly inside a character: up to the bytes of one
  // character are left off until the rest decodes.
  for (std::size_t cut = 0; cut < kMaxCharacterBytes && cut < head.size(); ++cut) {
    if (auto text = decoded(head.substr(0, head.size() - cut))) return peek_xml_root(*text);
  }
  return peek_xml_root(head);
}

}  // namespace pavix::import_assembly
