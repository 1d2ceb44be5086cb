// The streaming XML record rewriter: one forward pass over a document of any size, on
// libxml2's pull reader. Everything outside records is written as soon as it is read; each
// record (an element whose local name is the record name, with its whole content) is
// collected as a small tree, handed to the rewrite, written and released, so memory stays
// bounded by the largest record and the chain of open ancestors.
//
// A UTF-8 original is copied byte for byte except what the rewrite changed inside a record:
// the content of an element it replaced and the nodes it added, serialised as a subtree (an
// empty element as "<a/>"); the rest of the record keeps its bytes. So is an ISO-8859-x,
// single-byte or UTF-16 original: read as UTF-8 and written back in its own encoding, a
// character of a translation that the encoding lacks becoming a character reference (a name
// or comment that cannot be written fails the run). Any other original is re-serialised as
// UTF-8 with a new XML declaration: markup outside records as lxml's
// incremental writer writes it (an empty element gets an end tag, namespace declarations
// sorted), the document type declaration as the parser read it, internal subset included, so
// entity references (never resolved) keep their declarations.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "pavix/io/byte_source.hpp"
#include "regen/limits.hpp"
#include "regen/xml_record_tree.hpp"

namespace pavix::regen::xml {

struct RecordLimits {
  std::size_t elements = kMaxRecordElements;
  std::size_t characters = kMaxRecordCharacters;
  std::size_t epilog_bytes = kMaxEpilogBytes;
};

// Polled before every record and regularly between other nodes; throws to stop the run.
using Poll = std::function<void()>;

class RecordHandler {
 public:
  virtual ~RecordHandler() = default;
  // An element outside records starts or ends (its name and attributes, no children).
  virtual void element_started(const Node& element) { (void)element; }
  virtual void element_ended(const Node& element) { (void)element; }
  // Edits one complete record in place; `scope` holds the bindings around it. Returns whether
  // it changed anything: a record left alone is copied from the original byte for byte.
  virtual bool rewrite(Node& record, const NamespaceScope& scope) = 0;
  // The record last rewritten, as an error names it.
  virtual std::string record_label() const { return "an XML record"; }
};

// Bytes buffered and written into a descriptor the caller owns.
class Transcoder;

class XmlOutput {
 public:
  explicit XmlOutput(int descriptor) : descriptor_(descriptor) {}
  // From now on the UTF-8 buffer is written in the encoding of `encoder`.
  void encode_with(Transcoder* encoder) { encoder_ = encoder; }
  std::string& buffer() { return buffer_; }
  // Writes out the buffer once it holds a chunk's worth.
  void maybe_flush();
  // Throws pavix::OSError.
  void flush();

 private:
  int descriptor_;
  std::string buffer_;
  Transcoder* encoder_ = nullptr;
  std::string encoded_;
};

// Rewrites `input` into `output` (flushed at the end). Throws pavix::ValueError for markup
// errors and the rewriter's own checks; errors of the handler, the poll and the output pass
// through.
void rewrite_xml_records(io::ByteSource& input, XmlOutput& output, std::string_view record_name,
                         RecordHandler& handler, const RecordLimits& limits, const Poll& poll);

}  // namespace pavix::regen::xml
