// The XLIFF 1.2 document writer of the package's XLIFF export: the root element, `file`
// elements with an empty header and a body, one `trans-unit` per unit with its source, at
// most one target (its status as `state`) and its notes, and segments whose inline codes
// become `bx`, `ex` and `x`. Layout white space is a line feed and two spaces per level.
//
// Every text and attribute value of a unit is checked for XML 1.0 before any byte of the
// unit is written; the check throws pavix::ValueError naming the unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "file_output/buffered_file.hpp"
#include "unit/unit_record.hpp"

namespace pavix::xml_output {

class XliffDocumentWriter {
 public:
  // Writes the declaration and the root start tag.
  explicit XliffDocumentWriter(file_output::BufferedFile& file);

  // A `file` start tag, its empty header and the body start tag. An empty `original`
  // is written as "pavix".
  void start_file(std::string_view original, std::string_view data_type,
                  std::string_view source_locale, const std::optional<std::string>& target_locale);
  // One trans-unit; the target is the entry of `target_locale`, else the legacy target, else,
  // only when there is no target locale, the unit's one entry.
  void write_unit(std::string_view unit_id, const unit::UnitRecord& unit,
                  const std::optional<std::string>& target_locale);
  void end_file();

  // The root end tag on its own line and the final line feed; the caller commits the file.
  void finish();

 private:
  file_output::BufferedFile& file_;
};

}  // namespace pavix::xml_output
