/*
 * Finds an encoding label in raw page bytes or in parsed meta attributes and turns it into a name
 * the decoder can use. sniff_encoding tries its sources in turn and stops at the first that
 * answers, falling through when a declaration is absent, cut off or names nothing usable. Both
 * byte scans walk tags with next_attribute, which moves a shared position forward by reference,
 * and pass the label to encoding_of_label, where the caller's `known` callback can refuse it.
 * meta_encoding joins at that last stage, since its attributes are already split. Nothing is kept
 * between calls.
 */
#include "html/encoding_sniff.hpp"

#include <optional>

#include "pavix/text/utf8_validation.hpp"
#include "xml/encoding.hpp"

namespace pavix::html {
namespace {

using Known = bool (*)(const std::string&);

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Changes A to Z alone, whatever the locale, so bytes from 0x80 up pass through and the length
// stays the same; offsets found in the result also hold in the original text.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// `at` must not lie beyond the end of `text`, or the unsigned subtraction wraps round. `prefix`
// must be given in lower case, since only the text is folded.
bool starts_with_lower(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && ascii_lower(text.substr(at, prefix.size())) == prefix;
}

// The WHATWG encoding a label names, or none when it names nothing the decoder has. A
// declaration inside the page that claims UTF-16 cannot be right (the declaration itself was
// read as ASCII): it means UTF-8.
std::optional<std::string> encoding_of_label(std::string_view label, Known known) {
  const std::string_view encoding = xml::encoding_for_label(label);
  if (encoding.empty() || encoding == "replacement") return std::nullopt;
  if (encoding == "UTF-16LE" || encoding == "UTF-16BE") return std::string("UTF-8");
  // The WHATWG prescan reads this label as windows-1252. The mapping stands before the `known`
  // test, so it needs no converter for the declared name.
  if (encoding == "x-user-defined") return std::string("windows-1252");
  std::string name(encoding);
  if (!known(name)) return std::nullopt;
  return name;
}

// The value after "charset" in a meta content attribute ("text/html; charset=utf-8").
std::optional<std::string> charset_in_content(std::string_view content) {
  std::size_t at = 0;
  for (;;) {
    // A "charset" without "=" is passed over and the search goes on behind it: in "charset
    // charset=utf-8" the first hit moves `at` to 8, where a "c" stands, and the second hit yields
    // "utf-8".
    const std::size_t found = ascii_lower(content).find("charset", at);
    if (found == std::string::npos) return std::nullopt;
    at = found + 7;
    while (at < content.size() && is_space(content[at])) ++at;
    if (at >= content.size() || content[at] != '=') continue;
    ++at;
    while (at < content.size() && is_space(content[at])) ++at;
    if (at >= content.size()) return std::nullopt;
    if (content[at] == '"' || content[at] == '\'') {
      const char quote = content[at];
      const std::size_t end = content.find(quote, at + 1);
      // A quoted value without its closing quote counts as no declaration at all, while an
      // unquoted one may run to the end of the content.
      if (end == std::string_view::npos) return std::nullopt;
      return std::string(content.substr(at + 1, end - at - 1));
    }
    std::size_t end = at;
    while (end < content.size() && !is_space(content[end]) && content[end] != ';') ++end;
    return std::string(content.substr(at, end - at));
  }
}

struct ScannedAttribute {
  std::string name, value;
};

// One attribute of a tag at `at`, moving `at` past it; none at the tag's end.
std::optional<ScannedAttribute> next_attribute(std::string_view head, std::size_t& at) {
  while (at < head.size() && (is_space(head[at]) || head[at] == '/')) ++at;
  // `at` stays on the ">" here, so the caller sees the end of the tag and a repeated call returns
  // none again.
  if (at >= head.size() || head[at] == '>') return std::nullopt;
  ScannedAttribute attribute;
  // A "=" in first place leaves the name empty but is consumed below, so each returned attribute
  // moves `at` forward and the callers' loops end.
  while (at < head.size() && head[at] != '=' && head[at] != '>' && head[at] != '/' &&
         !is_space(head[at])) {
    attribute.name += head[at++];
  }
  attribute.name = ascii_lower(attribute.name);
  while (at < head.size() && is_space(head[at])) ++at;
  if (at >= head.size() || head[at] != '=') return attribute;
  ++at;
  while (at < head.size() && is_space(head[at])) ++at;
  if (at >= head.size()) return attribute;
  if (head[at] == '"' || head[at] == '\'') {
    const char quote = head[at++];
    const std::size_t end = head.find(quote, at);
    // An unclosed quote takes the rest of the head as its value and leaves `at` at the end, which
    // stops the scan.
    const std::size_t stop = end == std::string_view::npos ? head.size() : end;
    attribute.value = std::string(head.substr(at, stop - at));
    at = end == std::string_view::npos ? head.size() : end + 1;
    return attribute;
  }
  while (at < head.size() && !is_space(head[at]) && head[at] != '>') attribute.value += head[at++];
  return attribute;
}

// The encoding a meta element at `at` (just after "<meta") declares, if any.
std::optional<std::string> scanned_meta_encoding(std::string_view head, std::size_t& at,
                                                 Known known) {
  // The attributes may come in any order, so the verdict waits for the end of the tag: a charset
  // taken from `content` counts only together with http-equiv="content-type", one from a `charset`
  // attribute counts alone.
  bool got_pragma = false, need_pragma = false, have_charset = false;
  std::optional<std::string> charset;
  while (const auto attribute = next_attribute(head, at)) {
    if (attribute->name == "http-equiv") {
      if (ascii_lower(attribute->value) == "content-type") got_pragma = true;
    } else if (attribute->name == "content" && !have_charset) {
      if (auto value = charset_in_content(attribute->value)) {
        charset = encoding_of_label(*value, known);
        // Set even when the label resolved to nothing; `charset` is then empty, the element yields
        // none and prescan goes on to later elements.
        have_charset = true;
        need_pragma = true;
      }
    } else if (attribute->name == "charset" && !have_charset) {
      charset = encoding_of_label(attribute->value, known);
      have_charset = true;
      need_pragma = false;
    }
  }
  if (!have_charset || (need_pragma && !got_pragma)) return std::nullopt;
  return charset;
}

// Walks the head construct by construct, so that a "<meta" inside a comment or a quoted attribute
// value is not mistaken for an element. The comment test must precede the general "<!" test, which
// would stop at the first ">" inside the comment.
std::optional<std::string> prescan(std::string_view head, Known known) {
  std::size_t at = 0;
  while (at < head.size()) {
    if (head.compare(at, 4, "<!--") == 0) {
      // Searching from the second character after "<" lets the opening dashes serve as the closing
      // ones: "<!-->" is a whole comment, with "-->" found at offset 2.
      const std::size_t end = head.find("-->", at + 2);
      if (end == std::string_view::npos) return std::nullopt;
      at = end + 3;
    } else if (starts_with_lower(head, at, "<meta") && at + 5 < head.size() &&
               (is_space(head[at + 5]) || head[at + 5] == '/')) {
      // Moves to the space or "/" after the name, which next_attribute skips. That required
      // character also keeps "<metadata" out of this branch.
      at += 5;
      if (auto found = scanned_meta_encoding(head, at, known)) return found;
    } else if (head[at] == '<' && at + 1 < head.size() &&
               (is_letter(head[at + 1]) ||
                (head[at + 1] == '/' && at + 2 < head.size() && is_letter(head[at + 2])))) {
      at += head[at + 1] == '/' ? 2 : 1;
      while (at < head.size() && !is_space(head[at]) && head[at] != '>') ++at;
      // The attributes are read just to get past them: in <a title="<meta charset=x>"> the quoted
      // text is consumed as one value.
      while (next_attribute(head, at)) {
      }
    } else if (head.compare(at, 2, "<!") == 0 || head.compare(at, 2, "</") == 0 ||
               head.compare(at, 2, "<?") == 0) {
      const std::size_t end = head.find('>', at);
      if (end == std::string_view::npos) return std::nullopt;
      at = end + 1;
    } else {
      ++at;
    }
  }
  return std::nullopt;
}

// The encoding an XML declaration at the very start names, if any.
std::optional<std::string> xml_declaration_encoding(std::string_view head, Known known) {
  if (head.substr(0, 5) != "<?xml") return std::nullopt;
  const std::size_t end = head.find("?>");
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t at = 5;
  // The declaration is cut before "?>", so that the final "?" cannot become part of an attribute.
  const std::string_view declaration = head.substr(0, end);
  while (const auto attribute = next_attribute(declaration, at)) {
    if (attribute->name == "encoding") return encoding_of_label(attribute->value, known);
  }
  return std::nullopt;
}

// Non-ASCII bytes that are valid UTF-8 (a character cut by the end of the head allowed).
bool looks_like_utf8(std::string_view head, bool cut) {
  bool non_ascii = false;
  for (const char c : head) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      non_ascii = true;
      break;
    }
  }
  // Pure ASCII gives no evidence for UTF-8, so such a head falls through to the default.
  if (!non_ascii) return false;
  const std::size_t valid = text::valid_utf8_prefix(head);
  if (valid == head.size()) return true;
  // When the head was cut, a tail shorter than the sequence its lead byte announces is accepted:
  // with 1022 valid bytes followed by E2 82, two bytes remain where E2 calls for three. An uncut
  // head must be valid to its last byte.
  return cut && head.size() - valid < 4 && static_cast<unsigned char>(head[valid]) >= 0xC2 &&
         text::valid_utf8_prefix(head.substr(valid)) == 0 &&
         head.size() - valid < (static_cast<unsigned char>(head[valid]) >= 0xF0   ? 4u
                                : static_cast<unsigned char>(head[valid]) >= 0xE0 ? 3u
                                                                                  : 2u);
}

}  // namespace

std::optional<std::string> meta_encoding(std::optional<std::string_view> charset,
                                         std::optional<std::string_view> http_equiv,
                                         std::optional<std::string_view> content, Known known) {
  std::optional<std::string> label;
  // A `charset` attribute takes precedence even if its label turns out unusable; `content` is then
  // not consulted.
  if (charset) {
    label = std::string(*charset);
  } else if (content && http_equiv && ascii_lower(*http_equiv) == "content-type") {
    label = charset_in_content(*content);
  }
  if (!label) return std::nullopt;
  const std::string_view encoding = xml::encoding_for_label(*label);
  // This test must come before encoding_of_label, which would turn a UTF-16 label into UTF-8
  // instead of none.
  if (encoding == "UTF-16LE" || encoding == "UTF-16BE") return std::nullopt;
  return encoding_of_label(*label, known);
}

SniffedEncoding sniff_encoding(std::string_view head, Known known) {
  // A mark settles the matter before any declaration is read, and its length tells the caller how
  // many bytes to skip. `known` is not asked about these names, nor about the two fallbacks at the
  // end.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") return {"UTF-8", 3, true};
  if (head.substr(0, 2) == "\xFF\xFE") return {"UTF-16LE", 2, true};
  if (head.substr(0, 2) == "\xFE\xFF") return {"UTF-16BE", 2, true};
  head = head.substr(0, kEncodingScanBytes);
  if (auto declared = prescan(head, known)) return {*declared, 0};
  if (auto declared = xml_declaration_encoding(head, known)) return {*declared, 0};
  // A head that fills the whole scan window is taken as cut, which allows an incomplete last
  // character.
  if (looks_like_utf8(head, head.size() == kEncodingScanBytes)) return {"UTF-8", 0};
  return {"windows-1252", 0};
}

}  // namespace pavix::html
