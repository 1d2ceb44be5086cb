// Opening a catalogue named by a path object, for the PO tokenizer and the PO extractor: the
// file is opened by its file-system bytes, and messages name it by its text.
#pragma once

#include <nanobind/nanobind.h>

#include <memory>
#include <string>

#include "pavix/io/byte_source.hpp"

namespace pavix::po_extraction::binding {

struct OpenedCatalogue {
  std::unique_ptr<io::ByteSource> source;
  std::string display_path;  // the path as text, for messages
  std::string file_name;     // the path in the file system's encoding
};

// Opens `path` (a str or path-like object; converted as pathlib.Path converts it). An
// unopenable file raises the interpreter's OSError of that errno, with the file name.
OpenedCatalogue open_catalogue(nanobind::handle path);

}  // namespace pavix::po_extraction::binding
