// An interchange file read unit by unit: `open` checks the magic line "@pavix 1" and decodes
// the `document` block; `next_unit` hands out one (unit id, record) at a time and refuses a
// unit id seen before. Only the current line and unit are held in memory; the ids seen are
// kept in a unit-id registry, which moves to a temporary file when it grows. After a
// diagnostic the reader is not used further. Plain C++: runs without the interpreter lock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "failure/io_error.hpp"
#include "interchange/diagnostic.hpp"
#include "interchange/file_line_source.hpp"
#include "unit/document_header.hpp"
#include "unit/unit_record.hpp"
#include "unit_ids/registry.hpp"

namespace pavix::interchange {

// The file could not be opened.
struct OpenFailure {
  failure::IoError error;
  std::string path;
};

using ReaderError = std::variant<SyntaxDiagnostic, OpenFailure>;

struct EndOfUnits {};
using IdentifiedUnit = std::pair<std::string, unit::UnitRecord>;
using UnitRead = std::variant<IdentifiedUnit, EndOfUnits, SyntaxDiagnostic>;

class InterchangeFileReader;
using ReaderOpenResult = std::variant<std::unique_ptr<InterchangeFileReader>, ReaderError>;

class InterchangeFileReader {
 public:
  // Opens `path` read-only and reads up to the end of the `document` block: PVX005 "missing
  // Pavix magic line" / "expected magic line @pavix 1", PVX006 "unsupported Pavix schema
  // version <rest>", PVX007 "missing document block" / "expected `document {` after the
  // magic line", and the diagnostics of the line rules and the document decoding.
  static ReaderOpenResult open(const std::string& path);
  // The same over an open descriptor, which the reader then owns (test seam).
  static ReaderOpenResult open_descriptor(int descriptor);

  ~InterchangeFileReader();
  InterchangeFileReader(const InterchangeFileReader&) = delete;
  InterchangeFileReader& operator=(const InterchangeFileReader&) = delete;

  const unit::DocumentHeader& header() const { return header_; }

  // The next unit, end of units, or PVX014 "expected a top-level `unit "id" {`
  // block" / "unit must be a named block", PVX009 "duplicate unit id <id>", PVX001 for a
  // registry failure, and the unit decoding's diagnostics. After the end or a diagnostic
  // every call answers end of units without reading.
  UnitRead next_unit();

  std::uint64_t units_read() const { return units_read_; }

 private:
  explicit InterchangeFileReader(int descriptor);
  std::optional<SyntaxDiagnostic> read_preamble();
  UnitRead read_unit();

  int descriptor_;
  FileLineSource lines_;
  unit::DocumentHeader header_;
  unit_ids::UnitIdRegistry unit_ids_;
  std::uint64_t units_read_ = 0;
  bool finished_ = false;
};

// The text of a diagnostic's exception: "<code> at line <l>, column <c>: <message>".
inline std::string reader_error_text(const SyntaxDiagnostic& diagnostic) {
  return diagnostic_text(diagnostic);
}

}  // namespace pavix::interchange
