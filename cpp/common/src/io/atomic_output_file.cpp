/*
 * Writes an output into a staged file in the target's directory and renames it over the target on
 * commit, so a reader of that name sees either the old content or the whole new one. Special
 * targets such as pipes, and descriptors handed in, are written in place, and syncing and
 * publishing then do nothing. commit() syncs, publishes, closes and lastly syncs the directory;
 * discard() drops whatever is still held and also serves failures and the destructor.
 */
#include "pavix/io/atomic_output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::io {
namespace {

// The OSError of `error_number` about the output `target`, with the message of `code`.
[[noreturn]] void throw_output_error(ErrorCode code, int error_number, const std::string& target) {
  throw table_error<OSError>(error_number, code, target, std::strerror(error_number));
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(std::string target, mode_t new_file_permissions)
    : target_(std::move(target)) {
  OutputTarget existing = inspect_output_target(target_);
  if (existing.kind == OutputTargetKind::directory) {
    throw_output_error(ErrorCode::file_not_written, EISDIR, target_);
  }
  if (existing.kind == OutputTargetKind::special) {
    // Opening a pipe waits for its reader, as a shell redirection does.
    int fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw_output_error(ErrorCode::file_not_opened, errno, target_);
    file_.descriptor = fd;
    in_place_ = true;
    return;
  }
  file_ = stage_output_file(target_, new_file_permissions);
  try {
    // The kernel has applied the umask to the new file's bits; they are kept for the
    // publication, and the staged file stays the owner's until then.
    final_permissions_ =
        existing.kept_permissions ? *existing.kept_permissions : permissions_of(file_.descriptor);
    // Final permissions of 0644 become 0600 here; publish() sets the full 0644.
    set_permissions(file_.descriptor, final_permissions_ & 0700);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the staged file is released here.
    discard();
    throw;
  }
}

std::unique_ptr<AtomicOutputFile> AtomicOutputFile::into_descriptor(int descriptor,
                                                                    std::string name) {
  std::unique_ptr<AtomicOutputFile> output(new AtomicOutputFile());
  output->target_ = std::move(name);
  // The duplicate is this object's to close; the caller's own descriptor stays open.
  const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) throw_output_error(ErrorCode::file_not_written, errno, output->target_);
  output->file_.descriptor = fd;
  output->in_place_ = true;
  return output;
}

AtomicOutputFile::~AtomicOutputFile() {
  try {
    discard();
  } catch (...) {
  }
}

void AtomicOutputFile::commit() {
  try {
    sync();
    publish();
    close();
  } catch (...) {
    discard();
    throw;
  }
  // The rename is sure to outlast a crash only once the directory is synced. The target already
  // has its new content, so a failure here discards nothing.
  if (!in_place_) sync_directory();
}

void AtomicOutputFile::sync() {
  if (!in_place_) sync_descriptor(file_.descriptor);
}

void AtomicOutputFile::publish() {
  if (in_place_ || published_) return;
  set_permissions(file_.descriptor, final_permissions_);
  publish_staged_file(file_, target_);
  published_ = true;
}

void AtomicOutputFile::close() {
  if (file_.descriptor < 0) return;
  // Clearing the member first keeps discard() from closing the same number again after a failed
  // close.
  int fd = std::exchange(file_.descriptor, -1);
  if (::close(fd) != 0) throw_output_error(ErrorCode::file_not_closed, errno, target_);
}

void AtomicOutputFile::sync_directory() const {
  io::sync_directory(file_.directory);
}

void AtomicOutputFile::discard() {
  if (file_.descriptor >= 0) ::close(std::exchange(file_.descriptor, -1));
  // Publishing leaves the path empty, so a finished output is not removed here.
  if (!file_.path.empty()) {
    std::string path = std::exchange(file_.path, std::string());
    remove_file(path);
  }
}

}  // namespace pavix::io
