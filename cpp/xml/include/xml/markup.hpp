// Element and attribute helpers on tokenizer events: local names, attribute look-up by local
// name, the strict check of a tag's names and values, and the unlisted-attribute test.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/tokenizer.hpp"

namespace pavix::xml {

// The part after the last ':' (the whole name when there is none).
inline std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// True for "xmlns" and "xmlns:<prefix>".
inline bool is_namespace_declaration(std::string_view name) {
  return name == "xmlns" || name.substr(0, 6) == "xmlns:";
}

// The first attribute whose local name is `name` (exact case), or nothing.
const Attribute* find_attribute(const std::vector<Attribute>& attributes, std::string_view name);

// The value of the first attribute with local name `name`, unescaped and checked (label
// "XML attribute value"); nothing when there is none. Throws ValueError as
// unescape_attribute_value does.
std::optional<std::string> decode_attribute(const std::vector<Attribute>& attributes,
                                            std::string_view name);

// The strict check of a start or empty-element tag: the element name (label "XML element
// name"), each attribute name ("XML attribute name") and value ("XML attribute value") hold
// only XML 1.0 characters. Throws ValueError "cannot decode XML element name: ..." and so on.
void check_element_markup(const Event& tag);

// True when an attribute that is not a namespace declaration has a local name outside
// `allowed`.
bool has_unlisted_attribute(const std::vector<Attribute>& attributes,
                            std::initializer_list<std::string_view> allowed);

}  // namespace pavix::xml
