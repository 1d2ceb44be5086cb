// A TMX or XLIFF file converted into a PO catalogue in one streaming pass, without any
// interpreter object: the header rebuilt from the document's PO header properties and any
// gettext domain header unit, every other unit folded into PO entries (plural forms
// included) from the PO properties PO-derived files keep, plain units as msgid and msgstr.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tmx_xliff/record_reader.hpp"

namespace pavix::conversion {

struct XmlToPoRequest {
  std::string source_path;
  std::string target_path;
  tmx_xliff::Format format = tmx_xliff::Format::kTmx;
  std::optional<std::string> source_language;
  std::optional<std::string> target_language;  // selects the msgstr and gives "Language"
  tmx_xliff::Mode mode = tmx_xliff::Mode::kFull;
};

// Returns the number of entries written (the header not counted), or none when the
// conversion is declined: a translated plural message under a header without Plural-Forms in
// a file of a known target locale wants that locale's, which the PO writer adds. The
// catalogue reaches `target_path` only complete: on a decline or any failure the target is
// left as it was and no temporary file stays behind. Throws the record reader's errors, those
// of the header and property reading, those of the entries msgfmt -c refuses (ValueError),
// OSError, and OutputFailure for the output file (also when the final write, sync or close
// fails).
std::optional<std::uint64_t> convert_xml_to_po(const XmlToPoRequest& request);

}  // namespace pavix::conversion
