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

}  // namespace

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
