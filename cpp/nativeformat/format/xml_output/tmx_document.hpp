// The TMX 1.4 document writer of the package's TMX export: the header with its settings and
// properties, one `tu` per unit with its properties, notes and one `tuv` per language, and
// segments whose inline codes become TMX elements. Layout white space is a line feed and two
// spaces per level; a `seg` holds no layout white space. Text is escaped by xml_text.hpp.
//
// Every text and attribute value of a unit is checked for XML 1.0 before any byte of the
// unit is written; the check throws pavix::ValueError naming the unit. Malformed inline
// pairs throw pavix::ValueError too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "file_output/buffered_file.hpp"
#include "unit/unit_record.hpp"
#include "xml_output/inline_parts.hpp"

namespace pavix::xml_output {

// What the TMX header and the `tuv` languages take from a document.
struct TmxHead {
  std::string source_locale;
  std::optional<std::string> target_locale;
  std::string export_timestamp;
  unit::StringPairs extensions;  // in the document's order
};

class TmxDocumentWriter {
 public:
  // Writes the declaration, the `tmx` start tag, the header and the `body` start tag.
  TmxDocumentWriter(file_output::BufferedFile& file, TmxHead head);

  // One `tu`, beginning on a new line indented by four spaces.
  void write_unit(std::string_view unit_id, const unit::UnitRecord& unit);

  // The `body` and `tmx` end tags and the final line feed; the caller commits the file.
  void finish();

 private:
  file_output::BufferedFile& file_;
  TmxHead head_;
};

// The `seg` element of one text: its inline codes when the parts reproduce the text, else
// the plain text. `label` names the unit in errors.
std::string tmx_segment(std::string_view text, const unit::SegmentParts& parts,
                        const unit::TagMap& tag_map, const Label& label);

}  // namespace pavix::xml_output
