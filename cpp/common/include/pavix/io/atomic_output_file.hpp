// The scoped output file of native writers: bytes go to a hidden temporary file beside the
// target ("." + target name + "." + random + ".tmp"); `commit` moves it onto the target,
// and an output that is never committed is removed, so a failed writer leaves the previous
// target untouched and no temporary file behind.
#pragma once

#include <sys/types.h>

#include <string>

#include "pavix/io/temporary_file.hpp"

namespace pavix::io {

// Permission bits of a new target, before the umask takes its bits away. Outputs default to
// the owner only; files users share as documents (interchange files) take those of any file a
// program creates, so the umask decides who else may read them.
inline constexpr mode_t kOwnerOnlyFile = 0600;
inline constexpr mode_t kUmaskDecidesFile = 0666;

class AtomicOutputFile {
 public:
  // Creates the temporary file beside `target`, whose directory must exist. A new target
  // gets `new_file_permissions` less the process's umask; an existing regular file's
  // permission bits are kept. Throws pavix::OSError.
  explicit AtomicOutputFile(std::string target, mode_t new_file_permissions = kOwnerOnlyFile);
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
  // Discards an uncommitted output; errors of that clean-up are swallowed.
  ~AtomicOutputFile();

  int descriptor() const { return file_.descriptor; }
  const std::string& temporary_path() const { return file_.path; }
  const std::string& target() const { return target_; }

  // Syncs and closes the file, renames it onto the target and syncs the directory. When a
  // step before the rename fails, the temporary file is removed and the error (an
  // pavix::OSError) propagates with the target unchanged; when the directory sync fails,
  // the target already holds the new content.
  void commit();
  // Closes and removes the temporary file; the target stays as it was. Throws
  // pavix::OSError when the removal fails.
  void discard();

 private:
  std::string target_;
  TemporaryFile file_;
};

}  // namespace pavix::io
