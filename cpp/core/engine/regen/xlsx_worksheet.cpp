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

#include "pavix/common/errors.hpp"
#include "regen/xlsx_cells.hpp"
#include "regen/xlsx_xml_reader.hpp"

namespace pavix::regen::xlsx {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;

std::string label_of(const zip::Entry& worksheet) {
  return "XLSX worksheet " + worksheet.name;
}

std::unique_ptr<BoundedMember> open_worksheet(const zip::Archive& archive,
                                              const zip::Entry& worksheet, const Poll& poll) {
  return std::make_unique<BoundedMember>(
      archive, worksheet, std::min(worksheet.size, kMaxWorksheetXmlBytes), label_of(worksheet),
      "XLSX worksheet size does not match its directory record: " + worksheet.name, poll);
}

bool is_data_row(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE &&
         std::string_view(reinterpret_cast<const char*>(node->name)) == "row" &&
         node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE &&
         std::string_view(reinterpret_cast<const char*>(node->parent->name)) == "sheetData";
}

// White space in the Unicode sense: space separators, the line and paragraph separators and
// the controls that Python's str.isspace() counts.
bool is_white_space(UChar32 c) {
  return u_charType(c) == U_SPACE_SEPARATOR || c == 0x2028 || c == 0x2029 ||
         (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0x85;
}

bool needs_preserve(std::string_view text) {
  if (text.empty()) return false;
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  UChar32 first;
  U8_NEXT(text.data(), offset, length, first);
  offset = length;
  UChar32 last;
  U8_PREV(text.data(), 0, offset, last);
  return is_white_space(first) || is_white_space(last);
}

// XML 1.0 refuses the C0 controls other than tab, line feed and carriage return, and the
// non-characters U+FFFE and U+FFFF.
void check_xml_text(std::string_view text) {
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t offset = 0; offset < length;) {
    UChar32 c;
    U8_NEXT(text.data(), offset, length, c);
    if (c < 0 || (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF)
      throw ValueError(
          "All strings must be XML compatible: Unicode or ASCII, no NULL bytes or control "
          "characters");
  }
}

// The worksheet output, buffered, refusing to grow past its limit.
class Output {
 public:
  Output(int descriptor, std::string label) : descriptor_(descriptor), label_(std::move(label)) {}

  void put(std::string_view bytes) {
    if (written_ + buffer_.size() + bytes.size() > kMaxOutputWorksheetBytes)
      throw ValueError(label_ + " exceeds its output size limit");
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushBytes) flush();
  }

  // Character data: markup characters and the carriage return (which a parser would turn
  // into a line feed) as references.
  void text(std::string_view value) { escaped(value, false); }
  // An attribute value between double quotes: also the quote and the white space a parser
  // would normalise.
  void attribute_text(std::string_view value) { escaped(value, true); }

  void flush() {
    std::string_view rest = buffer_;
    while (!rest.empty()) {
      const ssize_t wrote = ::write(descriptor_, rest.data(), rest.size());
      if (wrote < 0) {
        if (errno == EINTR) continue;
        throw OSError(errno, io::os_error_text(errno));
      }
      rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
    written_ += buffer_.size();
    buffer_.clear();
  }

 private:
  void escaped(std::string_view value, bool attribute) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
      std::string_view entity;
      switch (value[i]) {
        case '&':
          entity = "&amp;";
          break;
        case '<':
          entity = "&lt;";
          break;
        case '>':
          entity = "&gt;";
          break;
        case '\r':
          entity = "&#13;";
          break;
        case '"':
          entity = attribute ? "&quot;" : "";
          break;
        case '\t':
          entity = attribute ? "&#9;" : "";
          break;
        case '\n':
          entity = attribute ? "&#10;" : "";
          break;
        default:
          break;
      }
      if (entity.empty()) continue;
      put(value.substr(plain, i - plain));
      put(entity);
      plain = i + 1;
    }
    put(value.substr(plain));
  }

  int descriptor_;
  std::string label_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

void put_qname(Output& out, const xmlNs* ns, const xmlChar* name) {
  if (ns != nullptr && ns->prefix != nullptr) {
    out.put(reinterpret_cast<const char*>(ns->prefix));
    out.put(":");
  }
  out.put(reinterpret_cast<const char*>(name));
}

void put_start_tag(Output& out, const xmlNode* node) {
  out.put("<");
  put_qname(out, node->ns, node->name);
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

void put_end_tag(Output& out, const xmlNode* node) {
  out.put("</");
  put_qname(out, node->ns, node->name);
  out.put(">");
}

// One node serialised in place: its own namespace declarations only, since those of its
// ancestors are already written; an element without children as an empty-element tag.
void put_node(Output& out, const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
      put_start_tag(out, node);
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
    default:
      return;
  }
}

struct NewCell {
  long long column;
  std::string text;
};

class RowRewriter {
 public:
  RowRewriter(SharedStringStore& shared_strings, const RowPlan& plan, const RowTargets& targets,
              Output& out, std::vector<std::string>& formula_cells)
      : shared_strings_(shared_strings),
        plan_(plan),
        targets_(targets),
        out_(out),
        formula_cells_(formula_cells),
        texts_(plan.columns.size()) {}

  // `sheet_prefix` is the prefix bound to the SpreadsheetML namespace where the row stands
  // (empty for the default namespace), or nothing when it is not in scope.
  void rewrite(xmlNode* row, const std::optional<std::string>& sheet_prefix) {
    declare_ = !sheet_prefix;
    prefix_ = sheet_prefix && !sheet_prefix->empty() ? *sheet_prefix + ":" : std::string();
    const std::string_view number = attribute_value(row, "r");
    row_number_ =
        attribute(row, "r").has_value() ? std::string(number) : std::to_string(implicit_ + 1);
    implicit_ = parse_row_number(number).value_or(implicit_ + 1);

    const std::optional<std::size_t> id_column =
        plan_.id_column >= 0 ? std::optional<std::size_t>(plan_.id_column) : std::nullopt;
    const std::vector<std::string> values = row_values(row, shared_strings_, id_column, false);
    const bool header = worksheet_row_index_ == 0 && plan_.skip_header;
    ++worksheet_row_index_;
    if (header) return put_node(out_, row);

    std::string unit_id;
    if (id_column && *id_column < values.size() && !values[*id_column].empty())
      unit_id = values[*id_column];
    else
      unit_id = "xlsx:" + std::to_string(data_row_index_);
    ++data_row_index_;

    for (auto& text : texts_) text.reset();
    targets_(unit_id, texts_);
    fill(row);
  }

 private:
  static std::optional<long long> parse_row_number(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  }

  static bool holds_formula(const xmlNode* cell) {
    for (const xmlNode* child = cell->children; child != nullptr; child = child->next) {
      if (is_sheet_element(child, "f")) return true;
    }
    return false;
  }

  void fill(xmlNode* row) {
    const std::vector<const xmlNode*> cells = row_cells(row);
    std::vector<long long> columns(cells.size());
    for (std::size_t position = 0; position < cells.size(); ++position)
      columns[position] = cell_column_index(cells[position], position);

    std::unordered_map<const xmlNode*, std::string> replaced;
    std::map<long long, std::string> created;  // by column
    for (std::size_t pair = 0; pair < plan_.columns.size(); ++pair) {
      if (!texts_[pair]) continue;
      const long long column = plan_.columns[pair];
      if (column < 0 || column >= static_cast<long long>(kMaxRowColumns))
        throw ValueError("XLSX target column exceeds the " + std::to_string(kMaxRowColumns) +
                         "-column worksheet limit");
      const std::string& text = *texts_[pair];
      validate_cell_text(text, "XLSX replacement");
      check_xml_text(text);
      const xmlNode* cell = nullptr;
      for (std::size_t position = 0; position < cells.size() && cell == nullptr; ++position) {
        if (columns[position] == column) cell = cells[position];
      }
      if (cell == nullptr) {
        created[column] = text;
      } else if (holds_formula(cell)) {
        const std::string_view reference = attribute_value(cell, "r");
        formula_cells_.push_back(
            reference.empty() ? column_reference(static_cast<std::size_t>(column)) + row_number_
                              : std::string(reference));
      } else {
        replaced[cell] = text;
      }
    }
    if (replaced.empty() && created.empty()) return put_node(out_, row);
    write_row(row, cells, columns, replaced, created);
  }

  // An inline-string cell holding `text`, with the reference and style given (a cell that
  // had no reference keeps none).
  void put_cell(std::optional<std::string_view> reference, std::optional<std::string_view> style,
                std::string_view text) {
    out_.put("<");
    out_.put(prefix_);
    out_.put("c");
    if (declare_) {
      out_.put(" xmlns=\"");
      out_.put(kSheetNs);
      out_.put("\"");
    }
    if (reference) {
      out_.put(" r=\"");
      out_.attribute_text(*reference);
      out_.put("\"");
    }
    if (style) {
      out_.put(" s=\"");
      out_.attribute_text(*style);
      out_.put("\"");
    }
    out_.put(" t=\"inlineStr\"><");
    out_.put(prefix_);
    out_.put("is><");
    out_.put(prefix_);
    out_.put(needs_preserve(text) ? "t xml:space=\"preserve\">" : "t>");
    out_.text(text);
    out_.put("</");
    out_.put(prefix_);
    out_.put("t></");
    out_.put(prefix_);
    out_.put("is></");
    out_.put(prefix_);
    out_.put("c>");
  }

  void put_created(long long column, const std::string& text) {
    put_cell(column_reference(static_cast<std::size_t>(column)) + row_number_, std::nullopt, text);
  }

  void write_row(xmlNode* row, const std::vector<const xmlNode*>& cells,
                 const std::vector<long long>& columns,
                 const std::unordered_map<const xmlNode*, std::string>& replaced,
                 const std::map<long long, std::string>& created) {
    // Each new cell goes before the first cell of a greater column, or at the end.
    std::unordered_map<const xmlNode*, std::vector<const std::pair<const long long, std::string>*>>
        before;
    std::vector<const std::pair<const long long, std::string>*> at_end;
    for (const auto& item : created) {
      const xmlNode* next = nullptr;
      for (std::size_t position = 0; position < cells.size() && next == nullptr; ++position) {
        if (columns[position] > item.first) next = cells[position];
      }
      (next != nullptr ? before[next] : at_end).push_back(&item);
    }
    put_start_tag(out_, row);
    out_.put(">");
    for (xmlNode* child = row->children; child != nullptr; child = child->next) {
      if (const auto found = before.find(child); found != before.end()) {
        for (const auto* item : found->second) put_created(item->first, item->second);
      }
      if (const auto found = replaced.find(child); found != replaced.end()) {
        put_cell(attribute(child, "r"), attribute(child, "s"), found->second);
        continue;
      }
      put_node(out_, child);
    }
    for (const auto* item : at_end) put_created(item->first, item->second);
    put_end_tag(out_, row);
  }

  SharedStringStore& shared_strings_;
  const RowPlan& plan_;
  const RowTargets& targets_;
  Output& out_;
  std::vector<std::string>& formula_cells_;
  std::vector<std::optional<std::string>> texts_;
  std::string prefix_;
  bool declare_ = false;
  std::string row_number_;
  long long implicit_ = 0;
  std::uint64_t worksheet_row_index_ = 0;
  std::uint64_t data_row_index_ = 0;
};

// The worksheet copied through libxml2's SAX2 push parser: everything outside the rows of
// the sheet data goes to the output as it is parsed; each such row is built as a small tree
// of its own, handed to the row rewriter and freed. Entities are not expanded, no DTD or
// network resource is loaded and the library's size and depth limits stay on.
class SheetPass {
 public:
  SheetPass(Output& out, RowRewriter& rows, const Poll& poll, std::string label)
      : out_(out), rows_(rows), poll_(poll), label_(std::move(label)) {
    doc_ = xmlNewDoc(BAD_CAST "1.0");
    if (doc_ == nullptr) throw std::bad_alloc();
  }
  ~SheetPass() {
    if (row_ != nullptr) xmlFreeNode(row_);
    for (const Pooled& pooled : pool_) xmlFreeNs(pooled.ns);
    xmlFreeDoc(doc_);
  }
  SheetPass(const SheetPass&) = delete;
  SheetPass& operator=(const SheetPass&) = delete;

  void run(io::ByteSource& source) {
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startDocument = [](void* self) {
      call(self, [](SheetPass& p) { p.start_document(); });
    };
    handler.startElementNs = &SheetPass::on_start;
    handler.endElementNs = [](void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
      call(self, [](SheetPass& p) { p.end(); });
    };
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
    handler.serror = reinterpret_cast<xmlStructuredErrorFunc>(&SheetPass::on_error);

    ctxt_ = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (ctxt_ == nullptr) throw std::bad_alloc();
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> owned(ctxt_, &xmlFreeParserCtxt);
    xmlCtxtUseOptions(ctxt_, XML_PARSE_NONET);
    // The row trees take their names from the parser's dictionary instead of copies.
    if (doc_->dict == nullptr && ctxt_->dict != nullptr) {
      doc_->dict = ctxt_->dict;
      xmlDictReference(doc_->dict);
    }
    std::string chunk(kChunkBytes, '\0');
    while (true) {
      const std::size_t got = source.read(chunk.data(), chunk.size());
      const int result =
          xmlParseChunk(ctxt_, chunk.data(), static_cast<int>(got), got == 0 ? 1 : 0);
      if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
      if (result != 0 || !message_.empty())
        throw ValueError(label_ + " is not well-formed XML" +
                         (message_.empty() ? std::string() : ": " + message_));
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
    if (error == nullptr || error->level < XML_ERR_ERROR || !pass.message_.empty()) return;
    pass.message_ = error->message != nullptr ? error->message : "malformed XML";
    while (!pass.message_.empty() && pass.message_.back() == '\n') pass.message_.pop_back();
    pass.message_ += " (line " + std::to_string(error->line) + ")";
  }

  static void on_start(void* self, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                       int namespace_count, const xmlChar** namespaces, int attribute_count,
                       int defaulted, const xmlChar** attributes) {
    call(self, [&](SheetPass& p) {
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
    for (const Pooled& pooled : pool_) {
      if (pooled.prefix == prefix && pooled.uri == uri) return pooled.ns;
    }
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

  void settle() {
    if (!open_tag_) return;
    open_tag_ = false;
    out_.put(">");
  }

  void start_document() {
    const int standalone = ctxt_->standalone;
    out_.put("<?xml version=\"1.0\" encoding=\"UTF-8\"");
    if (standalone == 0 || standalone == 1)
      out_.put(standalone == 1 ? " standalone=\"yes\"" : " standalone=\"no\"");
    out_.put("?>\n");
  }

  void start(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int namespace_count,
             const xmlChar** namespaces, int attribute_count, const xmlChar** attributes) {
    const bool opens_row = row_ == nullptr && xmlStrEqual(local, BAD_CAST "row") &&
                           !frames_.empty() &&
                           xmlStrEqual(frames_.back().local, BAD_CAST "sheetData");
    frames_.push_back({local, prefix, scope_.size()});
    for (int i = 0; i < namespace_count; ++i)
      scope_.emplace_back(text_of(namespaces[2 * i]), text_of(namespaces[2 * i + 1]));

    if (row_ != nullptr || opens_row) {
      xmlNode* node = xmlNewDocNode(doc_, nullptr, local, nullptr);
      if (node == nullptr) throw std::bad_alloc();
      node->ns = ns_for(prefix, uri, node);
      if (opens_row) {
        if (poll_) poll_();
        settle();
        row_ = node;
        row_prefix_ = sheet_prefix();
      } else {
        xmlAddChild(current_, node);
      }
      current_ = node;
      for (int i = 0; i < namespace_count; ++i) {
        if (xmlNewNs(node, namespaces[2 * i + 1], namespaces[2 * i]) == nullptr)
          throw std::bad_alloc();
      }
      for (int i = 0; i < attribute_count; ++i) {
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
    open_tag_ = true;
  }

  void end() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    scope_.resize(frame.scope_size);
    if (row_ != nullptr) {
      if (current_ != row_) {
        current_ = current_->parent;
        return;
      }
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
    for (auto binding = scope_.rbegin(); binding != scope_.rend(); ++binding) {
      if (std::find(shadowed.begin(), shadowed.end(), binding->first) != shadowed.end()) continue;
      if (binding->second == kSheetNs) return binding->first;
      shadowed.push_back(binding->first);
    }
    return std::nullopt;
  }

  void add_to_row(xmlNode* node) {
    if (node == nullptr) throw std::bad_alloc();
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

  void reference(const xmlChar* name) {
    if (row_ != nullptr) return add_to_row(xmlNewReference(doc_, name));
    settle();
    out_.put("&");
    out_.put(text_of(name));
    out_.put(";");
  }

  Output& out_;
  RowRewriter& rows_;
  const Poll& poll_;
  std::string label_;
  xmlDoc* doc_ = nullptr;
  xmlParserCtxt* ctxt_ = nullptr;
  std::exception_ptr pending_;
  std::string message_;
  std::vector<Frame> frames_;
  std::vector<std::pair<std::string, std::string>> scope_;  // prefix ("" default), URI
  struct Pooled {
    const xmlChar* prefix;
    const xmlChar* uri;
    xmlNs* ns;
  };
  std::vector<Pooled> pool_;  // the namespaces the row trees point to
  bool open_tag_ = false;
  xmlNode* row_ = nullptr;
  xmlNode* current_ = nullptr;
  std::optional<std::string> row_prefix_;
};

}  // namespace

std::optional<std::vector<std::string>> first_row(const zip::Archive& archive,
                                                  const zip::Entry& worksheet,
                                                  SharedStringStore& shared_strings,
                                                  const Poll& poll) {
  const std::unique_ptr<BoundedMember> member = open_worksheet(archive, worksheet, poll);
  XmlPullReader reader(*member, label_of(worksheet));
  while (reader.read()) {
    if (reader.type() != XML_READER_TYPE_ELEMENT ||
        std::string_view(reinterpret_cast<const char*>(reader.node()->name)) != "row")
      continue;
    if (poll) poll();
    const bool data = is_data_row(reader.node());
    xmlNode* row = reader.expand();
    if (data) return row_values(row, shared_strings);
    reader.skip();
  }
  if (member->bytes_read() != worksheet.size)
    throw ValueError("XLSX worksheet size does not match its directory record: " + worksheet.name);
  return std::nullopt;
}

void rewrite_worksheet(const zip::Archive& archive, const zip::Entry& worksheet,
                       SharedStringStore& shared_strings, const RowPlan& plan,
                       const RowTargets& targets, int output, const Poll& poll,
                       std::vector<std::string>& formula_cells) {
  const std::unique_ptr<BoundedMember> member = open_worksheet(archive, worksheet, poll);
  Output out(output, label_of(worksheet));
  RowRewriter rows(shared_strings, plan, targets, out, formula_cells);
  SheetPass pass(out, rows, poll, label_of(worksheet));
  pass.run(*member);
  if (member->bytes_read() != worksheet.size)
    throw ValueError("XLSX worksheet size does not match its directory record: " + worksheet.name);
  out.flush();
}

}  // namespace pavix::regen::xlsx
