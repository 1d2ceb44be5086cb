// The office error family as the engines raise it: named errors of pavix.office.errors.
#pragma once

#include <string>

#include "pavix/common/errors.hpp"

namespace pavix::office {

inline NamedError package_error(const std::string& message) {
  return NamedError("pavix.office.errors", "OfficePackageError", message);
}

inline NamedError unsupported_package_error(const std::string& message) {
  return NamedError("pavix.office.errors", "OfficeUnsupportedPackageError", message);
}

inline NamedError reinsertion_error(const std::string& message) {
  return NamedError("pavix.office.errors", "OfficeReinsertionError", message);
}

inline NamedError validation_error(const std::string& message) {
  return NamedError("pavix.office.errors", "OfficeValidationError", message);
}

}  // namespace pavix::office
