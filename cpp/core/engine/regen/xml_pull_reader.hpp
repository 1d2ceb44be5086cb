// libxml2's pull reader over a byte source, as the regenerations read XML with it: entities
// are never expanded, no DTD or network resource is loaded, the library's own size and depth
// limits stay on, and white space is reported. Read failures of the source are kept and
// rethrown after libxml2 has unwound; markup errors become ValueError.
#pragma once

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <exception>
#include <string>
#include <string_view>

#include "pavix/common/error_table.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::regen {

class XmlPullReader {
 public:
  // A markup error throws the row `failure` with `subject` and ": <libxml2's message> (line
  // N)" in its slots; `options` are added to the library's parse options (XML_PARSE_NONET
  // always).
  XmlPullReader(io::ByteSource& source, ErrorCode failure, std::string subject, int options = 0);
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
  std::string_view name() const;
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
  ErrorCode failure_;
  std::string subject_;
  xmlTextReader* reader_ = nullptr;
  std::exception_ptr pending_;
  std::string message_;
  bool skipped_ = false;
  int skip_result_ = 0;
};

}  // namespace pavix::regen
