// libxml2's pull reader over a byte source, as the first-row and shared-strings passes use it:
// entities are never expanded, no DTD or network resource is loaded, the library's own size
// and depth limits stay on, and white space is reported. Read failures of the source are kept
// and rethrown after libxml2 has unwound; markup errors become ValueError naming the part.
#pragma once

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <exception>
#include <string>
#include <string_view>

#include "pavix/io/byte_source.hpp"

namespace pavix::regen::xlsx {

class XmlPullReader {
 public:
  XmlPullReader(io::ByteSource& source, std::string label);
  ~XmlPullReader();
  XmlPullReader(const XmlPullReader&) = delete;
  XmlPullReader& operator=(const XmlPullReader&) = delete;

  // Advances to the next node (after skip(): stays on the node skip() moved to); false at
  // the end of the document.
  bool read();
  int type() const { return xmlTextReaderNodeType(reader_); }
  bool empty_element() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
  int depth() const { return xmlTextReaderDepth(reader_); }
  xmlNode* node() const { return xmlTextReaderCurrentNode(reader_); }
  std::string_view value() const;
  // The current element with its whole subtree.
  xmlNode* expand();
  // Moves past the current element's subtree to the node that follows it.
  void skip();

 private:
  static int read_callback(void* context, char* buffer, int length);
  static void error_callback(void* context, const xmlError* error);
  bool check(int result);

  io::ByteSource& source_;
  std::string label_;
  xmlTextReader* reader_ = nullptr;
  std::exception_ptr pending_;
  std::string message_;
  bool skipped_ = false;
  int skip_result_ = 0;
};

// `node` is an element of the SpreadsheetML main namespace with local name `name`.
bool is_sheet_element(const xmlNode* node, std::string_view name);
// The concatenated texts of every `t` element at any depth below `node`.
std::string inline_text(const xmlNode* node);

}  // namespace pavix::regen::xlsx
