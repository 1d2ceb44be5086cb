// Anchors the error types' vtables in one object file shared by every engine.
#include "pavix/common/errors.hpp"

#include "pavix/text/quoted_form.hpp"

namespace pavix {

Error::Error(QuotedMessage message)
    : std::runtime_error(message.before + text::quoted_form(message.value) + message.after),
      quoted(std::move(message)) {}

}  // namespace pavix
