#include "office/xml_tree.hpp"

#include <libxml/parser.h>

#include <climits>

#include "office/office_errors.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/xml_attribute_count.hpp"

namespace pavix::office {
namespace {

std::string take(xmlChar* value) {
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

}  // namespace

void append_own_text(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ENTITY_REF_NODE)
      throw_error(ErrorCode::office_xml_entity_unresolved,
                  reinterpret_cast<const char*>(child->name));
    if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) break;
    if (child->content != nullptr) out += reinterpret_cast<const char*>(child->content);
  }
}

XmlTree XmlTree::parse(std::string_view bytes, const std::string& part) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    throw_error(ErrorCode::office_xml_malformed, part);
  if (!text::xml_attributes_within(bytes, text::kMaxXmlAttributesPerElement))
    throw_error(ErrorCode::office_xml_too_many_attributes, text::kMaxXmlAttributesPerElement, part);
  const int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDoc* document =
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, flags);
  if (document == nullptr || xmlDocGetRootElement(document) == nullptr) {
    if (document != nullptr) xmlFreeDoc(document);
    throw_error(ErrorCode::office_xml_malformed, part);
  }
  return XmlTree(document);
}

std::optional<std::string> attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return std::nullopt;
  return take(value);
}

std::optional<std::string> attribute_ns(const xmlNode* node, const char* name,
                                        std::string_view uri) {
  const std::string href(uri);
  xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name),
                                reinterpret_cast<const xmlChar*>(href.c_str()));
  if (value == nullptr) return std::nullopt;
  return take(value);
}

std::string own_text(const xmlNode* node) {
  std::string out;
  append_own_text(node, out);
  return out;
}

}  // namespace pavix::office
