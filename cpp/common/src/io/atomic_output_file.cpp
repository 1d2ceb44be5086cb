#include "pavix/io/atomic_output_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "pavix/common/errors.hpp"

namespace pavix::io {

AtomicOutputFile::AtomicOutputFile(std::string target, mode_t new_file_permissions)
    : target_(std::move(target)) {
  std::optional<mode_t> kept = regular_file_permissions(target_);
  file_ = create_temporary_file(parent_directory(target_), "." + final_name(target_) + ".", ".tmp",
                                new_file_permissions);
  if (kept) {
    try {
      set_permissions(file_.descriptor, *kept);
    } catch (...) {
      discard();
      throw;
    }
  }
}

AtomicOutputFile::~AtomicOutputFile() {
  try {
    discard();
  } catch (...) {
  }
}

void AtomicOutputFile::commit() {
  try {
    sync_descriptor(file_.descriptor);
    int fd = std::exchange(file_.descriptor, -1);
    if (::close(fd) != 0) throw OSError(errno, "cannot close " + file_.path);
    replace_file(file_.path, target_);
  } catch (...) {
    discard();
    throw;
  }
  file_.path.clear();
  sync_directory(parent_directory(target_));
}

void AtomicOutputFile::discard() {
  if (file_.descriptor >= 0) ::close(std::exchange(file_.descriptor, -1));
  if (!file_.path.empty()) {
    remove_file(file_.path);
    file_.path.clear();
  }
}

}  // namespace pavix::io
