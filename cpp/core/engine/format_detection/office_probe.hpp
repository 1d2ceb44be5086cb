// Looking into ZIP packages for format detection: refusing macro-enabled office files and
// telling DOCX, PPTX and XLSX apart. Only the central directory and at most
// kZipProbeMaxContentTypesBytes + 1 bytes of "[Content_Types].xml" are read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "format_detection/input_format.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/zip/archive.hpp"

namespace pavix::format_detection {

// For a path whose suffix already chose `expected` (XLSX, DOCX or PPTX): returns `expected`,
// or throws ValueError for a package that exceeds the member limit, carries a macro project
// or a macro-enabled content type (the message names `path`), lists "[Content_Types].xml"
// twice in any letter case, or holds an oversized one. A file that is missing, unreadable,
// not a ZIP archive or fails its checksum also gives `expected`: its reader reports that. An
// encrypted content-types member, an unknown compression method or damaged compressed data
// throw their zip::ZipError.
InputFormat office_path_format(const std::string& path, InputFormat expected);

// Thrown by office_format_of_archive for a macro-enabled package in memory.
struct MacroEnabledOffice : ValueError {
  MacroEnabledOffice()
      : ValueError(ErrorCode::office_bytes_macro_enabled,
                   error_message(ErrorCode::office_bytes_macro_enabled, {})) {}
};

// The office format of an archive held in memory: main-part member names decide first, then
// the declared content types; none for any other archive, and none when the content-types
// member is oversized or cannot be read. Throws MacroEnabledOffice.
std::optional<InputFormat> office_format_of_archive(const zip::Archive& archive);

}  // namespace pavix::format_detection
