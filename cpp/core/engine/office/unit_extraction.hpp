// Office units of DOCX and PPTX packages: the per-part extractors and the driver that walks
// the selected parts of a package one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "inline_codes/segment_codes.hpp"
#include "office/office_options.hpp"
#include "office/office_package.hpp"
#include "office/unit_walks.hpp"

namespace pavix::office {

// One unit before it becomes a Data: its id, untrimmed text, its inline codes (a paragraph's
// fields; structured only when it has any), part and container, paragraph index (or node
// position, or -1), and the extension keys that follow the five every unit carries, in order.
struct OfficeUnitRecord {
  std::string unit_id;
  std::string text;
  inline_codes::SegmentContent content;
  std::string part;
  std::string container;
  std::int64_t paragraph_index = 0;
  std::vector<std::pair<std::string, std::string>> extensions;
};

using UnitList = std::vector<OfficeUnitRecord>;

UnitList extract_docx_part(xmlNode* root, const std::string& part, const OfficeOptions& options);
UnitList extract_pptx_part(xmlNode* root, const std::string& part, const OfficeOptions& options);

// The units of one package, part by part. Nothing is opened before the first call.
class OfficeUnitReader {
 public:
  OfficeUnitReader(std::string path, std::string file_format, OfficeOptions options)
      : path_(std::move(path)), format_(std::move(file_format)), options_(options) {}

  // The next part's complete unit list (possibly empty) into `units`; false at the end.
  // A unit id seen before in the package fails.
  bool next_part(UnitList& units);
  void close();

 private:
  void open();

  std::string path_;
  std::string format_;
  OfficeOptions options_;
  std::optional<OfficePackage> package_;
  std::vector<std::string> parts_;
  std::size_t next_ = 0;
  bool opened_ = false;
  bool closed_ = false;
  std::unordered_set<std::string> seen_ids_;
};

}  // namespace pavix::office
