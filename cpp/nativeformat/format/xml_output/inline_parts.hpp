// What the TMX and XLIFF document writers share: layout indentation, text and attribute
// values checked for XML 1.0 on behalf of a named unit, lookups in string pairs and tag maps,
// the kind tests of inline codes, and the test whether a part list still reproduces its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "unit/unit_record.hpp"

namespace pavix::xml_output {

// Whom an XML 1.0 failure names: "TMX header", or "XLIFF unit 'id'". Made into text only when
// a check fails.
struct Label {
  std::string_view what;
  std::optional<std::string_view> unit_id;

  std::string text() const;
};

// A line feed and two spaces per level.
void append_indent(std::string& out, int level);

// `text` escaped for element content; throws pavix::ValueError "<label> contains U+XXXX, ..."
// at the first character XML 1.0 does not allow.
void append_checked_text(std::string& out, std::string_view text, const Label& label);

// ` name="value"` with the value escaped and checked like a text.
void append_checked_attribute(std::string& out, std::string_view name, std::string_view value,
                              const Label& label);

// The value under `key`, the first one when the key repeats, or null.
const std::string* find_pair(const unit::StringPairs& pairs, std::string_view key);

// The code under `key`, or null.
const unit::TagMapEntry* find_code(const unit::TagMap& tag_map, std::string_view key);

// The code's kind ends in ".open" / ".close".
bool is_open_code(const unit::TagMapEntry& code);
bool is_close_code(const unit::TagMapEntry& code);

// The text runs joined with the placeholder token ("pavix.placeholder.token") of each code
// in its place equal `text`; codes missing from the map add nothing.
bool parts_reproduce_text(std::string_view text, const unit::SegmentParts& parts,
                          const unit::TagMap& tag_map);

}  // namespace pavix::xml_output
