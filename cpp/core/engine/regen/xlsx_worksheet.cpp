/*
 * Reads a worksheet in two ways: `first_row` pulls nodes until it meets the first data row, and
 * `rewrite_worksheet` pushes the whole part through a SAX pass that copies it to the output. In
 * that pass, markup outside data rows is written as its events arrive, while a data row is
 * collected as a tree and handed to the RowRewriter when it ends. Pass and rewriter write to the
 * same SheetOutput, so a pending start tag must be closed before a row is written. Both readers
 * compare the bytes read with the recorded size once the part is read through.
 */
#include "regen/xlsx_worksheet.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <map>
#include <memory>
#include <unordered_map>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "regen/xlsx_cells.hpp"
#include "regen/xlsx_row_rewriter.hpp"
#include "regen/xlsx_sheet_output.hpp"
#include "regen/xlsx_xml_reader.hpp"

namespace pavix::regen::xlsx {
namespace {

std::string label_of(const zip::Entry& worksheet) {
  return "XLSX worksheet " + worksheet.name;
}

std::unique_ptr<BoundedMember> open_worksheet(const zip::Archive& archive,
                                              const zip::Entry& worksheet, const Poll& poll) {
  // The read is bounded by the smaller of the recorded size and the worksheet limit; callers
  // compare `bytes_read()` with the recorded size afterwards.
  return std::make_unique<BoundedMember>(
      archive, worksheet, std::min(worksheet.size, kMaxWorksheetXmlBytes), label_of(worksheet),
      ErrorCode::xlsx_worksheet_size_mismatch, worksheet.name, poll);
}

// Compares local names only, whatever the namespace, as `SheetPass::start` does, so both ways of
// reading agree on which rows are data rows.
bool is_data_row(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE &&
         std::string_view(reinterpret_cast<const char*>(node->name)) == "row" &&
         node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE &&
         std::string_view(reinterpret_cast<const char*>(node->parent->name)) == "sheetData";
}

// The worksheet copied through libxml2's SAX2 push parser: everything outside the rows of
// the sheet data goes to the output as it is parsed; each such row is built as a small tree
// of its own, handed to the row rewriter and freed. Entities are not expanded, no DTD or
// network resource is loaded and the library's size and depth limits stay on.
class SheetPass {
 public:
  SheetPass(SheetOutput& out, RowRewriter& rows, const Poll& poll, std::string label)
      : out_(out), rows_(rows), poll_(poll), label_(std::move(label)) {
    doc_ = xmlNewDoc(BAD_CAST "1.0");
    if (doc_ == nullptr) throw std::bad_alloc();
  }
  // A row is still held here when an exception ended the pass inside it. It goes first, because
  // its nodes point to the pooled namespaces and take their names from the document's dictionary.
  ~SheetPass() {
    if (row_ != nullptr) xmlFreeNode(row_);
    for (const Pooled& pooled : pool_) xmlFreeNs(pooled.ns);
    xmlFreeDoc(doc_);
  }
  SheetPass(const SheetPass&) = delete;
  SheetPass& operator=(const SheetPass&) = delete;

  void run(io::ByteSource& source) {
    xmlSAXHandler handler{};
    // Without this mark libxml2 ignores the namespace-aware element callbacks and the structured
    // error handler.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startDocument = [](void* self) {
      call(self, [](SheetPass& p) { p.start_document(); });
    };
    handler.startElementNs = &SheetPass::on_start;
    handler.endElementNs = [](void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
      call(self, [](SheetPass& p) { p.end(); });
    };
    // White space the parser considers ignorable is handled as text too, so the layout between
    // elements is kept.
    handler.characters =
        handler.ignorableWhitespace = [](void* self, const xmlChar* text, int length) {
          call(self, [&](SheetPass& p) { p.characters(text, length); });
        };
    handler.cdataBlock = [](void* self, const xmlChar* text, int length) {
      call(self, [&](SheetPass& p) { p.cdata(text, length); });
    };
    handler.comment = [](void* self, const xmlChar* text) {
      call(self, [&](SheetPass& p) { p.comment(text); });
    };
    handler.processingInstruction = [](void* self, const xmlChar* target, const xmlChar* data) {
      call(self, [&](SheetPass& p) { p.instruction(target, data); });
    };
    handler.reference = [](void* self, const xmlChar* name) {
      call(self, [&](SheetPass& p) { p.reference(name); });
    };
    handler.internalSubset = [](void* self, const xmlChar* name, const xmlChar*, const xmlChar*) {
      call(self, [&](SheetPass& p) {
        p.out_.put("<!DOCTYPE ");
        p.out_.put(reinterpret_cast<const char*>(name));
        p.out_.put(">\n");
      });
    };
    // The cast lets the handler fit whether the library's type takes the error as const or not.
    handler.serror = reinterpret_cast<xmlStructuredErrorFunc>(&SheetPass::on_error);

    ctxt_ = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (ctxt_ == nullptr) throw std::bad_alloc();
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> owned(ctxt_, &xmlFreeParserCtxt);
    xmlCtxtUseOptions(ctxt_, XML_PARSE_NONET);
    // The row trees take their names from the parser's dictionary instead of copies.
    if (doc_->dict == nullptr && ctxt_->dict != nullptr) {
      // The extra reference keeps the dictionary alive after the parser context is freed at the
      // end of `run`; the document releases it in the destructor.
      doc_->dict = ctxt_->dict;
      xmlDictReference(doc_->dict);
    }
    std::string chunk(kChunkBytes, '\0');
    while (true) {
      const std::size_t got = source.read(chunk.data(), chunk.size());
      // A read of zero bytes marks the end. The parser is still called once more with the
      // terminate flag, which is how it reports elements left open.
      const int result =
          xmlParseChunk(ctxt_, chunk.data(), static_cast<int>(got), got == 0 ? 1 : 0);
      // Checked before the parse result: stopping the parser also makes it report failure, which
      // would otherwise hide the exception that a callback raised.
      if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
      if (result != 0 || !message_.empty())
        throw_error(ErrorCode::xml_part_not_well_formed, label_,
                    message_.empty() ? std::string() : ": " + message_);
      if (got == 0) break;
    }
  }

 private:
  static constexpr std::size_t kChunkBytes = 1 << 16;

  // Names come from the parser's dictionary, so they stay put for the whole pass and equal
  // names are equal pointers.
  struct Frame {
    const xmlChar* local;
    const xmlChar* prefix;
    std::size_t scope_size;  // namespace bindings in force before this element
  };

  // Runs a callback's body without letting an exception cross libxml2's C frames. The first one is
  // parked in `pending_` and the parser stopped; events that still arrive are ignored, and `run`
  // rethrows it after the current chunk.
  template <typename Body>
  static void call(void* self, Body&& body) {
    auto& pass = *static_cast<SheetPass*>(self);
    if (pass.pending_) return;
    try {
      body(pass);
    } catch (...) {
      pass.pending_ = std::current_exception();
      xmlStopParser(pass.ctxt_);
    }
  }

  static void on_error(void* self, const xmlError* error) {
    auto& pass = *static_cast<SheetPass*>(self);
    // Warnings are passed over and only the first error is kept, since later ones tend to follow
    // from it.
    if (error == nullptr || error->level < XML_ERR_ERROR || !pass.message_.empty()) return;
    pass.message_ = error->message != nullptr ? error->message : "malformed XML";
    while (!pass.message_.empty() && pass.message_.back() == '\n') pass.message_.pop_back();
    pass.message_ += " (line " + std::to_string(error->line) + ")";
  }

  static void on_start(void* self, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                       int namespace_count, const xmlChar** namespaces, int attribute_count,
                       int defaulted, const xmlChar** attributes) {
    call(self, [&](SheetPass& p) {
      // libxml2 places attributes defaulted from a DTD at the end of the array, so the shorter
      // count leaves them out and only those written in the source are copied.
      p.start(local, prefix, uri, namespace_count, namespaces, attribute_count - defaulted,
              attributes);
    });
  }

  static std::string text_of(const xmlChar* value) {
    return value != nullptr ? reinterpret_cast<const char*>(value) : "";
  }

  // libxml2 hands "&" in attribute values over as "&#38;" when entities are not expanded.
  static std::string attribute_value(const xmlChar* begin, const xmlChar* end) {
    std::string value(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(end));
    // The search resumes after the "&" just written, so each one is decoded once. "&amp;#38;" in
    // the source arrives as "&#38;#38;" and becomes "&#38;", which is the value meant; starting
    // again at the same place would reduce it to "&".
    for (std::size_t at = value.find("&#38;"); at != std::string::npos;
         at = value.find("&#38;", at + 1))
      value.replace(at, 5, "&");
    return value;
  }

  // The namespace of `prefix` and `uri` for a node of the row tree (`node` is the element
  // being built, for the xml prefix).
  xmlNs* ns_for(const xmlChar* prefix, const xmlChar* uri, xmlNode* node) {
    if (uri == nullptr) return nullptr;
    // The xml prefix is never declared: the document holds its namespace.
    if (prefix != nullptr && xmlStrEqual(prefix, BAD_CAST "xml")) {
      xmlNs* xml = xmlSearchNs(doc_, node, prefix);
      if (xml == nullptr) throw std::bad_alloc();
      return xml;
    }
    // Comparing pointers is enough, since prefix and URI both come from the parser's dictionary.
    for (const Pooled& pooled : pool_) {
      if (pooled.prefix == prefix && pooled.uri == uri) return pooled.ns;
    }
    // Created without an owning node, so freeing a row leaves it in place for later rows; the
    // destructor frees it.
    xmlNs* ns = xmlNewNs(nullptr, uri, prefix);
    if (ns == nullptr) throw std::bad_alloc();
    pool_.push_back({prefix, uri, ns});
    return ns;
  }

  void put_qname(const xmlChar* prefix, const xmlChar* local) {
    if (prefix != nullptr) {
      out_.put(reinterpret_cast<const char*>(prefix));
      out_.put(":");
    }
    out_.put(reinterpret_cast<const char*>(local));
  }

  // Completes a start tag that was left without its ">". Everything written outside a row calls
  // this first, as does the start of a row.
  void settle() {
    if (!open_tag_) return;
    open_tag_ = false;
    out_.put(">");
  }

  void start_document() {
    const int standalone = ctxt_->standalone;
    // libxml2 delivers text as UTF-8 whatever the source was encoded in, so the declaration names
    // UTF-8.
    out_.put("<?xml version=\"1.0\" encoding=\"UTF-8\"");
    // A negative value means the source did not state it, and then nothing is written.
    if (standalone == 0 || standalone == 1)
      out_.put(standalone == 1 ? " standalone=\"yes\"" : " standalone=\"no\"");
    out_.put("?>\n");
  }

  void start(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int namespace_count,
             const xmlChar** namespaces, int attribute_count, const xmlChar** attributes) {
    // Tested before the new frame is pushed, while the last frame is still the parent. A "row"
    // nested inside a data row does not open another one.
    const bool opens_row = row_ == nullptr && xmlStrEqual(local, BAD_CAST "row") &&
                           !frames_.empty() &&
                           xmlStrEqual(frames_.back().local, BAD_CAST "sheetData");
    // The scope size is noted before this element's own bindings are added, so `end` can cut the
    // list back to it.
    frames_.push_back({local, prefix, scope_.size()});
    for (int i = 0; i < namespace_count; ++i)
      scope_.emplace_back(text_of(namespaces[2 * i]), text_of(namespaces[2 * i + 1]));

    if (row_ != nullptr || opens_row) {
      xmlNode* node = xmlNewDocNode(doc_, nullptr, local, nullptr);
      if (node == nullptr) throw std::bad_alloc();
      node->ns = ns_for(prefix, uri, node);
      if (opens_row) {
        if (poll_) poll_();
        // The row reaches the output through the rewriter, which knows nothing of `open_tag_`; an
        // unclosed parent would give "<sheetData<row".
        settle();
        row_ = node;
        // Taken after the row's own declarations have joined the scope, so a prefix bound on the
        // row itself counts.
        row_prefix_ = sheet_prefix();
      } else {
        xmlAddChild(current_, node);
      }
      current_ = node;
      // These copies belong to the node and make the serialiser write the declarations; the names
      // themselves point to pooled namespaces. The array holds pairs of prefix and URI.
      for (int i = 0; i < namespace_count; ++i) {
        if (xmlNewNs(node, namespaces[2 * i + 1], namespaces[2 * i]) == nullptr)
          throw std::bad_alloc();
      }
      for (int i = 0; i < attribute_count; ++i) {
        // Each attribute takes five slots: local name, prefix, URI, and the start and end of its
        // value, which is not null-terminated.
        const xmlChar** attribute = attributes + 5 * i;
        const std::string value = attribute_value(attribute[3], attribute[4]);
        if (xmlNewNsProp(node, ns_for(attribute[1], attribute[2], node), attribute[0],
                         BAD_CAST value.c_str()) == nullptr)
          throw std::bad_alloc();
      }
      return;
    }

    settle();
    out_.put("<");
    put_qname(prefix, local);
    for (int i = 0; i < namespace_count; ++i) {
      out_.put(namespaces[2 * i] != nullptr ? " xmlns:" : " xmlns");
      if (namespaces[2 * i] != nullptr) out_.put(reinterpret_cast<const char*>(namespaces[2 * i]));
      out_.put("=\"");
      out_.attribute_text(text_of(namespaces[2 * i + 1]));
      out_.put("\"");
    }
    for (int i = 0; i < attribute_count; ++i) {
      const xmlChar** attribute = attributes + 5 * i;
      out_.put(" ");
      if (attribute[1] != nullptr) {
        out_.put(reinterpret_cast<const char*>(attribute[1]));
        out_.put(":");
      }
      out_.put(reinterpret_cast<const char*>(attribute[0]));
      out_.put("=\"");
      out_.attribute_text(attribute_value(attribute[3], attribute[4]));
      out_.put("\"");
    }
    // The ">" waits until it is known whether content follows, so `end` can write "/>" instead.
    open_tag_ = true;
  }

  void end() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    // Drops the bindings of the closed element. Frames and scope are kept inside rows too, so this
    // comes before the branches.
    scope_.resize(frame.scope_size);
    if (row_ != nullptr) {
      if (current_ != row_) {
        current_ = current_->parent;
        return;
      }
      // The tree lives only for this call, so one row at a time is in memory. `row_` is cleared
      // after the rewrite, which leaves the destructor to free the tree if the rewrite throws.
      rows_.rewrite(row_, row_prefix_);
      xmlFreeNode(std::exchange(row_, nullptr));
      current_ = nullptr;
      return;
    }
    if (open_tag_) {
      open_tag_ = false;
      out_.put("/>");
      return;
    }
    out_.put("</");
    put_qname(frame.prefix, frame.local);
    out_.put(">");
  }

  // The prefix bound to the SpreadsheetML namespace here ("" for the default namespace), or
  // nothing when no binding of it is in force.
  std::optional<std::string> sheet_prefix() const {
    std::vector<std::string_view> shadowed;
    // Goes from the innermost binding outwards and skips a prefix already seen. If the default
    // namespace is SpreadsheetML outside but rebound to another URI inside, the outer binding is
    // shadowed and does not count.
    for (auto binding = scope_.rbegin(); binding != scope_.rend(); ++binding) {
      if (std::find(shadowed.begin(), shadowed.end(), binding->first) != shadowed.end()) continue;
      if (binding->second == kSheetNs) return binding->first;
      shadowed.push_back(binding->first);
    }
    return std::nullopt;
  }

  void add_to_row(xmlNode* node) {
    if (node == nullptr) throw std::bad_alloc();
    // libxml2 merges a text node into a preceding text sibling and frees it, so `node` must not be
    // used after this call.
    xmlAddChild(current_, node);
  }

  void characters(const xmlChar* text, int length) {
    if (row_ != nullptr) return add_to_row(xmlNewDocTextLen(doc_, text, length));
    settle();
    out_.text(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  }

  void cdata(const xmlChar* text, int length) {
    if (row_ != nullptr) return add_to_row(xmlNewCDataBlock(doc_, text, length));
    settle();
    out_.put("<![CDATA[");
    out_.put(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
    out_.put("]]>");
  }

  void comment(const xmlChar* text) {
    if (row_ != nullptr) return add_to_row(xmlNewDocComment(doc_, text));
    settle();
    out_.put("<!--");
    out_.put(text_of(text));
    out_.put("-->");
    // The parser reports no white space outside the root element, so a line break is added there.
    if (frames_.empty()) out_.put("\n");
  }

  void instruction(const xmlChar* target, const xmlChar* data) {
    if (row_ != nullptr) return add_to_row(xmlNewDocPI(doc_, target, data));
    settle();
    out_.put("<?");
    out_.put(text_of(target));
    if (data != nullptr && *data != 0) {
      out_.put(" ");
      out_.put(text_of(data));
    }
    out_.put("?>");
    if (frames_.empty()) out_.put("\n");
  }

  // Named entities arrive here unexpanded; the predefined ones and character references come as
  // characters and are escaped again on output.
  void reference(const xmlChar* name) {
    if (row_ != nullptr) return add_to_row(xmlNewReference(doc_, name));
    settle();
    out_.put("&");
    out_.put(text_of(name));
    out_.put(";");
  }

  SheetOutput& out_;
  RowRewriter& rows_;
  const Poll& poll_;
  std::string label_;
  xmlDoc* doc_ = nullptr;
  // Owned by `run` and valid only while it is running.
  xmlParserCtxt* ctxt_ = nullptr;
  std::exception_ptr pending_;
  std::string message_;
  // The open elements from the root down, those inside a row included.
  std::vector<Frame> frames_;
  std::vector<std::pair<std::string, std::string>> scope_;  // prefix ("" default), URI
  struct Pooled {
    const xmlChar* prefix;
    const xmlChar* uri;
    xmlNs* ns;
  };
  std::vector<Pooled> pool_;  // the namespaces the row trees point to
  // The last start tag written still lacks its ">".
  bool open_tag_ = false;
  // Non-null exactly while a data row is being collected; the callbacks use it to choose between
  // tree and output.
  xmlNode* row_ = nullptr;
  // The element of the row tree that receives the next child.
  xmlNode* current_ = nullptr;
  std::optional<std::string> row_prefix_;
};

}  // namespace

std::optional<std::vector<std::string>> first_row(const zip::Archive& archive,
                                                  const zip::Entry& worksheet,
                                                  SharedStringStore& shared_strings,
                                                  const tabular::NumberStyles& styles,
                                                  const Poll& poll) {
  const std::unique_ptr<BoundedMember> member = open_worksheet(archive, worksheet, poll);
  XmlPullReader reader(*member, ErrorCode::xml_part_not_well_formed, label_of(worksheet));
  while (reader.read()) {
    if (reader.type() != XML_READER_TYPE_ELEMENT ||
        std::string_view(reinterpret_cast<const char*>(reader.node()->name)) != "row")
      continue;
    if (poll) poll();
    const bool data = is_data_row(reader.node());
    xmlNode* row = reader.expand();
    // Returns without reading the rest of the part, so the size check below applies only when no
    // data row was found.
    if (data) return row_values(row, shared_strings, styles);
    reader.skip();
  }
  if (member->bytes_read() != worksheet.size)
    throw_error(ErrorCode::xlsx_worksheet_size_mismatch, worksheet.name);
  return std::nullopt;
}

void rewrite_worksheet(const zip::Archive& archive, const zip::Entry& worksheet,
                       SharedStringStore& shared_strings, const tabular::NumberStyles& styles,
                       const RowPlan& plan, const RowTargets& targets, int output, const Poll& poll,
                       std::vector<std::string>& formula_cells) {
  const std::unique_ptr<BoundedMember> member = open_worksheet(archive, worksheet, poll);
  SheetOutput out(output, label_of(worksheet));
  RowRewriter rows(shared_strings, styles, plan, targets, out, formula_cells);
  SheetPass pass(out, rows, poll, label_of(worksheet));
  pass.run(*member);
  if (member->bytes_read() != worksheet.size)
    throw_error(ErrorCode::xlsx_worksheet_size_mismatch, worksheet.name);
  // Smaller remainders stay in the buffer until now; without this the end of the worksheet would
  // not reach `output`.
  out.flush();
}

}  // namespace pavix::regen::xlsx
