/*
 * Looks for the encoding name in an XML declaration by scanning the text directly, without a
 * parser; a declaration that is absent or does not have the expected form yields "utf-8".
 */
#include "regen/xml_prolog.hpp"

#include <cctype>

namespace pavix::regen::xml {

std::string declared_encoding(std::string_view head) {
  if (head.substr(0, 5) != "<?xml") return "utf-8";
  // Without a '>' the offset is npos and substr() takes the whole head, so a declaration that is
  // cut off is still searched.
  const std::size_t end = head.find('>');
  const std::string_view declaration = head.substr(0, end);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return "utf-8";
  // 8 is the length of "encoding", so the scan goes on right behind the keyword.
  std::size_t at = key + 8;
  auto skip_space = [&] {
    while (at < declaration.size() &&
           (declaration[at] == ' ' || declaration[at] == '\t' || declaration[at] == '\n' ||
            declaration[at] == '\r' || declaration[at] == '\f' || declaration[at] == '\v'))
      ++at;
  };
  skip_space();
  if (at >= declaration.size() || declaration[at] != '=') return "utf-8";
  ++at;
  skip_space();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
    return "utf-8";
  }
  ++at;
  std::string name;
  while (at < declaration.size()) {
    const char c = declaration[at];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) break;
    name += c;
    ++at;
  }
  return name.empty() ? "utf-8" : name;
}

}  // namespace pavix::regen::xml
