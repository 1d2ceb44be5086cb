#include "pavix/po/input_hint.hpp"

#include <algorithm>
#include <cctype>

namespace pavix::po {
namespace {

constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kCharsetKey = "charset=";

bool charset_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
         c == ':';
}

// The charset the first Content-Type of `head` declares, or empty.
std::string_view declared_charset(std::string_view head) {
  const auto found =
      std::search(head.begin(), head.end(), kCharsetKey.begin(), kCharsetKey.end(),
                  [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  if (found == head.end()) return {};
  const std::size_t start = static_cast<std::size_t>(found - head.begin()) + kCharsetKey.size();
  std::size_t end = start;
  while (end < head.size() && end - start < 64 && charset_character(head[end])) ++end;
  return head.substr(start, end - start);
}

// `text` with its leading white space (and a byte-order mark) taken away.
std::string_view content_start(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The local name of the first element of the markup `text` starts with, lower-cased, past
// the declaration, processing instructions, comments and a doctype (an HTML doctype reads
// as "html"); empty when none shows in `text`.
std::string first_element(std::string_view text) {
  for (;;) {
    text = content_start(text);
    if (!text.starts_with("<")) return {};
    std::string_view end = ">";
    if (text.starts_with("<?")) {
      end = "?>";
    } else if (text.starts_with("<!--")) {
      end = "-->";
    } else if (text.starts_with("<!")) {
      if (lowered(text.substr(0, 14)) == "<!doctype html") return "html";
    } else {
      text.remove_prefix(1);
      const std::size_t stop = text.find_first_of(" \t\r\n/>");
      std::string_view name = text.substr(0, stop == std::string_view::npos ? text.size() : stop);
      const std::size_t colon = name.rfind(':');
      if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
      return lowered(name);
    }
    const std::size_t found = text.find(end);
    if (found == std::string_view::npos) return {};
    text.remove_prefix(found + end.size());
  }
}

}  // namespace

std::optional<OtherFormat> other_format(std::string_view head) {
  const std::string_view content = content_start(head);
  if (content.starts_with("@pavix")) return OtherFormat{"an interchange file", "pavix.parse.pavix"};
  if (content.starts_with("{"))
    return OtherFormat{"JSON",
                       "pavix.parse.json_i18n (pavix.parse.pavix_json for a JSON document dump)"};
  const std::string root = first_element(content);
  if (root == "xliff") return OtherFormat{"XLIFF", "pavix.parse.xliff"};
  if (root == "tmx") return OtherFormat{"TMX", "pavix.parse.tmx"};
  if (root == "html") return OtherFormat{"an HTML page", "pavix.parse.html"};
  return std::nullopt;
}

std::string not_utf8_hint(std::string_view head) {
  if (head.starts_with(kZipMagic))
    return " (the file is a ZIP package, such as an Office document or a workbook, not a PO "
           "catalogue)";
  const std::string_view charset = declared_charset(head);
  std::string lowered(charset);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Nothing declared, the template's placeholder, or UTF-8 declared and broken bytes written:
  // the fault itself says all that is known.
  if (lowered.empty() || lowered == "charset" || lowered == "utf-8" || lowered == "utf8") return {};
  return " (the catalogue declares charset " + std::string(charset) +
         "; convert it with msgconv --to-code=UTF-8)";
}

}  // namespace pavix::po
