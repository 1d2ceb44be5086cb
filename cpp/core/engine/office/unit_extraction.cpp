/*
 * Turns parsed DOCX and PPTX parts into lists of text units whose ids are built from the
 * container, the kind of text and a position. OfficeUnitReader opens the package on the first
 * next_part call, selects the parts and then hands out one part's units per call. Each part goes
 * to the DOCX or PPTX extractor, which runs the matching walk, drops blank text in most cases and
 * enforces the length limit. Positions come from shared walks, so the ids hold only as long as
 * reading and rewriting walk a part alike.
 */
#include "office/unit_extraction.hpp"

#include <array>

#include "office/office_errors.hpp"
#include "office/paragraph_content.hpp"
#include "office/part_selection.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/unicode_white_space.hpp"

namespace pavix::office {
namespace {

// The core properties that count as translatable text; other elements of the core part are passed
// over by metadata_property.
constexpr std::array<std::string_view, 15> kMetadataProperties = {
    "category",   "contentStatus", "coverage", "creator",   "description",
    "identifier", "keywords",      "language", "publisher", "relation",
    "rights",     "source",        "subject",  "title",     "type"};

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" with its two bytes
// counts as one.
std::int64_t code_points(std::string_view text) {
  std::int64_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

void validate_pptx_text(std::string_view text, const OfficeOptions& options) {
  if (code_points(text) > options.max_text_unit_chars)
    throw_error(ErrorCode::office_text_unit_too_long, "PPTX");
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

OfficeUnitRecord make_unit(std::string unit_id, std::string text, const std::string& part,
                           const std::string& container, std::int64_t index) {
  OfficeUnitRecord unit;
  unit.unit_id = std::move(unit_id);
  unit.text = std::move(text);
  unit.part = part;
  unit.container = container;
  unit.paragraph_index = index;
  return unit;
}

// Alt text numbers continue after the paragraph units: with three units kept, position 1 gets the
// id ending in alt/4. The offset is passed by value and stays fixed while the list grows.
// Paragraph index -1 marks a unit that belongs to no paragraph.
void docx_alt_text(xmlNode* root, const std::string& part, const std::string& container,
                   std::int64_t offset, UnitList& out) {
  walk_docx_alt_text(root, [&](xmlNode*, std::int64_t position, const char*, std::string text) {
    OfficeUnitRecord unit =
        make_unit("docx:" + container + ":alt/" + std::to_string(offset + position),
                  std::move(text), part, container, -1);
    unit.extensions.emplace_back("office.alt_text", "true");
    out.push_back(std::move(unit));
  });
}

void pptx_alt_text(xmlNode* root, const std::string& part, const std::string& container,
                   const OfficeOptions& options, UnitList& out) {
  walk_pptx_alt_text(
      root, [&](xmlNode*, std::int64_t position, const char* name, std::string value) {
        validate_pptx_text(value, options);
        // The attribute name is part of the id.
        OfficeUnitRecord unit =
            make_unit("pptx:" + container + ":alt/" + std::to_string(position) + "/" + name,
                      std::move(value), part, container, position);
        unit.extensions.emplace_back("office.area", "alt_text");
        unit.extensions.emplace_back("office.alt_text", "true");
        unit.extensions.emplace_back("office.attribute", name);
        out.push_back(std::move(unit));
      });
}

void pptx_paragraphs(xmlNode* root, const std::string& part, const std::string& container,
                     const OfficeOptions& options, UnitList& out) {
  const std::string area(pptx_area(part));
  const std::string number = slide_number(part);
  const bool numbered = !number.empty() && (starts_with(part, "ppt/slides/slide") ||
                                            starts_with(part, "ppt/notesSlides/notesSlide"));
  walk_paragraphs(root, kDrawingNs, [&](xmlNode* paragraph, std::int64_t index) {
    inline_codes::SegmentContent content = pptx_paragraph_content(paragraph);
    if (content.text.empty()) return;
    // Diagram paragraphs of white space alone are kept, unlike those of other areas; only truly
    // empty text is dropped there.
    if (area != "diagrams" && is_blank(content.text)) return;
    validate_pptx_text(content.text, options);
    // The text is copied here because the content it belongs to is moved into the unit just below.
    OfficeUnitRecord unit = make_unit("pptx:" + container + ":p/" + std::to_string(index),
                                      content.text, part, container, index);
    unit.content = std::move(content);
    unit.extensions.emplace_back("office.area", area);
    if (numbered) unit.extensions.emplace_back("office.slide_number", number);
    out.push_back(std::move(unit));
  });
}

void pptx_comments(xmlNode* root, const std::string& part, const std::string& container,
                   const OfficeOptions& options, UnitList& out) {
  walk_pptx_comment_texts(root, [&](xmlNode* node, std::int64_t position) {
    std::string text = own_text(node);
    if (is_blank(text)) return;
    validate_pptx_text(text, options);
    OfficeUnitRecord unit = make_unit("pptx:" + container + ":comment/" + std::to_string(position),
                                      std::move(text), part, container, position);
    unit.extensions.emplace_back("office.area", "comments");
    unit.extensions.emplace_back("office.node_kind", "comment");
    out.push_back(std::move(unit));
  });
}

void pptx_metadata(xmlNode* root, const std::string& part, const std::string& container,
                   const OfficeOptions& options, UnitList& out) {
  walk_pptx_properties(
      root, part, [&](xmlNode* node, std::int64_t position, const std::string& property) {
        std::string text = own_text(node);
        if (is_blank(text)) return;
        validate_pptx_text(text, options);
        OfficeUnitRecord unit = make_unit(
            "pptx:" + container + ":property/" + property + "/" + std::to_string(position),
            std::move(text), part, container, position);
        unit.extensions.emplace_back("office.area", "document_metadata");
        unit.extensions.emplace_back("office.node_kind", "metadata");
        unit.extensions.emplace_back("office.property", property);
        out.push_back(std::move(unit));
      });
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

bool is_blank(std::string_view text) {
  return text::trim_unicode_white_space(text).empty();
}

// In the core part, the element's own name must be in the list. In other metadata parts, the
// element must be a direct child of a property element and have no child that takes a position. It
// is then named by the parent's name attribute, or by its own element name when that is missing or
// empty.
std::optional<std::string> metadata_property(const xmlNode* node, std::string_view part) {
  const std::string_view name = local_name(node);
  if (starts_with(part, "docProps/core")) {
    for (const std::string_view known : kMetadataProperties)
      if (known == name) return std::string(name);
    return std::nullopt;
  }
  const xmlNode* parent = node->parent;
  if (parent == nullptr || local_name(parent) != "property") return std::nullopt;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (takes_position(child)) return std::nullopt;
  auto property = attribute(parent, "name");
  if (property && !property->empty()) return property;
  return std::string(name);
}

UnitList extract_docx_part(xmlNode* root, const std::string& part, const OfficeOptions& options) {
  const std::string container = docx_container(part);
  UnitList out;
  walk_paragraphs(root, kWordNs, [&](xmlNode* paragraph, std::int64_t index) {
    inline_codes::SegmentContent content = docx_paragraph_content(paragraph);
    if (is_blank(content.text)) return;
    // The limit is tested after the blank check, so a long run of white space is skipped and not
    // refused.
    if (code_points(content.text) > options.max_text_unit_chars)
      throw_error(ErrorCode::office_text_unit_too_long, "DOCX");
    OfficeUnitRecord unit = make_unit("docx:" + container + ":p/" + std::to_string(index),
                                      content.text, part, container, index);
    unit.content = std::move(content);
    out.push_back(std::move(unit));
  });
  if (options.include_alt_text)
    docx_alt_text(root, part, container, static_cast<std::int64_t>(out.size()), out);
  return out;
}

UnitList extract_pptx_part(xmlNode* root, const std::string& part, const OfficeOptions& options) {
  UnitList out;
  // Repeats the test made in pptx_parts, so a hidden slide gives no units, not even alt text, when
  // a caller passes the part directly.
  if (!options.include_hidden_slides && is_hidden_slide(root, part)) return out;
  const std::string container = pptx_container(part);
  if (pptx_area_enabled(part, options)) {
    if (is_pptx_metadata_part(part)) {
      pptx_metadata(root, part, container, options, out);
    } else if (is_pptx_comment_part(part)) {
      pptx_comments(root, part, container, options, out);
    } else {
      pptx_paragraphs(root, part, container, options, out);
    }
  }
  if (options.include_alt_text) pptx_alt_text(root, part, container, options, out);
  return out;
}

void OfficeUnitReader::open() {
  // Set before the work starts, so a failed open is not tried again; next_part also closes the
  // reader in that case.
  opened_ = true;
  package_.emplace(OfficePackage::open(path_, options_));
  const std::string detected = package_->detect_format(options_);
  if (detected != format_)
    throw_error(ErrorCode::office_package_kind_unexpected, upper(format_), upper(detected));
  parts_ = format_ == "docx" ? docx_parts(*package_, options_) : pptx_parts(*package_, options_);
}

// Returns true for each part read, even when it gave no units, so callers must loop on the result
// and not on an empty list. False means the end, and every later call returns false as well.
bool OfficeUnitReader::next_part(UnitList& units) {
  units.clear();
  if (closed_) return false;
  try {
    if (!opened_) open();
    while (next_ < parts_.size()) {
      const std::string& part = parts_[next_++];
      if (!package_->has(part)) continue;
      const XmlTree tree = package_->read_xml(part, options_);
      units = format_ == "docx" ? extract_docx_part(tree.root(), part, options_)
                                : extract_pptx_part(tree.root(), part, options_);
      for (const OfficeUnitRecord& unit : units)
        if (!seen_ids_.insert(unit.unit_id).second)
          throw_error(ErrorCode::office_unit_id_duplicate, unit.unit_id);
      return true;
    }
  } catch (...) {
    // Any failure ends the reader for good: the package is released, the error passes on, and a
    // later call returns false.
    close();
    throw;
  }
  close();
  return false;
}

void OfficeUnitReader::close() {
  // This flag is never cleared, so a closed reader cannot be reopened. Calling close again is
  // harmless.
  closed_ = true;
  package_.reset();
  parts_.clear();
  seen_ids_.clear();
}

}  // namespace pavix::office
