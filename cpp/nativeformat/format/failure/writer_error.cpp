/*
 * Renders whichever failure the variant holds through a row of the shared error table; the wording
 * comes from the table, and this code only picks the row and its arguments.
 */
#include "failure/writer_error.hpp"

#include "interchange/display_form.hpp"
#include "pavix/common/error_table.hpp"

namespace pavix::failure {
namespace {

// Joins several lambdas into one callable, from which std::visit picks by the alternative's type.
// Adding an alternative to WriterError without a handler here stops the build.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

std::string format_writer_error(const WriterError& error) {
  return std::visit(
      Overloaded{
          [](const IoError& io) {
            return error_text(ErrorCode::interchange_write_failed, {io.text()});
          },
          [](const DuplicateKey& duplicate) {
            // Quoting escapes control characters in the key; the path goes in unchanged.
            return error_text(ErrorCode::interchange_duplicate_key,
                              {interchange::quoted_display_form(duplicate.key), duplicate.path});
          },
          [](const LineTooLong& line) {
            return error_text(ErrorCode::interchange_line_too_long, {line.length, line.maximum});
          },
          [](const InvalidState& state) {
            return error_text(ErrorCode::interchange_writer_state, {state.operation, state.state});
          },
      },
      error);
}

}  // namespace pavix::failure
