// The built-in rewrite of a whole DOCX or PPTX package: the selected parts that receive
// translations are re-serialised from their rewritten trees, every other entry is copied
// with its compressed bytes and metadata, and the written package can be checked as the
// reader would check it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/part_rewrite.hpp"

namespace pavix::office {

struct PackageRewriteResult {
  std::vector<RewriteWarning> warnings;
  std::int64_t units_consumed = 0;
};

// Writes the package rewritten from `source_path` into the existing file `output_path`.
// On failure the output may hold a partial archive, which the caller discards.
PackageRewriteResult rewrite_package(const std::string& source_path, const std::string& output_path,
                                     const std::string& file_format, TranslationSpool& translations,
                                     const RewriteOptions& options, const CancellationPoll& poll);

// Runs the reader's package checks and type detection over a written package: a file that is
// no readable ZIP archive or a package of another type fails with the validation error.
void validate_written_package(const std::string& path, const std::string& file_format,
                              const OfficeOptions& options, const CancellationPoll& poll);

}  // namespace pavix::office
