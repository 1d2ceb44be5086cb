// The scoped output file of every writer: bytes go to a file staged beside the target (see
// temporary_file.hpp); `commit` moves it onto the target, and an output that is never
// committed is dropped, so a failed writer leaves the previous target untouched and no
// temporary file behind. A pipe or device at the target is written into instead.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "pavix/io/temporary_file.hpp"

namespace pavix::io {

// Permission bits of a new target, before the umask takes its bits away: those of any file a
// program creates, so the umask decides who else may read an output (a page to be served, a
// catalogue to be shared).
inline constexpr mode_t kUmaskDecidesFile = 0666;

class AtomicOutputFile {
 public:
  // Prepares the output of `target`, whose directory must exist. A regular file, a link to
  // one or a missing target is staged (see temporary_file.hpp): a new target gets
  // `new_file_permissions` less the process's umask, an existing regular file keeps its
  // permission bits. Until it is published the staged file is its owner's only, whatever
  // bits it will have. A FIFO, a device or a socket at the target (or behind a link there) is
  // opened and written into directly: it is never replaced, and a reader of a pipe receives
  // the whole output. A directory is refused with EISDIR. Throws pavix::OSError.
  explicit AtomicOutputFile(std::string target, mode_t new_file_permissions = kUmaskDecidesFile);
  // The output of a file the caller opened and keeps (an unnamed scratch file), written
  // through a duplicate of `descriptor` from its offset: nothing is staged or published, and
  // commit and discard only close the duplicate. `name` stands for the file in messages.
  // Throws pavix::OSError.
  static std::unique_ptr<AtomicOutputFile> into_descriptor(int descriptor, std::string name);
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
  // Discards an uncommitted output; errors of that clean-up are swallowed.
  ~AtomicOutputFile();

  int descriptor() const { return file_.descriptor; }
  const std::string& target() const { return target_; }
  // True when the output goes straight into a special file at the target.
  bool in_place() const { return in_place_; }
  // The staged file's name; empty while it has no name, and for an output in place.
  const std::string& temporary_path() const { return file_.path; }

  // The whole commit: `sync`, `publish`, `close`, then the directory sync; an output in place
  // is only closed. When a step before the rename fails, the staged file is dropped and the
  // error (a pavix::OSError) propagates with the target unchanged; when the directory sync
  // fails, the target already holds the new content.
  void commit();

  // The commit's steps one by one, for callers that test for cancellation between them.
  // `sync` flushes the staged file to stable storage (nothing for an output in place);
  // `publish` moves it onto the target (nothing in place); `close` closes the descriptor,
  // reporting the close's failure; `sync_directory` makes the rename durable.
  void sync();
  void publish();
  void close();
  void sync_directory() const;

  // Closes the output and drops a staged file; the target stays as it was (bytes written
  // into a special file are delivered). Throws pavix::OSError when the removal fails.
  void discard();

 private:
  AtomicOutputFile() = default;

  std::string target_;
  StagedFile file_;
  // The bits the target gets when the staged file is published.
  mode_t final_permissions_ = 0;
  bool in_place_ = false;
  bool published_ = false;
};

}  // namespace pavix::io
