/*
 * Appends checked and escaped XML pieces to a string the caller owns, and finds pairs and codes by
 * linear scan. The lookups return pointers into the container passed in, so they hold only while
 * it lives unchanged. The part test builds on both lookups, and tmx_segment relies on it to choose
 * between inline elements and plain text.
 */
#include "xml_output/inline_parts.hpp"

#include "pavix/text/quoted_form.hpp"
#include "unit/tag_kind.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::xml_output {
namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::string Label::text() const {
  std::string shown(what);
  if (unit_id) shown.append(" unit ").append(text::quoted_form(*unit_id));
  return shown;
}

void append_indent(std::string& out, int level) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

void append_checked_text(std::string& out, std::string_view text, const Label& label) {
  // Testing first keeps label.text() from building its string for valid text.
  if (!is_xml10_text(text)) check_xml10_chars(text, label.text());
  append_escaped_text(out, text);
}

void append_checked_attribute(std::string& out, std::string_view name, std::string_view value,
                              const Label& label) {
  if (!is_xml10_text(value)) check_xml10_chars(value, label.text());
  out.push_back(' ');
  // The name goes out neither checked nor escaped, so callers must pass a valid one.
  out.append(name).append("=\"");
  append_escaped_attribute(out, value);
  out.push_back('"');
}

const std::string* find_pair(const unit::StringPairs& pairs, std::string_view key) {
  for (const auto& [name, value] : pairs) {
    if (name == key) return &value;
  }
  return nullptr;
}

const unit::TagMapEntry* find_code(const unit::TagMap& tag_map, std::string_view key) {
  for (const auto& [name, entry] : tag_map) {
    if (name == key) return &entry;
  }
  return nullptr;
}

bool is_open_code(const unit::TagMapEntry& code) {
  return ends_with(unit::tag_kind_name(code.kind), ".open");
}

bool is_close_code(const unit::TagMapEntry& code) {
  return ends_with(unit::tag_kind_name(code.kind), ".close");
}

bool parts_reproduce_text(std::string_view text, const unit::SegmentParts& parts,
                          const unit::TagMap& tag_map) {
  // With token "{1}", the parts "a", code, "b" join to "a{1}b". A code without a token adds
  // nothing, just like an unknown one.
  std::string joined;
  for (const auto& part : parts) {
    if (!part.code) {
      joined.append(part.value);
    } else if (const unit::TagMapEntry* code = find_code(tag_map, part.value)) {
      if (const std::string* token = find_pair(code->attributes, "pavix.placeholder.token")) {
        joined.append(*token);
      }
    }
  }
  return joined == text;
}

}  // namespace pavix::xml_output
