// The header a TMX or XLIFF reader learnt, as the header of a document built from the file.
#pragma once

#include "unit/document_header.hpp"

namespace pavix::conversion {

// Field by field: an absent source locale becomes ""; format_version is always "0.1" (the
// file's own TMX or XLIFF version is dropped); the extensions in the map's order.
inline unit::DocumentHeader document_header_of(const unit::ReaderHeader& reader) {
  unit::DocumentHeader header;
  header.source_locale = reader.source_locale.value_or("");
  header.target_locale = reader.target_locale;
  header.target_locales = reader.target_locales;
  header.export_origin = reader.export_origin;
  header.export_timestamp = reader.export_timestamp;
  header.source_language = reader.source_language;
  header.target_language = reader.target_language;
  header.target_languages = reader.target_languages;
  header.extensions.assign(reader.extensions.begin(), reader.extensions.end());
  return header;
}

}  // namespace pavix::conversion
