// The one view of an office XML part shared by the package reader and the package rewriter:
// a strict parse into a libxml2 tree, node positions and paragraph indices counted the same
// way on both sides (the paragraph walks of word_content.hpp and drawing_content.hpp stand on
// it). Whatever counts a paragraph or a node goes through here, so an id made at import finds
// its element again at export.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pavix::office {

inline constexpr std::string_view kWordNs =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kDrawingNs =
    "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kPresentationNs =
    "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr std::string_view kOfficeRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kPackageRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// A parsed part. Entities are not substituted (a reference stays a node of its own), no DTD
// is loaded, the network is off, huge-tree mode and recovery are off.
class XmlTree {
 public:
  // Throws the package error "Malformed XML in Office part <part>" when `bytes` is not
  // well-formed, "Office XML part has an element with more than 512 attributes: <part>"
  // before parsing when one element carries more than text::kMaxXmlAttributesPerElement, and
  // "Office part <part> nests elements more than 256 deep" past kMaxXmlDepth.
  static XmlTree parse(std::string_view bytes, const std::string& part);

  xmlNode* root() const { return xmlDocGetRootElement(document_.get()); }
  xmlDoc* document() const { return document_.get(); }

 private:
  struct Free {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
  };
  explicit XmlTree(xmlDoc* document) : document_(document) {}
  std::unique_ptr<xmlDoc, Free> document_;
};

inline bool is_element(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE;
}

// Elements, comments, processing instructions and unexpanded entity references: the nodes
// that take a node position. Text is not a node here.
inline bool takes_position(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE || node->type == XML_COMMENT_NODE ||
         node->type == XML_PI_NODE || node->type == XML_ENTITY_REF_NODE;
}

// The tag without its namespace; empty for a node that is not an element.
inline std::string_view local_name(const xmlNode* node) {
  if (!is_element(node)) return {};
  return reinterpret_cast<const char*>(node->name);
}

inline bool in_namespace(const xmlNode* node, std::string_view uri) {
  return node->ns != nullptr && node->ns->href != nullptr &&
         uri == reinterpret_cast<const char*>(node->ns->href);
}

inline bool is_named(const xmlNode* node, std::string_view uri, std::string_view name) {
  return is_element(node) && in_namespace(node, uri) && local_name(node) == name;
}

// The attribute `name` without a namespace; none when absent.
std::optional<std::string> attribute(const xmlNode* node, const char* name);
// The attribute `name` of namespace `uri`; none when absent.
std::optional<std::string> attribute_ns(const xmlNode* node, const char* name,
                                        std::string_view uri);
// The text before the element's first child that is not text. An unexpanded entity
// reference there fails with the package error "unresolved XML entity reference: &name;":
// the text around it cannot be read or written back whole.
std::string own_text(const xmlNode* node);
void append_own_text(const xmlNode* node, std::string& out);

// Visits `root` (position 0) and every descendant that takes a position, depth-first in
// document order, as visit(node, position). Entity references are not entered.
template <class Visit>
void walk_nodes(xmlNode* root, Visit&& visit) {
  std::int64_t position = 0;
  xmlNode* node = root;
  while (node != nullptr) {
    if (takes_position(node)) visit(node, position++);
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node != root && node->next == nullptr) node = node->parent;
    if (node == nullptr || node == root) break;
    node = node->next;
  }
}

// Visits the paragraph elements (local name p in namespace `uri`) under `root` in document
// order as visit(paragraph, index); every paragraph counts, nested ones included.
template <class Visit>
void walk_paragraphs(xmlNode* root, std::string_view uri, Visit&& visit) {
  std::int64_t index = 0;
  walk_nodes(root, [&](xmlNode* node, std::int64_t) {
    if (is_named(node, uri, "p")) visit(node, index++);
  });
}

}  // namespace pavix::office
