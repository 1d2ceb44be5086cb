/*
 * Recognises SpreadsheetML elements in libxml2 trees by namespace and local name, whatever their
 * prefix, and gathers the text of `t` elements in document order by walking down from a given
 * node.
 */
#include "regen/xlsx_xml_reader.hpp"

#include "regen/xlsx_package.hpp"

namespace pavix::regen::xlsx {

bool is_sheet_element(const xmlNode* node, std::string_view name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
         reinterpret_cast<const char*>(node->ns->href) == kSheetNs &&
         reinterpret_cast<const char*>(node->name) == name;
}

namespace {

void append_t_texts(const xmlNode* node, std::string& text) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (is_sheet_element(child, "t")) {
      // The character data before the first child element.
      for (const xmlNode* part = child->children; part != nullptr && part->type != XML_ELEMENT_NODE;
           part = part->next) {
        if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) &&
            part->content != nullptr)
          text += reinterpret_cast<const char*>(part->content);
      }
    } else {
      // Only elements other than `t` are descended into, so a wrapper around a `t` still yields
      // its text, while a `t` nested in another `t` adds nothing.
      append_t_texts(child, text);
    }
  }
}

}  // namespace

std::string inline_text(const xmlNode* node) {
  std::string text;
  append_t_texts(node, text);
  return text;
}

}  // namespace pavix::regen::xlsx
