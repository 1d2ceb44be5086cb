// A PO catalogue converted into TMX 1.4 or XLIFF 1.2 that keeps everything the catalogue
// carries (the PO-derived form of po_output/interchange_writer.hpp), entry by entry as it is
// read, so memory does not grow with the catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "po/mode.hpp"
#include "po_output/po_export.hpp"

namespace pavix::conversion {

struct PoToXmlRequest {
  std::string source_path;
  std::string target_path;
  po_output::PoInterchangeFormat format = po_output::PoInterchangeFormat::xliff;
  std::optional<std::string> source_language;
  std::optional<std::string> target_language;
  po::PoMode mode = po::PoMode::gettext;  // auto is resolved from the file name
};

// Returns the number of tu or trans-unit elements written. Obsolete entries are skipped; an
// entry after the header with an empty msgid is a unit like any other. Every text goes through the
// XML 1.0 check first: the header's before the output exists, each entry's before it is written.
// The file reaches its target only complete. Throws the PO reader's errors, ValueError for a
// refused character, OutputFailure for the output file.
std::uint64_t convert_po_to_xml(const PoToXmlRequest& request);

}  // namespace pavix::conversion
