// Hidden temporary files beside their target, and the file-system steps that move one onto
// its target durably. Plain C++ over POSIX descriptors, shared by every writer: a writer
// produces its bytes under a temporary name in the target's own directory, so the final
// rename never crosses a file-system boundary and a reader of the target sees the old or
// the new content, never a part of either.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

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

// The permission bits (rwx for owner, group and others) of `path` when it names an existing
// regular file, without following a final symbolic link; none for a missing path, a link or
// anything else. A replacement takes these bits so that readers of the old file keep access.
std::optional<mode_t> regular_file_permissions(const std::string& path);

// Sets the permission bits of an open file exactly (the umask plays no part). Throws
// pavix::OSError on failure.
void set_permissions(int descriptor, mode_t permissions);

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
