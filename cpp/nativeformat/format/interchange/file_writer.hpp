// An interchange file written unit by unit. The header is validated and rendered before any
// file exists, so a bad header never touches the file system; the output then goes to a
// file staged beside the target, which `close` moves onto the target (a pipe or device at
// the target is written into directly). Until then the target keeps whatever it held, and a
// writer that fails or is aborted drops its staged file: no partial file is ever left at the
// target.
//
// States: open after `open` (finished after a successful `finish`: the output is whole but
// not yet published); closed after a successful `close`; aborted after `abort` or any
// failure of `write`, `finish` or `close` (the staged file is then gone). A call on a writer that
// is not open fails with InvalidState. Plain C++: runs without the interpreter lock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "failure/writer_error.hpp"
#include "interchange/output_buffer.hpp"
#include "pavix/io/atomic_output_file.hpp"
#include "unit/document_header.hpp"
#include "unit/unit_record.hpp"
#include "unit_ids/registry.hpp"

namespace pavix::interchange {

class InterchangeFileWriter;

using WriterOpenResult = std::variant<std::unique_ptr<InterchangeFileWriter>, failure::WriterError>;

class InterchangeFileWriter {
 public:
  // Checks the header (a repeated extension key: DuplicateKey in "document.extensions"; a
  // line over the limit: LineTooLong), then prepares the output (a path holding NUL, a
  // directory at the path or an unusable directory: the I/O error) and writes the header.
  static WriterOpenResult open(const std::string& path, const unit::DocumentHeader& header);
  // The same into a file the caller opened and keeps (an unnamed scratch file): the units go
  // to a duplicate of `descriptor` from its offset, and nothing is staged or published.
  static WriterOpenResult open_descriptor(int descriptor, const unit::DocumentHeader& header);

  ~InterchangeFileWriter();  // an open writer is aborted
  InterchangeFileWriter(const InterchangeFileWriter&) = delete;
  InterchangeFileWriter& operator=(const InterchangeFileWriter&) = delete;

  // Appends one unit. Fails with DuplicateKey for an id written before ("document.units") or
  // a repeated key inside the unit (the path starts with "unit " and the quoted id), with
  // LineTooLong or the I/O error; any failure aborts the writer.
  std::optional<failure::WriterError> write(std::string_view unit_id, const unit::UnitRecord& unit);

  // Writes out the buffer and syncs the staged file, without publishing it: the target still
  // holds what it held, and a caller may yet abort (a cancellation that comes now). Only
  // `close` and `abort` may follow; `write` fails with InvalidState and aborts. A failure
  // aborts.
  std::optional<failure::WriterError> finish();

  // Writes out the buffer, syncs and moves the file onto the target. A failure aborts.
  std::optional<failure::WriterError> close();

  // Drops the output; nothing on a writer that is not open. A removal that fails for a reason
  // other than a missing file is returned.
  std::optional<failure::IoError> abort();

  bool is_open() const { return output_ != nullptr; }
  bool is_finished() const { return finished_; }
  bool is_closed() const { return closed_; }
  bool is_aborted() const { return aborted_; }

 private:
  InterchangeFileWriter() = default;
  // The header's refusals (see `open`), or none with the header rendered into `rendered`.
  static std::optional<failure::WriterError> render_header(const unit::DocumentHeader& header,
                                                           OutputBuffer& rendered);
  static WriterOpenResult start(std::unique_ptr<io::AtomicOutputFile> output,
                                const OutputBuffer& rendered);
  std::optional<failure::WriterError> fail(failure::WriterError error);

  std::unique_ptr<io::AtomicOutputFile> output_;
  std::unique_ptr<OutputBuffer> buffer_;
  unit_ids::UnitIdRegistry unit_ids_;
  bool finished_ = false;
  bool closed_ = false;
  bool aborted_ = false;
};

}  // namespace pavix::interchange
