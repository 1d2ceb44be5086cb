// Staged output files and the file-system steps that move one onto its target durably. Plain
// C++ over POSIX descriptors, shared by every writer: a writer produces its bytes in a file of
// the target's own directory, so the final rename never crosses a file-system boundary and a
// reader of the target sees the old or the new content, never a part of either.
//
// A staged file has no name while it is written where the platform allows it (Linux
// O_TMPFILE): a process killed before it publishes its output leaves nothing behind, because
// the kernel frees an unnamed file with its last descriptor. Elsewhere the file is named
// "." + target name + "." + process id + "-" + random part + ".tmp", and staging a new
// output first removes such files of the same target whose process no longer runs.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pavix/common/errors.hpp"

namespace pavix::io {

// An open, exclusively created file and its absolute path. The descriptor belongs to the
// caller, who closes it and removes the file when it is not kept.
struct TemporaryFile {
  int descriptor = -1;
  std::string path;
};

// Creates a new file in `directory` named `prefix` + random part + `suffix`, exclusively (an
// existing name is never opened: a clash draws a new random part), not following a link,
// with permission bits `permissions` (the umask may take bits away, never add any) and
// opened for reading and writing with close-on-exec. Throws pavix::OSError with the errno
// of the failing call (ENOENT for a missing directory, EEXIST after every attempt clashed).
TemporaryFile create_temporary_file(const std::string& directory, std::string_view prefix,
                                    std::string_view suffix, mode_t permissions = 0600);

// The system temporary directory: $TMPDIR when set and not empty, else /tmp.
std::string temporary_directory();

// Runs `write`, which writes into files of the temporary folder `folder`: a failure of the
// system that names no file is raised naming that folder, so that a caller can tell which
// disk could not take it (a full temporary folder, not the output's).
template <class Write>
decltype(auto) writing_in_folder(const std::string& folder, Write&& write) {
  try {
    return std::forward<Write>(write)();
  } catch (OSError& error) {
    if (error.filename.empty() && !error.names_file) {
      error.filename = folder;
      error.names_file = true;
    }
    throw;
  }
}

// A scratch file of `directory` (the system temporary directory by default) that never has a
// name where the platform allows it: an unnamed file (O_TMPFILE), else one unlinked right
// after it is created, so a killed process leaves nothing behind. `path()` opens the same
// file again ("/proc/self/fd/N") for code that takes a path; opened that way the file must
// not be created exclusively. Without /proc the file keeps its name until destruction.
// Throws pavix::OSError when no file can be made.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& directory = temporary_directory());
  ~ScratchFile();
  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&&) = delete;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int descriptor() const { return descriptor_; }
  const std::string& path() const { return path_; }

 private:
  int descriptor_ = -1;
  std::string path_;
  bool named_ = false;  // the path is a real name, removed on destruction
};

// What an output path names, a final symbolic link followed.
enum class OutputTargetKind {
  missing,    // nothing (or a dangling link): the output creates it
  regular,    // a regular file, or a link to one: the output replaces it
  directory,  // never an output
  special,    // a FIFO, a device or a socket: the output writes into it, never replaces it
};

struct OutputTarget {
  OutputTargetKind kind = OutputTargetKind::missing;
  // The permission bits (rwx for owner, group and others) when the path itself, not a link,
  // is a regular file; a replacement takes them so that readers of the old file keep access.
  std::optional<mode_t> kept_permissions;
};

// Throws pavix::OSError for a failure other than a missing path.
OutputTarget inspect_output_target(const std::string& path);

// The file an output is written into before it is published onto its target.
struct StagedFile {
  int descriptor = -1;
  std::string directory;  // absolute
  std::string path;       // the named temporary file; empty while the file has no name
};

// Stages an output for `target` in its directory with `permissions` (less the umask): an
// unnamed file where the platform supports one there, else a named temporary file, after
// removing the named temporary files of `target` left by processes that no longer run.
// Throws pavix::OSError (ENOENT for a missing directory).
StagedFile stage_output_file(const std::string& target, mode_t permissions);

// The named variant alone, for platforms and file systems without unnamed files.
StagedFile stage_named_output_file(const std::string& target, mode_t permissions);

// Removes the named temporary files of `target` (see above) whose process no longer runs;
// returns how many. Errors are ignored: a file that stays is removed by a later run.
int remove_stale_temporaries(const std::string& target);

// Moves a staged file onto `target` in one step, replacing a regular file or a symbolic
// link there. An unnamed file is first linked under a temporary name (its descriptor must
// still be open). The descriptor is left open. Throws pavix::OSError; the target is then
// unchanged and no name of the staged file is left.
void publish_staged_file(StagedFile& file, const std::string& target);

// Sets the permission bits of an open file exactly (the umask plays no part). Throws
// pavix::OSError on failure.
void set_permissions(int descriptor, mode_t permissions);

// The permission bits (rwx for owner, group and others) of an open file. Throws
// pavix::OSError on failure.
mode_t permissions_of(int descriptor);

// Flushes the file's data and metadata to stable storage. Throws pavix::OSError.
void sync_descriptor(int descriptor);

// Makes a finished rename inside `directory` durable by syncing the directory itself.
// Does nothing on a platform without O_DIRECTORY. The open and the sync both throw
// pavix::OSError; the descriptor is closed in every case.
void sync_directory(const std::string& directory);

// Renames `from` onto `to` in one step, replacing whatever `to` names (a symbolic link is
// replaced, not followed). Throws pavix::OSError.
void replace_file(const std::string& from, const std::string& to);

// Removes `path`; a path that no longer exists is no error. Throws pavix::OSError otherwise.
void remove_file(const std::string& path);

// The directory part and the final name of `path` ("a/b.po" gives "a" and "b.po"; a bare
// name gives "." and the name).
std::string parent_directory(const std::string& path);
std::string final_name(const std::string& path);

}  // namespace pavix::io
