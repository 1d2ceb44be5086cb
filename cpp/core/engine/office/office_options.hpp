// The limits and switches of an office import or export, as the engines read them.
#pragma once

#include <cstdint>

namespace pavix::office {

// The package code takes a negative size or entry limit as letting nothing through, not as
// unlimited.
struct OfficeOptions {
  // Bounds a part as it is read and again as it is serialised after a rewrite.
  std::int64_t max_unit_bytes = 8388608;
  std::int64_t max_zip_entries = 10000;
  std::int64_t max_compressed_bytes = 1073741824;
  // Bounds a single member as well as the sum over the package.
  std::int64_t max_uncompressed_bytes = 4294967296;
  double max_compression_ratio = 100.0;
  std::int64_t max_text_unit_chars = 1000000;
  bool include_headers_footers = true;
  bool include_comments = true;
  bool include_slides = true;
  bool include_speaker_notes = true;
  bool include_notes = true;
  bool include_slide_masters = true;
  bool include_slide_layouts = true;
  bool include_notes_masters = true;
  bool include_handout_masters = true;
  bool include_master_layout_content = true;
  bool include_alt_text = true;
  bool include_charts = true;
  bool include_diagrams = true;
  bool include_document_metadata = true;
  bool include_hidden_slides = true;
};

}  // namespace pavix::office
