/*
 * Turns libxml2 nodes back into XML text on a SheetOutput. `put_node` recurses through a subtree
 * and uses the tag functions for elements, while a caller that replaces some children can write
 * the tags itself and pass only the remaining children to `put_node`. Nothing is resolved on the
 * way: names keep their prefixes and entity references stay references.
 */
#include "regen/xlsx_sheet_output.hpp"

namespace pavix::regen::xlsx {

void put_qname(SheetOutput& out, const xmlNs* ns, const xmlChar* name) {
  if (ns != nullptr && ns->prefix != nullptr) {
    out.put(reinterpret_cast<const char*>(ns->prefix));
    out.put(":");
  }
  out.put(reinterpret_cast<const char*>(name));
}

void put_start_tag(SheetOutput& out, const xmlNode* node) {
  out.put("<");
  put_qname(out, node->ns, node->name);
  // Only declarations made on this element are listed, whatever namespace its name or attributes
  // point to.
  for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next) {
    out.put(ns->prefix != nullptr ? " xmlns:" : " xmlns");
    if (ns->prefix != nullptr) out.put(reinterpret_cast<const char*>(ns->prefix));
    out.put("=\"");
    out.attribute_text(ns->href != nullptr ? reinterpret_cast<const char*>(ns->href) : "");
    out.put("\"");
  }
  for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    out.put(" ");
    put_qname(out, attr->ns, attr->name);
    out.put("=\"");
    // An attribute's value is a list of child nodes; the text in them is held unescaped and must
    // be escaped again, while a reference goes out by name.
    for (const xmlNode* part = attr->children; part != nullptr; part = part->next) {
      if (part->type == XML_TEXT_NODE && part->content != nullptr)
        out.attribute_text(reinterpret_cast<const char*>(part->content));
      else if (part->type == XML_ENTITY_REF_NODE) {
        out.put("&");
        out.put(reinterpret_cast<const char*>(part->name));
        out.put(";");
      }
    }
    out.put("\"");
  }
}

void put_end_tag(SheetOutput& out, const xmlNode* node) {
  out.put("</");
  put_qname(out, node->ns, node->name);
  out.put(">");
}

void put_node(SheetOutput& out, const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
      put_start_tag(out, node);
      // An element written as "<v></v>" has no children either and comes out as "<v/>".
      if (node->children == nullptr) {
        out.put("/>");
        return;
      }
      out.put(">");
      for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        put_node(out, child);
      put_end_tag(out, node);
      return;
    case XML_TEXT_NODE:
      if (node->content != nullptr) out.text(reinterpret_cast<const char*>(node->content));
      return;
    case XML_CDATA_SECTION_NODE:
      // References are not recognised inside CDATA, so escaping here would change the content.
      // Comments and processing instructions are written raw for the same reason.
      out.put("<![CDATA[");
      if (node->content != nullptr) out.put(reinterpret_cast<const char*>(node->content));
      out.put("]]>");
      return;
    case XML_COMMENT_NODE:
      out.put("<!--");
      if (node->content != nullptr) out.put(reinterpret_cast<const char*>(node->content));
      out.put("-->");
      return;
    case XML_PI_NODE:
      out.put("<?");
      out.put(reinterpret_cast<const char*>(node->name));
      if (node->content != nullptr && *node->content != 0) {
        out.put(" ");
        out.put(reinterpret_cast<const char*>(node->content));
      }
      out.put("?>");
      return;
    case XML_ENTITY_REF_NODE:
      out.put("&");
      out.put(reinterpret_cast<const char*>(node->name));
      out.put(";");
      return;
    // Other node types write nothing.
    default:
      return;
  }
}

}  // namespace pavix::regen::xlsx
