// The walks that find the non-paragraph units of a part (alternative texts, presentation
// comments, document properties) with their node positions. The reader makes its units and
// the rewriter finds them again through these same walks, so both count positions alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "office/xml_tree.hpp"

namespace pavix::office {

// The text has Unicode white space only (or nothing).
bool is_blank(std::string_view text);

// The name of the document property `node` carries in a metadata part, if any.
std::optional<std::string> metadata_property(const xmlNode* node, std::string_view part);

// Word alternative text as visit(element, position, attribute name, value): an element's
// description, or its title when the description is absent or empty; blank values skipped.
template <class Visit>
void walk_docx_alt_text(xmlNode* root, Visit&& visit) {
  walk_nodes(root, [&](xmlNode* node, std::int64_t position) {
    if (!is_element(node)) return;
    const char* name = "descr";
    auto text = attribute(node, name);
    if (!text || text->empty()) {
      name = "title";
      text = attribute(node, name);
    }
    if (!text || is_blank(*text)) return;
    visit(node, position, name, std::move(*text));
  });
}

// Presentation alternative text as visit(element, position, attribute name, value): the
// title, then the description, of every element; blank values skipped.
template <class Visit>
void walk_pptx_alt_text(xmlNode* root, Visit&& visit) {
  walk_nodes(root, [&](xmlNode* node, std::int64_t position) {
    if (!is_element(node)) return;
    for (const char* name : {"title", "descr"}) {
      std::string value = attribute(node, name).value_or("");
      if (is_blank(value)) continue;
      visit(node, position, name, std::move(value));
    }
  });
}

// The comment texts of a presentation comments part (elements named text in any namespace)
// as visit(element, position).
template <class Visit>
void walk_pptx_comment_texts(xmlNode* root, Visit&& visit) {
  walk_nodes(root, [&](xmlNode* node, std::int64_t position) {
    if (local_name(node) == "text") visit(node, position);
  });
}

// The document properties of a metadata part as visit(element, position, property name).
template <class Visit>
void walk_pptx_properties(xmlNode* root, std::string_view part, Visit&& visit) {
  walk_nodes(root, [&](xmlNode* node, std::int64_t position) {
    if (!is_element(node)) return;
    auto property = metadata_property(node, part);
    if (property) visit(node, position, std::move(*property));
  });
}

}  // namespace pavix::office
