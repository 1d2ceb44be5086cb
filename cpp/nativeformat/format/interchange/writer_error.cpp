/*
 * Turns a writer error into a message by testing the variant's alternatives one after another.
 */
#include "interchange/writer_error.hpp"

#include "interchange/display_form.hpp"

namespace pavix::interchange {

std::string format_writer_error(const WriterError& error) {
  if (auto* io = std::get_if<WriterIoError>(&error)) {
    return "failed to write Pavix document: " + io->error.text();
  }
  if (auto* duplicate = std::get_if<DuplicateKey>(&error)) {
    return "duplicate key " + quoted_display_form(duplicate->key) + " in " + duplicate->path;
  }
  if (auto* too_long = std::get_if<CanonicalLineTooLong>(&error)) {
    return "canonical line is " + std::to_string(too_long->length) + " bytes; maximum is " +
           std::to_string(too_long->maximum) + " bytes";
  }
  // The other three alternatives have returned by now; a new alternative needs its own branch
  // above, or std::get throws here.
  const auto& state = std::get<InvalidState>(error);
  return std::string("cannot ") + state.operation + " while writer is " + state.state;
}

}  // namespace pavix::interchange
