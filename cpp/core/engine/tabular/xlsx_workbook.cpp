/*
 * Reads an XLSX workbook from its ZIP package and hands out each worksheet as a stream of text
 * rows. The constructor reads the relationships, then the sheet list, then the number styles,
 * since each step needs names found earlier. rows() loads the shared strings when they are first
 * needed and returns a source that pulls the worksheet's XML node by node. Cell values become text
 * by their type and number style. A row source borrows the workbook's strings and styles, so the
 * workbook must outlive it.
 */
#include "tabular/xlsx_workbook.hpp"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "exporters/xlsx_output.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/xml_attribute_count.hpp"
#include "tabular/limits.hpp"
#include "tabular/xlsx_escapes.hpp"
#include "tabular/xlsx_preflight.hpp"
#include "tabular/xlsx_row_number.hpp"

namespace pavix::tabular {
namespace {

// libxml2's pull reader over one ZIP member. Read failures of the member (size, CRC, OS)
// are kept and rethrown after libxml2 has unwound; markup errors become ValueError naming
// the part. Entities are never expanded and a document type declaration is refused. The bytes
// pass the attribute scan on their way to the parser.
class PartReader {
 public:
  PartReader(const zip::Archive& archive, std::uint64_t index, std::string part)
      : member_(archive.open(index)), part_(std::move(part)) {
    static std::once_flag initialised;
    // The library is set up once per process, before the first reader is made.
    std::call_once(initialised, [] { xmlInitParser(); });
    // No close callback is given because member_ belongs to this object. Without the flag that
    // substitutes entities, libxml2 leaves references to them as they are.
    reader_ = xmlReaderForIO(&PartReader::read_callback, nullptr, this, nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_COMPACT);
    if (reader_ == nullptr) throw std::bad_alloc();
    xmlTextReaderSetStructuredErrorHandler(reader_, &PartReader::error_callback, this);
  }
  // This body runs before the members are destroyed, so the parser is gone before the member it
  // reads from.
  ~PartReader() { xmlFreeTextReader(reader_); }
  // libxml2 holds `this` for its callbacks, so the object must stay at one address.
  PartReader(const PartReader&) = delete;
  PartReader& operator=(const PartReader&) = delete;

  // Advances to the next node; false at the end of the part.
  bool read() {
    const int result = xmlTextReaderRead(reader_);
    // A failed read callback makes libxml2 report an error of its own, so the stored exception
    // goes first: it names the real cause. The exchange clears it as it is thrown.
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
    // The message is tested too, because an error can be recorded while the parser still returns a
    // node.
    if (result < 0 || !message_.empty())
      throw_error(ErrorCode::xml_part_not_well_formed, "XLSX part " + part_,
                  message_.empty() ? std::string() : ": " + message_);
    if (result == 0) return false;
    if (type() == XML_READER_TYPE_DOCUMENT_TYPE) throw_error(ErrorCode::xlsx_part_doctype, part_);
    return true;
  }

  int type() const { return xmlTextReaderNodeType(reader_); }
  bool empty_element() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
  std::string_view local_name() const {
    const xmlChar* name = xmlTextReaderConstLocalName(reader_);
    return name ? reinterpret_cast<const char*>(name) : "";
  }
  // The view points into the reader's memory and lasts only until the next read, so callers copy
  // what they keep.
  std::string_view value() const {
    const xmlChar* text = xmlTextReaderConstValue(reader_);
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  // The attribute of this local name in no namespace (`ns_any` false) or in any namespace.
  std::optional<std::string> attribute(const char* name, bool ns_any = false) {
    std::optional<std::string> found;
    if (xmlTextReaderMoveToFirstAttribute(reader_) != 1) return found;
    do {
      const xmlChar* ns = xmlTextReaderConstNamespaceUri(reader_);
      // With `ns_any` the attribute must have a namespace, as "r:id" has; a plain "id" does not
      // match then.
      if (local_name() == name && ((ns == nullptr) != ns_any)) {
        found = std::string(value());
        break;
      }
    } while (xmlTextReaderMoveToNextAttribute(reader_) == 1);
    // Puts the cursor back on the element; otherwise type() and local_name() would go on
    // describing the attribute.
    xmlTextReaderMoveToElement(reader_);
    return found;
  }
  // Whitespace nodes count as text, so a cell that holds only spaces keeps them.
  bool is_text() const {
    const int t = type();
    return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_CDATA ||
           t == XML_READER_TYPE_WHITESPACE || t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
  }
  const std::string& part() const { return part_; }

  // Names of the reader's dictionary: the parser keeps every element and attribute name
  // there once, so a name compares by its pointer.
  const xmlChar* intern(const char* name) {
    return xmlTextReaderConstString(reader_, BAD_CAST name);
  }
  // The pointer must come from intern() of this same reader, since another reader may have its own
  // dictionary.
  bool named(const xmlChar* interned) const {
    return xmlTextReaderConstLocalName(reader_) == interned;
  }
  // The attribute of this interned local name in no namespace.
  bool attribute(const xmlChar* interned, std::string& out) {
    // `out` keeps its old value when the attribute is missing, so the result must be tested before
    // it is used.
    bool found = false;
    if (xmlTextReaderMoveToFirstAttribute(reader_) != 1) return false;
    do {
      if (xmlTextReaderConstLocalName(reader_) == interned &&
          xmlTextReaderConstNamespaceUri(reader_) == nullptr) {
        out.assign(value());
        found = true;
        break;
      }
    } while (xmlTextReaderMoveToNextAttribute(reader_) == 1);
    xmlTextReaderMoveToElement(reader_);
    return found;
  }

 private:
  // No exception may pass through libxml2's C frames. It is stored here, -1 stops the parser, and
  // read() throws it again.
  static int read_callback(void* context, char* buffer, int length) {
    auto* self = static_cast<PartReader*>(context);
    try {
      const std::size_t got = self->member_->read(buffer, static_cast<std::size_t>(length));
      if (!self->attributes_.feed(std::string_view(buffer, got)))
        throw_error(ErrorCode::xml_part_too_many_attributes, "XLSX",
                    text::kMaxXmlAttributesPerElement, self->part_);
      return static_cast<int>(got);
    } catch (...) {
      self->pending_ = std::current_exception();
      return -1;
    }
  }
  static void error_callback(void* context, xmlErrorPtr error) {
    auto* self = static_cast<PartReader*>(context);
    // Warnings are passed over and only the first error is kept, since later ones often just
    // follow from it.
    if (error != nullptr && error->level >= XML_ERR_ERROR && self->message_.empty()) {
      self->message_ = error->message ? error->message : "error";
      while (!self->message_.empty() && self->message_.back() == '\n') self->message_.pop_back();
    }
  }

  std::unique_ptr<zip::MemberReader> member_;
  std::string part_;
  text::XmlAttributeScan attributes_{text::kMaxXmlAttributesPerElement};
  xmlTextReaderPtr reader_ = nullptr;
  std::exception_ptr pending_;
  std::string message_;
};

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  // Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx), so a two-byte "é" is one
  // character.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// "xl/" + a relationship target, or the target without its leading "/" when absolute.
std::string resolve_target(std::string_view target) {
  if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
  std::string base = "xl/";
  // Targets are relative to "xl/", so one "../" already reaches the package root:
  // "worksheets/a.xml" gives "xl/worksheets/a.xml" and "../b/a.xml" gives "b/a.xml".
  while (target.substr(0, 3) == "../") {
    target.remove_prefix(3);
    base.clear();
  }
  return base + std::string(target);
}

// For parts that must be there; optional ones are looked up with find() first.
std::uint64_t member_index(const zip::Archive& archive, const std::string& name) {
  if (auto index = archive.find(name)) return *index;
  throw_error(ErrorCode::xlsx_part_missing, name);
}

// 0-based column of the letters at the start of a cell reference ("AB12" gives 27); -1 for
// a reference without letters.
long long column_of_reference(std::string_view reference) {
  long long column = 0;
  std::size_t i = 0;
  // Four letters are enough to refuse a bad reference: even "AAAA" is column 18278, past
  // kMaxXlsxColumns, and the sum stays small. For "AB", 1 * 26 + 2 - 1 is 27.
  for (; i < reference.size() && i < 4; ++i) {
    char c = reference[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + (c - 'A' + 1);
  }
  return i == 0 ? -1 : column - 1;
}

// Streams one worksheet, holding one row at a time. The attribute and type strings are members so
// that their memory is reused from cell to cell.
class SheetRows final : public RowSource {
 public:
  SheetRows(const zip::Archive& archive, const std::string& part, const std::string& name,
            const SharedStrings* strings, const NumberStyles& styles)
      : reader_(archive, member_index(archive, part), part), strings_(strings), styles_(styles) {
    unread_.sheet = name;
    // Interned once here, so that the loops below compare element names by pointer instead of by
    // text.
    row_name_ = reader_.intern("row");
    cell_name_ = reader_.intern("c");
    value_name_ = reader_.intern("v");
    text_name_ = reader_.intern("t");
    phonetic_name_ = reader_.intern("rPh");
    reference_name_ = reader_.intern("r");
    style_name_ = reader_.intern("s");
    formula_name_ = reader_.intern("f");
  }

  // Rows the sheet leaves out, and rows whose cells hold no value, are no rows: a sheet that
  // declares only its last row costs one row, not a million.
  bool next(Row& row) override {
    while (!finished_) {
      if (!reader_.read()) {
        finished_ = true;
        break;
      }
      if (reader_.type() != XML_READER_TYPE_ELEMENT || !reader_.named(row_name_)) continue;
      const bool numbered = reader_.attribute(reference_name_, attribute_);
      // Set before the cells are read, because the references of unread formulas are built from
      // it. Skipped rows count as well: a sheet with values only in rows 1 and 5 gives positions 0
      // and 4.
      last_number_ = next_xlsx_row_number(
          numbered ? std::optional<std::string_view>(attribute_) : std::nullopt, last_number_,
          reader_.part());
      read_row(row);
      const bool holds_value = std::any_of(row.begin(), row.end(),
                                           [](const std::string& cell) { return !cell.empty(); });
      if (holds_value) return true;
    }
    return false;
  }

  // Meaningful only after next() has returned a row; before that the number is 0 and the
  // subtraction wraps.
  std::uint64_t position() const override { return last_number_ - 1; }
  UnreadFormulas unread_formulas() const override { return unread_; }

 private:
  // The cells of the row element the reader stands on, placed by their references; of two
  // cells that name one column, the later one is kept.
  void read_row(Row& row) {
    // Number of columns already set for this row. Entries of `row` from there on may still hold
    // text of the previous row.
    std::size_t cells = 0;
    const auto cell_at = [&](std::size_t column) -> std::string& {
      if (column >= kMaxXlsxColumns) throw_error(ErrorCode::xlsx_cell_beyond_xfd, kMaxXlsxColumns);
      // A column already passed is cleared before it is filled again, which is how the later of
      // two cells wins.
      if (column < cells) {
        row[column].clear();
        return row[column];
      }
      if (row.size() <= column) row.resize(column + 1);
      // Clears the columns the row skips. If the first cell is C, then A and B become empty and
      // `cells` is 3.
      for (std::size_t i = cells; i <= column; ++i) row[i].clear();
      cells = column + 1;
      return row[column];
    };
    // An empty row element has no end tag, so the loop below would run on into the next row.
    if (reader_.empty_element()) {
      row.resize(0);
      return;
    }
    std::size_t next_column = 0;
    for (;;) {
      if (!reader_.read()) throw_error(ErrorCode::xlsx_part_ends_inside_row, reader_.part());
      const int type = reader_.type();
      if (type == XML_READER_TYPE_END_ELEMENT && reader_.named(row_name_)) break;
      if (type != XML_READER_TYPE_ELEMENT || !reader_.named(cell_name_)) continue;
      std::size_t column = next_column;
      // A cell without a usable reference stands right after the cell before it.
      if (reader_.attribute(reference_name_, attribute_)) {
        const long long parsed = column_of_reference(attribute_);
        if (parsed >= 0) column = static_cast<std::size_t>(parsed);
      }
      if (!reader_.attribute(text_name_, kind_)) kind_.assign("n");
      const std::string& kind = kind_;
      // This overwrites attribute_, so the column must have been taken from it already. Only cells
      // of type "n", also the default, have a style worth looking up.
      const NumberStyle style = kind == "n" && reader_.attribute(style_name_, attribute_)
                                    ? cell_number_style(styles_, kind, attribute_)
                                    : NumberStyle::plain;
      // The reference holds until the next call of cell_at, which may resize the row.
      std::string& cell = cell_at(column);
      next_column = column + 1;
      if (!reader_.empty_element() && read_cell(kind, style, cell) == CellValue::formula_only)
        note_unread_formula(column);
      // Bytes are never fewer than characters, so the count is made only for a text whose bytes
      // exceed the limit.
      if (cell.size() > kMaxXlsxCellChars && characters(cell) > kMaxXlsxCellChars)
        throw_error(ErrorCode::xlsx_column_cell_too_long, column + 1, kMaxXlsxCellChars);
    }
    // Drops the cells left over from a longer previous row.
    row.resize(cells);
  }

  enum class CellValue { read, formula_only };

  // A cell holding a formula but no value: its result was never saved.
  void note_unread_formula(std::size_t column) {
    // The count goes on rising after the list of references is full.
    if (unread_.count++ < kMaxListedFormulaCells)
      unread_.cells.push_back(exporters::column_letters(column) + std::to_string(last_number_));
  }

  // Reads up to the cell's end tag, gathering <v> into `value` and inline <t> runs straight into
  // `cell`, then turns the value into text by the cell's type. Reports formula_only when a formula
  // has no stored result.
  CellValue read_cell(const std::string& kind, NumberStyle style, std::string& cell) {
    std::string value;
    bool in_value = false;
    bool has_formula = false;
    int in_text = 0;  // depth inside <t> of an inline string
    // Phonetic runs carry <t> elements of their own, whose text must not join the cell's.
    bool in_phonetic = false;
    for (;;) {
      if (!reader_.read()) throw_error(ErrorCode::xlsx_part_ends_inside_cell, reader_.part());
      const int type = reader_.type();
      if (type == XML_READER_TYPE_END_ELEMENT) {
        if (reader_.named(cell_name_)) break;
        if (reader_.named(value_name_)) in_value = false;
        if (reader_.named(text_name_)) in_text = 0;
        if (reader_.named(phonetic_name_)) in_phonetic = false;
        continue;
      }
      if (type == XML_READER_TYPE_ELEMENT) {
        // Noted before the test for empty elements, because a formula may be written as an empty
        // <f/>.
        if (reader_.named(formula_name_)) has_formula = true;
        // An empty element brings no end tag, so a flag set for it would stay on.
        if (reader_.empty_element()) continue;
        if (reader_.named(value_name_)) in_value = true;
        if (reader_.named(text_name_) && !in_phonetic) in_text = 1;
        if (reader_.named(phonetic_name_)) in_phonetic = true;
        continue;
      }
      if (!reader_.is_text()) continue;
      if (in_value) value.append(reader_.value());
      if (in_text != 0 && kind == "inlineStr") cell.append(reader_.value());
      // Tested after each piece, so that a long cell is stopped while it grows. The bound is on
      // the spelled bytes; read_row checks the characters after decoding.
      if (cell.size() > kMaxXlsxCellSpelledBytes || value.size() > kMaxXlsxCellSpelledBytes)
        throw_error(ErrorCode::xlsx_cell_too_long, kMaxXlsxCellChars);
    }
    // An inline string is complete as gathered; a <v> beside it is not used.
    if (kind == "inlineStr") {
      decode_xlsx_escapes(cell);
      return CellValue::read;
    }
    // No value, or an empty one (as openpyxl writes it): the result was never saved.
    if (has_formula && value.empty()) return CellValue::formula_only;
    if (value.empty()) return CellValue::read;
    if (kind == "s") {
      std::size_t index = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
      // The value must be a whole decimal index into the table: "12" with ten strings throws, and
      // so does any index when the workbook has no table.
      if (error != std::errc() || end != value.data() + value.size() || strings_ == nullptr ||
          index >= strings_->size())
        throw_error(ErrorCode::xlsx_shared_string_unresolved, value);
      cell.assign(strings_->at(index));
    } else {
      cell = typed_cell_text(kind, std::move(value), style, styles_.epoch_1904);
    }
    return CellValue::read;
  }

  PartReader reader_;
  // Null when the workbook has no shared strings part.
  const SharedStrings* strings_;
  const NumberStyles& styles_;
  const xmlChar* row_name_;
  const xmlChar* cell_name_;
  const xmlChar* value_name_;
  const xmlChar* text_name_;
  const xmlChar* phonetic_name_;
  const xmlChar* reference_name_;
  const xmlChar* style_name_;
  const xmlChar* formula_name_;
  std::string attribute_;  // reused for every attribute value read
  std::string kind_;       // the current cell's type
  bool finished_ = false;
  std::uint64_t last_number_ = 0;  // the number of the row read last
  UnreadFormulas unread_;
};

// Gives an empty name for an absent part, which callers test with empty().
std::string bounded_part_name(const zip::Archive& archive, const std::string& name) {
  return archive.find(name) ? name : std::string();
}

}  // namespace

// All strings lie end to end in one buffer, with one end offset for each: adding "ab", "" and "c"
// gives the ends 2, 2 and 3.
void SharedStrings::add(std::string_view text) {
  arena_.append(text);
  ends_.push_back(arena_.size());
}

// `index` must be below size(). The view points into the buffer, so a later add() may invalidate
// it.
std::string_view SharedStrings::at(std::size_t index) const {
  const std::uint64_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(arena_).substr(begin, ends_[index] - begin);
}

// The archive is initialised through the preflight, so its checks have passed before any part is
// read. The relationships come before the workbook part, whose sheets refer to them by id.
XlsxWorkbook::XlsxWorkbook(const std::string& path) : archive_(preflight_workbook(path)) {
  // Relationship ids of the workbook part to their targets.
  std::unordered_map<std::string, std::string> targets;
  std::string styles_part;
  const std::string rels = "xl/_rels/workbook.xml.rels";
  if (archive_.find(rels)) {
    PartReader reader(archive_, member_index(archive_, rels), rels);
    while (reader.read()) {
      if (reader.type() != XML_READER_TYPE_ELEMENT || reader.local_name() != "Relationship")
        continue;
      auto id = reader.attribute("Id");
      auto target = reader.attribute("Target");
      const std::string type = reader.attribute("Type").value_or("");
      if (!id || !target) continue;
      const std::string resolved = resolve_target(*target);
      // Only the end of the type is compared, which suits both the transitional and the strict
      // form of its URI.
      if (type.size() >= 14 && type.compare(type.size() - 14, 14, "/sharedStrings") == 0)
        shared_strings_part_ = resolved;
      if (type.size() >= 7 && type.compare(type.size() - 7, 7, "/styles") == 0)
        styles_part = resolved;
      // Of two relationships with one id, the first is kept.
      targets.emplace(*id, resolved);
    }
  }
  if (shared_strings_part_.empty())
    shared_strings_part_ = bounded_part_name(archive_, "xl/sharedStrings.xml");
  const std::string workbook = "xl/workbook.xml";
  PartReader reader(archive_, member_index(archive_, workbook), workbook);
  std::size_t position = 0;
  while (reader.read()) {
    if (reader.type() == XML_READER_TYPE_ELEMENT && reader.local_name() == "workbookPr") {
      const std::string date1904 = reader.attribute("date1904").value_or("");
      number_styles_.epoch_1904 = date1904 == "1" || date1904 == "true";
    }
    if (reader.type() != XML_READER_TYPE_ELEMENT || reader.local_name() != "sheet") continue;
    ++position;
    names_.push_back(reader.attribute("name").value_or(""));
    std::string part;
    // The relationship id is the namespaced "r:id".
    if (auto id = reader.attribute("id", true)) {
      auto found = targets.find(*id);
      if (found != targets.end()) part = found->second;
    }
    // Without a usable relationship the usual part name is taken, numbered by place: the second
    // sheet gives "xl/worksheets/sheet2.xml".
    if (part.empty()) part = "xl/worksheets/sheet" + std::to_string(position) + ".xml";
    // names_ and parts_ grow together, so one index serves both in rows().
    parts_.push_back(std::move(part));
  }
  if (styles_part.empty()) styles_part = bounded_part_name(archive_, "xl/styles.xml");
  if (!styles_part.empty() && archive_.find(styles_part)) read_number_styles(styles_part);
}

void XlsxWorkbook::read_number_styles(const std::string& part) {
  // Custom format codes by id, then the format of each cell style (cellXfs, in order).
  std::unordered_map<long long, NumberStyle> custom;
  std::vector<long long> format_of_style;
  PartReader reader(archive_, member_index(archive_, part), part);
  bool in_cell_styles = false;
  while (reader.read()) {
    const int type = reader.type();
    const std::string_view local = reader.local_name();
    if (type == XML_READER_TYPE_END_ELEMENT && local == "cellXfs") in_cell_styles = false;
    if (type != XML_READER_TYPE_ELEMENT) continue;
    if (local == "cellXfs") {
      // <xf> elements also stand in cellStyleXfs, which cells do not index, so only those inside
      // cellXfs are taken.
      in_cell_styles = !reader.empty_element();
    } else if (local == "numFmt") {
      const auto id = reader.attribute("numFmtId");
      const auto code = reader.attribute("formatCode");
      if (id && code) custom[std::strtoll(id->c_str(), nullptr, 10)] = number_style_of_code(*code);
    } else if (local == "xf" && in_cell_styles) {
      const auto id = reader.attribute("numFmtId");
      // An entry is added even without a format id, since cells refer to styles by position; id 0
      // is plain.
      format_of_style.push_back(id ? std::strtoll(id->c_str(), nullptr, 10) : 0);
    }
  }
  number_styles_.of_style.reserve(format_of_style.size());
  // Resolved after the whole part is read, so the order of its sections does not matter. A custom
  // code wins over a built-in format with the same id.
  for (const long long id : format_of_style) {
    const auto found = custom.find(id);
    number_styles_.of_style.push_back(found != custom.end() ? found->second
                                                            : number_style_of_builtin(id));
  }
}

// Returns a source over the first sheet of that name. Each call opens the worksheet part anew,
// while the shared strings are loaded once and kept.
std::unique_ptr<RowSource> XlsxWorkbook::rows(const std::string& name) {
  std::size_t position = 0;
  while (position < names_.size() && names_[position] != name) ++position;
  if (position == names_.size()) throw_error(ErrorCode::worksheet_not_found, name);
  if (!shared_strings_ && !shared_strings_part_.empty() && archive_.find(shared_strings_part_)) {
    // Filled locally and moved in at the end, so a failed read leaves no half-filled table for the
    // next call.
    SharedStrings strings;
    PartReader reader(archive_, member_index(archive_, shared_strings_part_), shared_strings_part_);
    std::string text;
    bool in_item = false;
    bool in_text = false;
    bool in_phonetic = false;
    while (reader.read()) {
      const int type = reader.type();
      const std::string_view local = reader.local_name();
      if (type == XML_READER_TYPE_ELEMENT) {
        if (local == "si") {
          text.clear();
          in_item = true;
          if (reader.empty_element()) {
            // An empty item still takes a place; without it, the indexes of all later strings
            // would shift.
            strings.add("");
            in_item = false;
          }
        } else if (local == "t" && in_item && !in_phonetic && !reader.empty_element()) {
          in_text = true;
        } else if (local == "rPh" && !reader.empty_element()) {
          in_phonetic = true;
        }
      } else if (type == XML_READER_TYPE_END_ELEMENT) {
        if (local == "si" && in_item) {
          // The runs of a rich text are joined first, as `text` is cleared only where an item
          // starts, and then decoded together.
          decode_xlsx_escapes(text);
          strings.add(text);
          in_item = false;
        } else if (local == "t") {
          in_text = false;
        } else if (local == "rPh") {
          in_phonetic = false;
        }
      } else if (in_text && reader.is_text()) {
        text.append(reader.value());
      }
    }
    shared_strings_ = std::move(strings);
  }
  return std::make_unique<SheetRows>(archive_, parts_[position], name,
                                     shared_strings_ ? &*shared_strings_ : nullptr, number_styles_);
}

NumberStyle cell_number_style(const NumberStyles& styles, std::string_view kind,
                              std::string_view style_attribute) {
  if (kind != "n") return NumberStyle::plain;
  std::size_t index = 0;
  const char* text = style_attribute.data();
  const auto [end, error] = std::from_chars(text, text + style_attribute.size(), index);
  // Style "3" picks the fourth entry; an unreadable or out-of-range index falls back to plain.
  if (error == std::errc() && end == text + style_attribute.size() &&
      index < styles.of_style.size())
    return styles.of_style[index];
  return NumberStyle::plain;
}

std::string typed_cell_text(std::string_view kind, std::string value, NumberStyle style,
                            bool epoch_1904) {
  // An empty value stays empty, even for a boolean, which would otherwise read as "True".
  if (value.empty()) return value;
  if (kind == "b") return value == "0" ? "False" : "True";
  if (kind == "n") {
    // A date cell outside the calendar keeps its number.
    auto date = serial_date_text(value, style, epoch_1904);
    return date ? std::move(*date) : number_text(value);
  }
  if (kind == "str") decode_xlsx_escapes(value);  // a formula's text
  return value;                                   // also "e" (an error) and "d" (a date)
}

// Gives a stored number the text Python's int or float would print: "-007" gives "-7", "1.50"
// gives "1.5" and "1e3" gives "1000.0".
std::string number_text(std::string_view stored) {
  // Integers are handled as text and never pass through a double, so long ones keep every digit.
  if (stored.find_first_of(".eE") == std::string_view::npos) {
    // An integer: its decimal form without sign noise or leading zeros, as int() gives it.
    std::string_view digits = stored;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return std::string(stored);
    const std::size_t first = digits.find_first_not_of('0');
    // Zeros alone give "0", and a minus sign before them is dropped.
    if (first == std::string_view::npos) return "0";
    return (negative ? "-" : "") + std::string(digits.substr(first));
  }
  double value = 0;
  const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
  if (end != stored.data() + stored.size()) return std::string(stored);
  // from_chars leaves `value` unchanged in this case, so it has to be computed again: "1e999" ends
  // as "inf".
  if (error == std::errc::result_out_of_range) {
    // Beyond the doubles: float() gives an infinity or zero, which strtod gives too.
    value = std::strtod(std::string(stored).c_str(), nullptr);
  } else if (error != std::errc()) {
    return std::string(stored);
  }
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (std::isnan(value)) return "nan";
  // The shortest digits that read back as the value, then Python's layout: positional for
  // decimal exponents from -4 to 15, scientific with a signed two-digit exponent otherwise.
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const bool negative = scientific.front() == '-';
  if (negative) scientific.remove_prefix(1);
  const std::size_t e = scientific.find('e');
  std::string digits;
  // Splits the number into bare digits and an exponent: "1.2345e+02" becomes "12345" and 2.
  for (char c : scientific.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  // from_chars takes a minus sign but no plus, so a '+' is stepped over.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'),
                  scientific.data() + scientific.size(), exponent);
  std::string out = negative ? "-" : "";
  if (exponent >= -4 && exponent < 16) {
    if (exponent < 0) {
      // Digits "12" with exponent -4 get three zeros, giving "0.00012".
      out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
      // No digits are left for a fraction: "15" with exponent 3 is filled up to "1500" and ends in
      // ".0", as Python marks a float.
      out +=
          digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0') + ".0";
    } else {
      // The point falls inside the digits: "12345" with exponent 2 gives "123.45".
      out += digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
             digits.substr(static_cast<std::size_t>(exponent) + 1);
    }
    return out;
  }
  // One digit stands before the point, and a single digit gets no point at all: "1e+16", but
  // "1.5e+20".
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char exponent_text[16];  // room for any int the format is given, not only a double's
  std::snprintf(exponent_text, sizeof exponent_text, "e%c%02d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return out + exponent_text;
}

}  // namespace pavix::tabular
