#include "regen/xml_prolog.hpp"

#include <iconv.h>

#include <cctype>

#include "pavix/common/errors.hpp"

namespace pavix::regen::xml {

namespace {

std::string to_utf8(std::string_view text, const std::string& encoding) {
  iconv_t converter = iconv_open("UTF-8", encoding.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) throw ValueError("unknown encoding: " + encoding);
  std::string converted(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = converted.data();
  std::size_t out_left = converted.size();
  const std::size_t result = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1))
    throw ValueError("the document type declaration cannot be decoded as " + encoding);
  converted.resize(converted.size() - out_left);
  return converted;
}

}  // namespace

std::string_view find_doctype(std::string_view head) {
  const std::size_t start = head.find("<!DOCTYPE");
  if (start == std::string_view::npos) return {};
  // Only declarations, processing instructions and comments may come before it.
  for (std::size_t at = head.find('<'); at < start; at = head.find('<', at + 1)) {
    const std::string_view rest = head.substr(at);
    if (rest.substr(0, 2) != "<?" && rest.substr(0, 4) != "<!--") return {};
  }
  char quote = 0;
  int depth = 0;
  for (std::size_t at = start + 9; at < head.size(); ++at) {
    const char byte = head[at];
    if (quote != 0) {
      if (byte == quote) quote = 0;
    } else if (byte == '"' || byte == '\'') {
      quote = byte;
    } else if (byte == '[') {
      ++depth;
    } else if (byte == ']') {
      --depth;
    } else if (byte == '>' && depth == 0) {
      return head.substr(start, at + 1 - start);
    }
  }
  return {};
}

std::string declared_encoding(std::string_view head) {
  if (head.substr(0, 5) != "<?xml") return "utf-8";
  const std::size_t end = head.find('>');
  const std::string_view declaration = head.substr(0, end);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return "utf-8";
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

std::string doctype_as_utf8(std::string_view head) {
  const std::string_view doctype = find_doctype(head);
  if (doctype.empty()) return {};
  return to_utf8(doctype, declared_encoding(head));
}

}  // namespace pavix::regen::xml
