/*
 * Finds where a click on a DrawingML run leads and flattens a paragraph to plain text. The text
 * comes from the header's paragraph walk, which itself calls drawing_link on runs and breaks to
 * group them into links; the link and field visits add nothing here.
 */
#include "office/drawing_content.hpp"

namespace pavix::office {

std::string drawing_link(const xmlNode* run) {
  for (const xmlNode* child = run->children; child != nullptr; child = child->next) {
    if (!is_named(child, kDrawingNs, "rPr")) continue;
    for (const xmlNode* inner = child->children; inner != nullptr; inner = inner->next) {
      if (!is_named(inner, kDrawingNs, "hlinkClick")) continue;
      std::string target = attribute_ns(inner, "id", kOfficeRelationshipsNs).value_or("");
      if (target.empty()) target = attribute(inner, "action").value_or("");
      // A click that names nothing is a link all the same.
      return target.empty() ? std::string("hlinkClick") : target;
    }
    break;
  }
  return {};
}

std::string pptx_paragraph_text(xmlNode* paragraph) {
  std::string out;
  // Any ancestor with the local name "fld" leaves the result empty, whatever its namespace.
  for (const xmlNode* up = paragraph->parent; up != nullptr; up = up->parent)
    if (local_name(up) == "fld") return out;
  walk_pptx_paragraph_content(paragraph, [&](const xmlNode* element, DrawingContent kind) {
    if (kind == DrawingContent::kBreak) {
      out += '\n';
    } else if (kind == DrawingContent::kText) {
      append_own_text(element, out);
    }
  });
  return out;
}

}  // namespace pavix::office
