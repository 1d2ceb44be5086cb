#include "unit_ids/io_error.hpp"

#include <cstring>

namespace pavix::unit_ids {

std::string IoError::text() const {
  if (kind != IoErrorKind::os) return message;
  char buffer[256];
  // The GNU strerror_r returns the text, which need not be in `buffer`.
  const char* description = strerror_r(os_error, buffer, sizeof buffer);
  return std::string(description) + " (os error " + std::to_string(os_error) + ")";
}

}  // namespace pavix::unit_ids
