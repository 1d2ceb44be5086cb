// The one view of an office XML part shared by the package reader and the package rewriter:
// a strict parse into a libxml2 tree, node positions and paragraph indices counted the same
// way on both sides, and the paragraph-text rules of WordprocessingML and DrawingML. Whatever
// counts a paragraph or a node goes through here, so an id made at import finds its element
// again at export.
#pragma once

#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What a WordprocessingML paragraph's text is read from. A field is an inline code of the
// paragraph: its instruction and its shown result are kept whole and never read as text.
enum class WordContent { kText, kTab, kBreak, kField };

// One field of a paragraph as the sibling nodes `first` to `last` that hold it: a simple
// field element, or the runs from a complex field's begin mark to its end mark (lifted to
// the children of the nearest element holding both, when they are not siblings).
struct WordField {
  xmlNode* first = nullptr;
  xmlNode* last = nullptr;
};

// The fields that begin and end inside the paragraph and stand in no other such field, in
// document order. A field that runs on into another paragraph (a table of contents) is none:
// its marks stay where they are and the text of its result is read as text.
std::vector<WordField> docx_paragraph_fields(xmlNode* paragraph);

namespace detail {

template <class Visit>
void walk_word_content(xmlNode* node, const std::vector<WordField>& fields, Visit& visit) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&](const WordField& each) { return each.first == child; });
    if (field != fields.end()) {
      visit(child, WordContent::kField, field->last);
      child = field->last;
      continue;
    }
    if (!is_element(child) || !in_namespace(child, kWordNs)) continue;
    const std::string_view name = local_name(child);
    if (name == "p" || name == "pPr") continue;
    if (name == "t") {
      visit(child, WordContent::kText, child);
    } else if (name == "tab") {
      visit(child, WordContent::kTab, child);
    } else if (name == "br" || name == "cr") {
      visit(child, WordContent::kBreak, child);
    } else {
      walk_word_content(child, fields, visit);
    }
  }
}

}  // namespace detail

// Visits the content a paragraph's text is made of, in document order, as
// visit(element, kind, last): text elements, tabs of run content, breaks and carriage
// returns (`last` is the element itself), and fields (from `element` to `last`). The walk
// keeps to WordprocessingML elements and does not enter a nested paragraph, the paragraph
// properties (tab-stop definitions) or a field, so a text box, an alternate-content block or
// an equation that comes before the paragraph's own runs is not part of its text. The reader,
// the rewriter and the rewrite size projection all take a paragraph's runs from this walk,
// so a translation lands exactly where its source text was read.
template <class Visit>
void walk_docx_paragraph_content(xmlNode* paragraph, Visit&& visit) {
  const std::vector<WordField> fields = docx_paragraph_fields(paragraph);
  detail::walk_word_content(paragraph, fields, visit);
}

// The visible text of a WordprocessingML paragraph (walk_docx_paragraph_content): the text
// of docx_paragraph_content (paragraph_content.hpp), its fields left out.
std::string docx_paragraph_text(xmlNode* paragraph);

// What a DrawingML paragraph's text is read from.
enum class DrawingContent { kText, kBreak, kField };

// Visits what a DrawingML paragraph's text is read from, in document order, as
// visit(element, kind): the text elements of its runs, its line breaks and its fields (slide
// numbers, dates), each field an inline code of the paragraph whose text is never read.
// Foreign markup such as an alternate-content equation is not read, so it stays as it is and
// a translation never lands beside text the paragraph still shows.
template <class Visit>
void walk_pptx_paragraph_content(xmlNode* paragraph, Visit&& visit) {
  for (xmlNode* child = paragraph->children; child != nullptr; child = child->next) {
    if (is_named(child, kDrawingNs, "br")) {
      visit(child, DrawingContent::kBreak);
    } else if (is_named(child, kDrawingNs, "fld")) {
      visit(child, DrawingContent::kField);
    } else if (is_named(child, kDrawingNs, "r")) {
      for (xmlNode* inner = child->children; inner != nullptr; inner = inner->next)
        if (is_named(inner, kDrawingNs, "t")) visit(inner, DrawingContent::kText);
    }
  }
}

// The text of a DrawingML paragraph (walk_pptx_paragraph_content); empty inside a field.
std::string pptx_paragraph_text(xmlNode* paragraph);

}  // namespace pavix::office
