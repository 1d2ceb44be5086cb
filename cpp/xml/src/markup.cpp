/*
 * Works on the raw attribute list of a tag: finds attributes by local name, decodes their values
 * and checks names and values for characters that XML forbids. Nothing is kept between calls, and
 * errors are thrown.
 */
#include "xml/markup.hpp"

#include <algorithm>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "xml/characters.hpp"

namespace pavix::xml {
namespace {

void check_name(std::string_view name, std::string_view what) {
  const TextFault fault = check_xml10_text(name);
  if (fault.kind == TextFault::kInvalidUtf8) {
    throw_error(ErrorCode::xml_undecodable, what, utf8_fault_reason(name, fault));
  }
  if (fault.kind == TextFault::kForbiddenCharacter) {
    throw_forbidden_character(what, fault.code_point);
  }
}

}  // namespace

// If several attributes share the local name, the first one wins. The pointer leads into the
// caller's vector and lasts only as long as its elements do.
const Attribute* find_attribute(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const Attribute& attribute : attributes) {
    if (local_name(attribute.name) == name) return &attribute;
  }
  return nullptr;
}

// nullopt means the attribute is absent; an empty value still gives a string.
std::optional<std::string> decode_attribute(const std::vector<Attribute>& attributes,
                                            std::string_view name) {
  const Attribute* attribute = find_attribute(attributes, name);
  if (!attribute) return std::nullopt;
  return unescape_attribute_value(attribute->value, "XML attribute value");
}

void check_element_markup(const Event& tag) {
  check_name(tag.name, "XML element name");
  for (const Attribute& attribute : *tag.attributes) {
    check_name(attribute.name, "XML attribute name");
    // The decoded value is dropped, as the call is made for the errors it throws.
    unescape_attribute_value(attribute.value, "XML attribute value");
  }
}

bool has_unlisted_attribute(const std::vector<Attribute>& attributes,
                            std::initializer_list<std::string_view> allowed) {
  for (const Attribute& attribute : attributes) {
    // Namespace declarations are passed over, so an xmlns attribute never counts as unlisted.
    if (is_namespace_declaration(attribute.name)) continue;
    if (std::find(allowed.begin(), allowed.end(), local_name(attribute.name)) == allowed.end()) {
      return true;
    }
  }
  return false;
}

}  // namespace pavix::xml
