#include "regen/xlsx_worksheet.hpp"

#include <libxml/tree.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <cerrno>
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

std::string_view attribute_value(const xmlNode* node, const char* name) {
  for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    if (attr->ns == nullptr &&
        std::string_view(reinterpret_cast<const char*>(attr->name)) == name &&
        attr->children != nullptr && attr->children->content != nullptr)
      return reinterpret_cast<const char*>(attr->children->content);
  }
  return {};
}

bool has_attribute(const xmlNode* node, const char* name) {
  for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    if (attr->ns == nullptr && std::string_view(reinterpret_cast<const char*>(attr->name)) == name)
      return true;
  }
  return false;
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

  void rewrite(xmlNode* row) {
    const std::string_view number = attribute_value(row, "r");
    row_number_ = has_attribute(row, "r") ? std::string(number) : std::to_string(implicit_ + 1);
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

  // The prefix under which the SpreadsheetML namespace is in scope at the row, or nothing
  // when it is not (the new cells then declare it).
  void find_prefix(xmlNode* row) {
    const xmlNs* ns = xmlSearchNsByHref(row->doc, row, BAD_CAST std::string(kSheetNs).c_str());
    declare_ = ns == nullptr;
    prefix_ = ns != nullptr && ns->prefix != nullptr
                  ? std::string(reinterpret_cast<const char*>(ns->prefix)) + ":"
                  : std::string();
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
    find_prefix(row);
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
        std::optional<std::string_view> style;
        if (has_attribute(child, "s")) style = attribute_value(child, "s");
        std::optional<std::string_view> reference;
        if (has_attribute(child, "r")) reference = attribute_value(child, "r");
        put_cell(reference, style, found->second);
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
  XmlPullReader reader(*member, label_of(worksheet));
  Output out(output, label_of(worksheet));
  RowRewriter rows(shared_strings, plan, targets, out, formula_cells);
  bool declared = false;
  while (reader.read()) {
    if (!declared) {
      declared = true;
      const int standalone = reader.standalone();
      out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"");
      if (standalone >= 0) out.put(standalone == 1 ? " standalone=\"yes\"" : " standalone=\"no\"");
      out.put("?>\n");
    }
    xmlNode* node = reader.node();
    switch (reader.type()) {
      case XML_READER_TYPE_ELEMENT:
        if (is_data_row(node)) {
          if (poll) poll();
          rows.rewrite(reader.expand());
          reader.skip();
          break;
        }
        put_start_tag(out, node);
        out.put(reader.empty_element() ? "/>" : ">");
        break;
      case XML_READER_TYPE_END_ELEMENT:
        put_end_tag(out, node);
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        out.text(reader.value());
        break;
      case XML_READER_TYPE_CDATA:
        out.put("<![CDATA[");
        out.put(reader.value());
        out.put("]]>");
        break;
      case XML_READER_TYPE_COMMENT:
        out.put("<!--");
        out.put(reader.value());
        out.put("-->");
        if (node->parent == nullptr || node->parent->type == XML_DOCUMENT_NODE) out.put("\n");
        break;
      case XML_READER_TYPE_PROCESSING_INSTRUCTION:
        out.put("<?");
        out.put(reinterpret_cast<const char*>(node->name));
        if (!reader.value().empty()) {
          out.put(" ");
          out.put(reader.value());
        }
        out.put("?>");
        if (node->parent == nullptr || node->parent->type == XML_DOCUMENT_NODE) out.put("\n");
        break;
      case XML_READER_TYPE_ENTITY_REFERENCE:
        out.put("&");
        out.put(reinterpret_cast<const char*>(node->name));
        out.put(";");
        break;
      case XML_READER_TYPE_DOCUMENT_TYPE:
        out.put("<!DOCTYPE ");
        out.put(reinterpret_cast<const char*>(node->name));
        out.put(">\n");
        break;
      default:
        break;
    }
  }
  if (member->bytes_read() != worksheet.size)
    throw ValueError("XLSX worksheet size does not match its directory record: " + worksheet.name);
  out.flush();
}

}  // namespace pavix::regen::xlsx
