// What the TMX and XLIFF record reader hands out: one NativeXmlRecord per translation unit,
// and the ReaderHeader with the document's languages and metadata.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "unit/document_header.hpp"

namespace pavix::tmx_xliff {

using StringMap = std::unordered_map<std::string, std::string>;
using StringPairs = std::vector<std::pair<std::string, std::string>>;

// One translation unit as read.
struct NativeXmlRecord {
  std::string unit_id;  // unique within the file
  std::string source;   // character data of the source; empty when there is none
  StringPairs targets;  // (locale, text) in document order
  std::string status;   // "new", "draft", "translated", "reviewed", "approved",
                        // "rejected" or "unknown"
  // A target not placed in `targets`; for a TMX unit read with no target language asked
  // for, its only target while the file has shown one language beside the source (of a
  // complex unit, a mark that it is so).
  std::optional<std::string> target;
  std::optional<std::string> fragment;  // the wrapped XML (UTF-8) of a complex unit
  StringMap extensions;
  bool is_complex = false;  // exactly then `fragment` is present
  // An XLIFF 1.x unit directly inside a group of restype "x-gettext-plurals": one form of a
  // gettext plural message, also when no PO property says so.
  bool in_plural_group = false;
  // The restype of an XLIFF 1.x unit read in full mode, present exactly when it is the only
  // thing that made the unit complex: a consumer of simple units may take the unit as one,
  // with this restype (extension "xliff_restype" when not empty).
  std::optional<std::string> restype;
};

// The document header of a reader (shared with the other readers).
using ReaderHeader = unit::ReaderHeader;

}  // namespace pavix::tmx_xliff
