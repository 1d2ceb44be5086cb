/*
 * Writes a whole buffer to a descriptor, repeating interrupted calls and throwing an OSError on
 * other failures, which names the output if a name is given.
 */
#include "pavix/io/descriptor_write.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::io {

void write_all(int descriptor, std::string_view bytes, std::string_view what) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      if (what.empty()) throw OSError(error_number, os_error_text(error_number));
      throw table_error<OSError>(error_number, ErrorCode::named_output_not_written, what,
                                 os_error_text(error_number));
    }
    // write() may take fewer bytes than offered: if it takes 6 of 10, the next round offers the
    // other 4.
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

}  // namespace pavix::io
