#include "failure/writer_error.hpp"

#include "interchange/display_form.hpp"

namespace pavix::failure {
namespace {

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
          [](const IoError& io) { return "failed to write Pavix document: " + io.text(); },
          [](const DuplicateKey& duplicate) {
            return "duplicate key " + interchange::quoted_display_form(duplicate.key) + " in " +
                   duplicate.path;
          },
          [](const LineTooLong& line) {
            return "canonical line is " + std::to_string(line.length) + " bytes; maximum is " +
                   std::to_string(line.maximum) + " bytes";
          },
          [](const InvalidState& state) {
            return std::string("cannot ") + state.operation + " while writer is " + state.state;
          },
      },
      error);
}

}  // namespace pavix::failure
