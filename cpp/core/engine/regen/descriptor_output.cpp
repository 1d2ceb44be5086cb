#include "regen/descriptor_output.hpp"

#include <unistd.h>

#include <cerrno>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::regen {

void DescriptorOutput::flush() {
  std::size_t written = 0;
  while (written < buffer_.size()) {
    const ssize_t wrote = ::write(descriptor_, buffer_.data() + written, buffer_.size() - written);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      buffer_.clear();
      throw OSError(error_number, io::os_error_text(error_number));
    }
    written += static_cast<std::size_t>(wrote);
  }
  buffer_.clear();
}

}  // namespace pavix::regen
