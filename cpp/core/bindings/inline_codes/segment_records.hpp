// The records of the shared inline-code triple (inline_codes/segment_codes.hpp): a tag map
// from code id to TieData, and the part list of TextPart and CodePart. Classes and TieType
// members are looked up when the builder is made, so one builder serves one call or one
// batch. Code ids, pair ids and attribute names repeat from segment to segment and are made
// as shared small strs.
#pragma once

#include <nanobind/nanobind.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inline_codes/segment_codes.hpp"

namespace pavix::inline_codes::binding {

class SegmentRecords {
 public:
  SegmentRecords();

  nanobind::dict tag_map(const SegmentContent& content);
  nanobind::list parts(const SegmentContent& content);
  // (text, tag map, parts).
  nanobind::tuple triple(const SegmentContent& content);

 private:
  nanobind::object tie_data(const InlineCode& code);
  // The TieType member of a value, made by the class once per builder.
  nanobind::object tie_type(std::string_view value);

  nanobind::object tie_data_class_, tie_type_class_, text_part_class_, code_part_class_;
  std::vector<std::pair<std::string, nanobind::object>> tie_types_;
};

}  // namespace pavix::inline_codes::binding
