/*
 * Parses office XML into an owned libxml2 tree and reads attributes and leading text from its
 * nodes. A parse first checks size and attribute counts on the raw bytes, then runs libxml2 with
 * its element-start handler wrapped by a depth check, and finally moves the document out of the
 * parser. The readers copy libxml2 strings into std::string, so callers have nothing to free.
 */
#include "office/xml_tree.hpp"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <memory>
#include <new>

#include "office/limits.hpp"
#include "office/office_errors.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/xml_attribute_count.hpp"

namespace pavix::office {
namespace {

// Takes ownership of a non-null string allocated by libxml2.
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
    // Reading ends at the first other node: ab<b/>cd yields ab, and an entity reference after <b/>
    // is never reached, so it does not throw.
    if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) break;
    if (child->content != nullptr) out += reinterpret_cast<const char*>(child->content);
  }
}

namespace {

// The parser's own start of an element, called only while the element stands within
// kMaxXmlDepth; past it the parse stops and is marked too deep. The parser calls it with the
// element's ancestors open (`nameNr` of them).
struct DepthWatch {
  startElementNsSAX2Func start = nullptr;
  bool too_deep = false;
};

void start_within_depth(void* context, const xmlChar* name, const xmlChar* prefix,
                        const xmlChar* uri, int namespace_count, const xmlChar** namespaces,
                        int attribute_count, int defaulted_count, const xmlChar** attributes) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  auto* watch = static_cast<DepthWatch*>(parser->_private);
  // The element being started is not yet counted in nameNr. With a limit of 256, level 256 sees
  // 255 ancestors and passes; level 257 sees 256 and stops the parse.
  if (static_cast<std::size_t>(parser->nameNr) >= kMaxXmlDepth) {
    watch->too_deep = true;
    xmlStopParser(parser);
    return;
  }
  watch->start(context, name, prefix, uri, namespace_count, namespaces, attribute_count,
               defaulted_count, attributes);
}

struct FreeParser {
  void operator()(xmlParserCtxt* parser) const {
    // xmlFreeParserCtxt does not free the document, so a parse that throws must release it here.
    if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
    xmlFreeParserCtxt(parser);
  }
};

}  // namespace

XmlTree XmlTree::parse(std::string_view bytes, const std::string& part) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    throw_error(ErrorCode::office_xml_malformed, part);
  if (!text::xml_attributes_within(bytes, text::kMaxXmlAttributesPerElement))
    throw_error(ErrorCode::office_xml_too_many_attributes, text::kMaxXmlAttributesPerElement, part);
  // Leaving out XML_PARSE_NOENT keeps entity references as nodes, which append_own_text relies on
  // to detect them.
  const int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlParserCtxt, FreeParser> parser(
      xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
  if (!parser) throw std::bad_alloc();
  xmlCtxtUseOptions(parser.get(), flags);
  // Taken after the options are applied, since these can change the handler table. The watch lives
  // on this stack frame and is used only during xmlParseDocument.
  DepthWatch watch{parser->sax->startElementNs};
  parser->sax->startElementNs = start_within_depth;
  parser->_private = &watch;
  xmlParseDocument(parser.get());
  // Thrown here, not in the callback, so no exception crosses libxml2's C frames; tested first, so
  // a stopped parse is not reported as malformed.
  if (watch.too_deep) throw_error(ErrorCode::office_xml_too_deep, part, kMaxXmlDepth);
  if (!parser->wellFormed || parser->myDoc == nullptr ||
      xmlDocGetRootElement(parser->myDoc) == nullptr)
    throw_error(ErrorCode::office_xml_malformed, part);
  // The document holds its own reference to the parser's dictionary.
  xmlDoc* document = parser->myDoc;
  // Without this, FreeParser would free the document XmlTree now owns.
  parser->myDoc = nullptr;
  return XmlTree(document);
}

// An attribute present but empty gives an empty string, not nullopt.
std::optional<std::string> attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return std::nullopt;
  return take(value);
}

std::optional<std::string> attribute_ns(const xmlNode* node, const char* name,
                                        std::string_view uri) {
  // A string_view need not end in a null byte, which libxml2 requires.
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
