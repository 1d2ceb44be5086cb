// The writing pass of JSON i18n regeneration. A file is multilingual exactly when the JSON
// i18n reader reads it as one (two or more locale roots): each target locale's root member is
// then rewritten with that locale's replacements, and a target locale without an object
// member gets a translated copy of the spooled source locale member, in place of its member
// or appended after the last one. Any other file is one translation tree for the selected
// locale, with paths starting at the root. The output ends with one line feed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "io/json_pull_reader.hpp"
#include "json_i18n/leaf_walk.hpp"
#include "regen/json_regen_writer.hpp"
#include "regen/json_replacement_index.hpp"
#include "regen/json_root_layout.hpp"

namespace pavix::regen::json {

struct DocumentPlan {
  bool multilingual = false;
  std::vector<std::string> locales;  // the target locales, one index slot each
  RootLayout layout;
  std::vector<std::size_t> clones;  // positions in `locales`
};

struct WrittenValues {
  std::size_t applied = 0;  // values replaced
  std::size_t skipped = 0;  // non-string leaves left as they were (ValueWriter::skipped)
};

// Writes the original at `reader` to `output`. The index holds the slots of `plan.locales`
// (multilingual) or the one slot of the selected locale; the source member must have been
// spooled when there are clone locales.
WrittenValues write_document(io::JsonPullReader& reader, ByteSink& output, const DocumentPlan& plan,
                             ReplacementIndex& index, const WriterOptions& options);

}  // namespace pavix::regen::json
