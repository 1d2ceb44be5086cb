// The engines' view of an OfficeImportOptions or OfficeExportOptions: its limits and area
// switches, read once per call.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>

#include "office/office_options.hpp"
#include "pavix/py/error_translation.hpp"

namespace pavix::office::binding {

namespace nb = nanobind;

// Copies the settings of a Python options object into a plain OfficeOptions, so that code running
// without the interpreter lock needs no Python attribute. Whole numbers go through integer_field,
// switches through flag and the ratio through a direct cast to double. A missing attribute or a
// number that does not convert throws, so options_of returns either a full copy or nothing.
inline std::int64_t integer_field(nb::handle options, const char* name) {
  return nb::cast<std::int64_t>(options.attr(name));
}

// Takes the attribute's Python truth value, so 1 or a non-empty string counts as true.
// PyObject_IsTrue gives -1 when the truth test itself raises, which has to be thrown before the
// result is read as a bool.
inline bool flag(nb::handle options, const char* name) {
  const int truth = PyObject_IsTrue(options.attr(name).ptr());
  if (truth < 0) pavix::py::throw_pending();
  return truth != 0;
}

inline OfficeOptions options_of(nb::handle options) {
  OfficeOptions out;
  out.max_unit_bytes = integer_field(options, "max_unit_bytes");
  out.max_zip_entries = integer_field(options, "max_zip_entries");
  out.max_compressed_bytes = integer_field(options, "max_compressed_bytes");
  out.max_uncompressed_bytes = integer_field(options, "max_uncompressed_bytes");
  // The one limit that may have a fraction, hence a double.
  out.max_compression_ratio = nb::cast<double>(options.attr("max_compression_ratio"));
  out.max_text_unit_chars = integer_field(options, "max_text_unit_chars");
  out.include_headers_footers = flag(options, "include_headers_footers");
  out.include_comments = flag(options, "include_comments");
  out.include_slides = flag(options, "include_slides");
  out.include_speaker_notes = flag(options, "include_speaker_notes");
  out.include_notes = flag(options, "include_notes");
  out.include_slide_masters = flag(options, "include_slide_masters");
  out.include_slide_layouts = flag(options, "include_slide_layouts");
  out.include_notes_masters = flag(options, "include_notes_masters");
  out.include_handout_masters = flag(options, "include_handout_masters");
  out.include_master_layout_content = flag(options, "include_master_layout_content");
  out.include_alt_text = flag(options, "include_alt_text");
  out.include_charts = flag(options, "include_charts");
  out.include_diagrams = flag(options, "include_diagrams");
  out.include_document_metadata = flag(options, "include_document_metadata");
  out.include_hidden_slides = flag(options, "include_hidden_slides");
  return out;
}

}  // namespace pavix::office::binding
