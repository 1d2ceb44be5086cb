// A TMX or XLIFF file converted into TMX or XLIFF through the record reader and the generic
// XML writer, unit by unit; or, when nothing would change, copied byte for byte. Inputs the
// records cannot carry whole (complex units, several target locales, no source locale, no
// target locale for a change of format) are declined, so the caller can use a reader that
// keeps everything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tmx_xliff/record_reader.hpp"

namespace pavix::conversion {

struct XmlToXmlRequest {
  std::string source_path;
  std::string target_path;
  tmx_xliff::Format input = tmx_xliff::Format::kTmx;
  tmx_xliff::Format output = tmx_xliff::Format::kTmx;
  std::optional<std::string> source_language;
  std::optional<std::string> target_language;
  tmx_xliff::Mode mode = tmx_xliff::Mode::kFull;
  bool copy_if_same = false;
};

// The number of units written (or, for a copy, read), or none when declined; a declined
// conversion leaves the target as it was. The output reaches the target only complete.
// Throws the record reader's errors, the writer's ValueError, OSError for a failed copy and
// OutputFailure for the output file.
std::optional<std::uint64_t> convert_xml_to_xml(const XmlToXmlRequest& request);

}  // namespace pavix::conversion
