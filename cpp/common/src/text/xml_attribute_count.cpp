#include "pavix/text/xml_attribute_count.hpp"

namespace pavix::text {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Position after the first `terminator` at or after `from`, or npos.
std::size_t after(std::string_view xml, std::size_t from, std::string_view terminator) {
  const std::size_t found = xml.find(terminator, from);
  return found == std::string_view::npos ? found : found + terminator.size();
}

// Position after the document type declaration that starts at `from` ("<!DOCTYPE"): quoted
// strings and the bracketed internal subset (with its own comments) may hold ">".
std::size_t after_doctype(std::string_view xml, std::size_t from) {
  int depth = 0;
  for (std::size_t at = from + 2; at < xml.size(); ++at) {
    const char c = xml[at];
    if (c == '"' || c == '\'') {
      at = xml.find(c, at + 1);
      if (at == std::string_view::npos) return at;
    } else if (c == '<' && xml.substr(at, 4) == "<!--") {
      at = xml.find("-->", at + 4);
      if (at == std::string_view::npos) return at;
      at += 2;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool xml_attributes_within(std::string_view xml, std::size_t limit) {
  std::size_t at = 0;
  while (at < xml.size()) {
    at = xml.find('<', at);
    if (at == std::string_view::npos) return true;
    const std::string_view rest = xml.substr(at);
    if (rest.starts_with("<!--")) {
      at = after(xml, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = after(xml, at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      at = after(xml, at + 2, "?>");
    } else if (rest.starts_with("<!")) {
      at = after_doctype(xml, at);
    } else if (rest.starts_with("</")) {
      at = after(xml, at + 2, ">");
    } else {
      // A start tag: its name, then name="value" pairs up to ">" or "/>".
      ++at;
      while (at < xml.size() && !is_space(xml[at]) && xml[at] != '>' && xml[at] != '/') ++at;
      std::size_t count = 0;
      while (true) {
        while (at < xml.size() && is_space(xml[at])) ++at;
        if (at >= xml.size()) return true;
        if (xml[at] == '>' || xml[at] == '/') break;
        const std::size_t equals = xml.find('=', at);
        if (equals == std::string_view::npos) return true;
        at = equals + 1;
        while (at < xml.size() && is_space(xml[at])) ++at;
        if (at >= xml.size() || (xml[at] != '"' && xml[at] != '\'')) return true;
        const std::size_t closing = xml.find(xml[at], at + 1);
        if (closing == std::string_view::npos) return true;
        at = closing + 1;
        if (++count > limit) return false;
      }
    }
    if (at == std::string_view::npos) return true;
  }
  return true;
}

}  // namespace pavix::text
