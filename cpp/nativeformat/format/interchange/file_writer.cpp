/*
 * Writes a header and then units through a buffer into an output that is committed at the end or
 * discarded. Both ways of opening render the header in memory first and hand it to `start`, which
 * puts those bytes at the front of the new writer's buffer. A non-null `output_` is what makes the
 * writer open, so `close` and `abort` both clear it. Once units are being written, a failure on an
 * open writer goes through `fail`, which aborts before handing the error back.
 */
#include "interchange/file_writer.hpp"

#include <cerrno>
#include <utility>

#include "interchange/display_form.hpp"
#include "interchange/text_writer.hpp"
#include "interchange/unit_validation.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::interchange {
namespace {

// An `errno_value` of 0 means there is no system error to translate, so the exception's own text
// is kept under kind `other`.
failure::IoError io_error_of(const OSError& error) {
  if (error.errno_value != 0) return failure::IoError::from_errno(error.errno_value);
  return failure::IoError::own(failure::IoErrorKind::other, error.what());
}

}  // namespace

std::optional<failure::WriterError> InterchangeFileWriter::render_header(
    const unit::DocumentHeader& header, OutputBuffer& rendered) {
  // Everything that can refuse the header runs before the file exists.
  if (auto repeated = find_duplicate_key(header.extensions, "document.extensions")) {
    return std::move(*repeated);
  }
  return write_interchange_header(rendered, header);
}

WriterOpenResult InterchangeFileWriter::open(const std::string& path,
                                             const unit::DocumentHeader& header) {
  OutputBuffer rendered;
  // The header is judged before the path, so a bad header given with a bad path is reported as the
  // header's error.
  if (auto refused = render_header(header, rendered)) return std::move(*refused);
  // A C string ends at its first NUL, so "a\0b" would otherwise name the file "a".
  if (path.find('\0') != std::string::npos) {
    return failure::IoError::own(failure::IoErrorKind::other, ErrorCode::file_name_contains_nul);
  }
  try {
    // Interchange files are documents users share: new ones are created as any program
    // creates a file, for the umask to restrict.
    return start(std::make_unique<io::AtomicOutputFile>(path, io::kUmaskDecidesFile), rendered);
  } catch (const OSError& error) {
    return io_error_of(error);
  }
}

WriterOpenResult InterchangeFileWriter::open_descriptor(int descriptor,
                                                        const unit::DocumentHeader& header) {
  OutputBuffer rendered;
  if (auto refused = render_header(header, rendered)) return std::move(*refused);
  try {
    return start(io::AtomicOutputFile::into_descriptor(descriptor,
                                                       "descriptor " + std::to_string(descriptor)),
                 rendered);
  } catch (const OSError& error) {
    return io_error_of(error);
  }
}

WriterOpenResult InterchangeFileWriter::start(std::unique_ptr<io::AtomicOutputFile> output,
                                              const OutputBuffer& rendered) {
  std::unique_ptr<InterchangeFileWriter> writer(new InterchangeFileWriter());
  writer->output_ = std::move(output);
  // The buffer writes to the descriptor that `output_` owns, so `output_` must be in place first
  // and must outlive the buffer; `close` and `abort` keep to that order.
  writer->buffer_ = std::make_unique<OutputBuffer>(writer->output_->descriptor());
  writer->buffer_->put(rendered.memory());
  if (writer->buffer_->failed()) {
    // The error is copied out because `abort` destroys the buffer that holds it.
    failure::WriterError error = *writer->buffer_->error();
    writer->abort();
    return error;
  }
  return writer;
}

InterchangeFileWriter::~InterchangeFileWriter() {
  abort();
}

// The parameter is taken by value, so an error read from `buffer_` or `unit_ids_` survives the
// abort that resets both. What `abort` itself returns is dropped in favour of the first error.
std::optional<failure::WriterError> InterchangeFileWriter::fail(failure::WriterError error) {
  abort();
  return error;
}

std::optional<failure::WriterError> InterchangeFileWriter::write(std::string_view unit_id,
                                                                 const unit::UnitRecord& unit) {
  if (!is_open()) return failure::InvalidState{"write a unit", closed_ ? "closed" : "aborted"};
  if (finished_) return fail(failure::InvalidState{"write a unit", "finished"});
  // The id is looked up before the unit's contents are checked, so a repeated id is reported ahead
  // of a repeated key inside the unit. It is registered only once those checks pass, and the block
  // is written last, so neither refusal leaves bytes of the unit in the buffer.
  auto known = unit_ids_.unit_id_is_registered(unit_id);
  if (!known.ok()) return fail(known.error());
  if (known.value()) return fail(failure::DuplicateKey{std::string(unit_id), "document.units"});
  if (auto repeated = validate_unit_targets(unit, "unit " + quoted_display_form(unit_id))) {
    return fail(std::move(*repeated));
  }
  auto registered = unit_ids_.register_unit_id(unit_id, 0);
  if (!registered.ok()) return fail(registered.error());
  if (registered.value().already_present) {
    return fail(failure::DuplicateKey{std::string(unit_id), "document.units"});
  }
  if (auto failed = write_unit_block(*buffer_, unit_id, unit)) return fail(std::move(*failed));
  return std::nullopt;
}

std::optional<failure::WriterError> InterchangeFileWriter::finish() {
  if (!is_open()) return failure::InvalidState{"finish", closed_ ? "closed" : "aborted"};
  buffer_->flush();
  if (buffer_->failed()) return fail(*buffer_->error());
  try {
    output_->sync();  // a failed write-back is reported here
  } catch (const OSError& error) {
    return fail(io_error_of(error));
  }
  // `output_` stays set, so the writer still counts as open: a later `write` reaches the
  // `finished_` test and aborts, while `close` can still commit.
  finished_ = true;
  return std::nullopt;
}

std::optional<failure::WriterError> InterchangeFileWriter::close() {
  if (!is_open()) return std::nullopt;
  buffer_->flush();
  if (buffer_->failed()) return fail(*buffer_->error());
  try {
    // Syncs (again, at no cost, after `finish`), closes and renames: a failed write-back is
    // reported here.
    output_->commit();
  } catch (const OSError& error) {
    return fail(io_error_of(error));
  }
  // With `output_` cleared, the destructor's `abort` returns at once and does not discard what was
  // committed.
  output_.reset();
  buffer_.reset();
  unit_ids_ = unit_ids::UnitIdRegistry();
  closed_ = true;
  return std::nullopt;
}

std::optional<failure::IoError> InterchangeFileWriter::abort() {
  if (!is_open()) return std::nullopt;
  aborted_ = true;
  buffer_.reset();
  unit_ids_ = unit_ids::UnitIdRegistry();
  std::optional<failure::IoError> failed;
  try {
    output_->discard();
  } catch (const OSError& error) {
    // ENOENT means the file to remove is already gone, which is the result wanted here.
    if (error.errno_value != ENOENT) failed = io_error_of(error);
  }
  // Reached even when `discard` threw, so a failed removal is not tried again by a later `abort`
  // or the destructor.
  output_.reset();
  return failed;
}

}  // namespace pavix::interchange
