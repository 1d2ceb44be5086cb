#include "types/html_rendering.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "types/markup_rendering.hpp"

namespace pavix::types {
namespace {

// Phrasing elements that run no script and load nothing; the HTML reader's codes of old
// presentational and edit elements (`tt`, `font`, `del`, ...) are among them, so that a page
// is written back with them where they stood.
constexpr std::array<std::string_view, 34> kAllowedElements = {
    "abbr",   "acronym", "b",    "bdi",  "bdo",  "big", "cite", "code",  "data",
    "del",    "dfn",     "font", "i",    "ins",  "kbd", "mark", "nobr",  "q",
    "rb",     "rp",      "rt",   "rtc",  "ruby", "s",   "samp", "small", "span",
    "strike", "sub",     "sup",  "time", "tt",   "u",   "wbr"};

// Inline elements of the interchange formats, whose payload tells the real element.
constexpr std::array<std::string_view, 10> kInterchangeElements = {"bpt", "bx", "ec", "ept", "ex",
                                                                   "it",  "ph", "sc", "ut",  "x"};

bool contains(auto const& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

char32_t decode(std::string_view s, size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + length > s.size()) {
    ++i;
    return lead;
  }
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += length;
  return cp;
}

// The interpreter's white space (as its str.isspace and the \s of its patterns).
bool is_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Lower case of a name for comparison with ASCII names. The only non-ASCII characters that
// lower-case into ASCII alone is the Kelvin sign; any other non-ASCII character makes the name
// unlike every ASCII name, so none is returned.
std::optional<std::string> ascii_lower(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const char32_t cp = decode(name, i);
    if (cp == 0x212A)
      out += 'k';
    else if (cp >= 0x80)
      return std::nullopt;
    else
      out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
  }
  return out;
}

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

size_t skip_space(std::string_view s, size_t i) {
  while (i < s.size()) {
    size_t next = i;
    if (!is_space(decode(s, next))) break;
    i = next;
  }
  return i;
}

// The element name of a payload that is one start or end tag with optional white space
// around it: \s*</?([A-Za-z][A-Za-z0-9:-]*)[^>]*>\s* over the whole payload.
std::optional<std::string_view> payload_element(std::string_view payload) {
  size_t i = skip_space(payload, 0);
  if (i >= payload.size() || payload[i] != '<') return std::nullopt;
  ++i;
  if (i < payload.size() && payload[i] == '/') ++i;
  if (i >= payload.size() || !is_ascii_letter(payload[i])) return std::nullopt;
  const size_t start = i;
  while (i < payload.size() && (is_ascii_letter(payload[i]) || is_ascii_digit(payload[i]) ||
                                payload[i] == ':' || payload[i] == '-'))
    ++i;
  const std::string_view name = payload.substr(start, i - start);
  const size_t close = payload.find('>', i);
  if (close == std::string_view::npos) return std::nullopt;
  if (skip_space(payload, close + 1) != payload.size()) return std::nullopt;
  return name;
}

// Attribute names that cannot leave the attribute syntax: an ASCII letter, then ASCII
// letters, digits, "-", "_", "." and ":". Anything else (white space, quotes, "=", "/", ">")
// could start a second attribute or end the tag, so such attributes are left out.
bool is_plain_attribute_name(std::string_view name) {
  if (name.empty() || !is_ascii_letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_' || c == '.' || c == ':';
  });
}

}  // namespace

bool unsafe_url(std::string_view value) {
  // Browsers skip control characters and spaces before and inside a scheme, so every
  // code point up to U+0020, U+007F to U+009F and all white space are removed first.
  std::string folded;
  for (size_t i = 0; i < value.size() && folded.size() < 16;) {
    const char32_t cp = decode(value, i);
    if (cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F) || is_space(cp)) continue;
    // No scheme below holds a non-ASCII character; '?' keeps such a position unlike all.
    folded += cp >= 0x80 ? '?' : static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
  }
  const std::string_view v = folded;
  return v.starts_with("javascript:") || v.starts_with("vbscript:") ||
         v.starts_with("data:text/html");
}

std::string html_attributes(const std::vector<Attribute>& attributes) {
  std::string out;
  for (const Attribute& attribute : attributes) {
    const std::optional<std::string> name = ascii_lower(attribute.name);
    if (!name || !is_plain_attribute_name(*name)) continue;
    if (name->starts_with("on") || *name == "style" || name->starts_with("xmlns")) continue;
    if ((*name == "href" || *name == "src") && unsafe_url(attribute.value)) continue;
    out += ' ';
    append_escaped(out, *name, true);
    out += "=\"";
    append_escaped(out, attribute.value, true);
    out += '"';
  }
  return out;
}

std::string safe_html_name(const InlineCode& code) {
  switch (code.semantic) {
    case Semantic::Strong:
      return "strong";
    case Semantic::Emphasis:
      return "em";
    case Semantic::Link:
      return "a";
    case Semantic::LineBreak:
      return "br";
    case Semantic::Image:
      return "img";
    case Semantic::Variable:
      return "var";
    case Semantic::Generic:
    case Semantic::Annotation:
      break;
  }
  std::optional<std::string> name = ascii_lower(code.native.name);
  if (!name) return {};
  if (contains(kInterchangeElements, *name)) {
    const std::string_view payload =
        code.native.payload ? std::string_view(*code.native.payload) : std::string_view();
    if (const auto element = payload_element(payload)) name = ascii_lower(*element);
  }
  return contains(kAllowedElements, *name) ? *name : std::string();
}

std::string render_html(const InlineCode& code, UnsupportedPolicy policy) {
  const std::string name = safe_html_name(code);
  if (name.empty()) return unsupported(code, TagSyntax::Html, policy);
  if (code.kind == CodeKind::Close) return "</" + name + ">";
  std::string out = "<" + name;
  if (code.native.syntax == TagSyntax::Html) out += html_attributes(code.native.attributes);
  out += '>';
  return out;
}

}  // namespace pavix::types
