/*
 * Creates temporary files and turns staged ones into finished outputs. Where O_TMPFILE and /proc
 * allow it, a file is opened without a name; otherwise it gets a random one. A staged output is
 * written through its descriptor and then renamed over its target, an unnamed one being linked to
 * a temporary name first. Names of staged files carry the process id, so that staging the same
 * target again can remove those whose process is gone.
 */
#include "pavix/io/temporary_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::io {
namespace {

// The same number of attempts as the interpreter's temporary-file facility.
constexpr int kNameAttempts = 10000;
constexpr std::string_view kRandomAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789_";
constexpr size_t kRandomLength = 8;

// The OSError of `error_number` with the message of `code`: its arguments, then the system's
// description of the error.
[[noreturn]] void throw_errno(int error_number, ErrorCode code) {
  throw table_error<OSError>(error_number, code, std::strerror(error_number));
}

[[noreturn]] void throw_errno(int error_number, ErrorCode code, const std::string& subject) {
  throw table_error<OSError>(error_number, code, subject, std::strerror(error_number));
}

std::string random_part() {
  // Each thread has its own generator, so no lock is needed. A repeated name costs only another
  // attempt, because creating and linking both refuse a name that exists.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kRandomAlphabet.size() - 1);
  std::string part(kRandomLength, ' ');
  for (char& c : part) c = kRandomAlphabet[pick(generator)];
  return part;
}

// An absolute path keeps pointing at the same place if the working directory changes later. In
// /work, "out" gives /work/out, while "" and "." give /work.
std::string absolute_directory(const std::string& directory) {
  if (!directory.empty() && directory.front() == '/') return directory;
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) throw_errno(errno, ErrorCode::working_directory_unreadable);
  std::string base(buffer);
  if (directory.empty() || directory == ".") return base;
  return base + "/" + directory;
}

// "." + target name + "." + process id + "-": the named temporary files of one process.
std::string owned_temporary_prefix(const std::string& target) {
  // Target po/de.po in process 412 gives ".de.po.412-"; the random part and ".tmp" follow.
  return "." + final_name(target) + "." + std::to_string(::getpid()) + "-";
}

// The process that made the named temporary file `name` of the target whose files start with
// `prefix`; none for any other name.
std::optional<pid_t> temporary_owner(std::string_view name, std::string_view prefix) {
  constexpr std::string_view kSuffix = ".tmp";
  if (!name.starts_with(prefix) || !name.ends_with(kSuffix)) return std::nullopt;
  std::string_view middle = name.substr(prefix.size());
  middle.remove_suffix(kSuffix.size());
  size_t dash = middle.find('-');
  // For target de.po, the name .de.po.412-ab3k9x_q.tmp leaves 412-ab3k9x_q here, with the dash at
  // 3. At most nine digits are accepted, so the number built below stays under a 32-bit pid_t's
  // limit.
  if (dash == 0 || dash == std::string_view::npos || dash > 9) return std::nullopt;
  std::string_view random = middle.substr(dash + 1);
  if (random.size() != kRandomLength ||
      random.find_first_not_of(kRandomAlphabet) != std::string_view::npos) {
    return std::nullopt;
  }
  pid_t pid = 0;
  for (char digit : middle.substr(0, dash)) {
    // This also turns away the files of a target whose longer name begins alike: with prefix
    // ".de.", the name .de.po.412-ab3k9x_q.tmp has "po.412" before the dash.
    if (digit < '0' || digit > '9') return std::nullopt;
    pid = pid * 10 + (digit - '0');
  }
  // Zero is refused because kill() would take it for the caller's own process group.
  return pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
}

bool descriptors_reopen_by_path() {
  return ::access("/proc/self/fd", X_OK) == 0;
}

std::string descriptor_path(int descriptor) {
  return "/proc/self/fd/" + std::to_string(descriptor);
}

}  // namespace

std::string temporary_directory() {
  const char* configured = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return configured != nullptr && *configured ? configured : "/tmp";
}

// path_ must lead back to the open file for as long as this object lives. With /proc it is the
// descriptor's own entry and the file needs no name; without /proc the file keeps its name until
// the destructor unlinks it.
ScratchFile::ScratchFile(const std::string& directory) {
  const bool reopen = descriptors_reopen_by_path();
#ifdef O_TMPFILE
  if (reopen) {
    descriptor_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Any failure falls through to the named file below, whose creation reports an error if the
    // directory itself cannot be used.
    if (descriptor_ >= 0) {
      path_ = descriptor_path(descriptor_);
      return;
    }
  }
#endif
  TemporaryFile file = create_temporary_file(directory, "pavix-scratch-", "", 0600);
  descriptor_ = file.descriptor;
  if (reopen) {
    ::unlink(file.path.c_str());
    path_ = descriptor_path(descriptor_);
  } else {
    path_ = std::move(file.path);
    named_ = true;
  }
}

// The source is left with descriptor -1 and named_ false, so its destructor neither closes nor
// unlinks what this object has taken over.
ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)),
      named_(std::exchange(other.named_, false)) {}

ScratchFile::~ScratchFile() {
  if (named_) ::unlink(path_.c_str());
  if (descriptor_ >= 0) ::close(descriptor_);
}

TemporaryFile create_temporary_file(const std::string& directory, std::string_view prefix,
                                    std::string_view suffix, mode_t permissions) {
  std::string base = absolute_directory(directory);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string path = base + "/";
    path.append(prefix).append(random_part()).append(suffix);
    // O_EXCL refuses a name that exists, even as a dangling link, so no earlier file is ever
    // opened. Only that clash leads to another attempt.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd >= 0) return {fd, path};
    if (errno != EEXIST) throw_errno(errno, ErrorCode::temporary_file_not_created, base);
  }
  throw_errno(EEXIST, ErrorCode::temporary_names_exhausted, base);
}

OutputTarget inspect_output_target(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw_errno(errno, ErrorCode::path_not_inspected, path);
  }
  // Only a plain file passes on its permissions: mode 0100640 gives 0640. For a link, stat() below
  // refills info from what it points to, and a regular file found that way is reported without
  // permissions.
  if (S_ISREG(info.st_mode)) return {OutputTargetKind::regular, info.st_mode & 0777};
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};  // a dangling link is replaced like a missing file
    throw_errno(errno, ErrorCode::path_not_inspected, path);
  }
  if (S_ISREG(info.st_mode)) return {OutputTargetKind::regular, std::nullopt};
  if (S_ISDIR(info.st_mode)) return {OutputTargetKind::directory, std::nullopt};
  return {OutputTargetKind::special, std::nullopt};
}

StagedFile stage_output_file(const std::string& target, mode_t permissions) {
  std::string directory = absolute_directory(parent_directory(target));
  remove_stale_temporaries(target);
#ifdef O_TMPFILE
  // Publishing links the file through its /proc entry; without /proc it could never get a
  // name, so the named variant is used instead.
  if (::access("/proc/self/fd", X_OK) == 0) {
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, permissions);
    // The empty path marks an unnamed file, which publish_staged_file must link to a name before
    // it can rename it.
    if (fd >= 0) return {fd, directory, ""};
    // File systems without unnamed files refuse with EOPNOTSUPP; kernels that predate the
    // flag take it for O_DIRECTORY and refuse with EISDIR.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      throw_errno(errno, ErrorCode::temporary_file_not_created, directory);
    }
  }
#endif
  return stage_named_output_file(target, permissions);
}

StagedFile stage_named_output_file(const std::string& target, mode_t permissions) {
  std::string directory = absolute_directory(parent_directory(target));
  TemporaryFile file =
      create_temporary_file(directory, owned_temporary_prefix(target), ".tmp", permissions);
  return {file.descriptor, directory, std::move(file.path)};
}

// Unlinks the files in the target's directory whose names temporary_owner accepts and whose
// process has ended, and returns how many went. A directory that cannot be listed or a file that
// cannot be removed is passed over, so staging goes on regardless.
int remove_stale_temporaries(const std::string& target) {
  std::string directory = parent_directory(target);
  std::string prefix = "." + final_name(target) + ".";
  DIR* listing = ::opendir(directory.c_str());
  if (!listing) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    std::optional<pid_t> owner = temporary_owner(entry->d_name, prefix);
    if (!owner || *owner == ::getpid()) continue;
    // Signal 0 delivers nothing and only tests for the process; a refusal such as EPERM still
    // means that it exists.
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to judge
    struct stat info {};
    if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

// The path is empty on return and after a failure alike: the name has become the target's, was
// unlinked again or was never made. A later discard therefore has no name to remove, but the
// descriptor stays open for the caller to close.
void publish_staged_file(StagedFile& file, const std::string& target) {
  if (file.path.empty()) {
    // An unnamed file cannot replace a name in one step: it gets a temporary name first,
    // which a process killed before the rename leaves for the next output to remove.
    std::string source = "/proc/self/fd/" + std::to_string(file.descriptor);
    for (int attempt = 0;; ++attempt) {
      std::string name =
          file.directory + "/" + owned_temporary_prefix(target) + random_part() + ".tmp";
      // AT_SYMLINK_FOLLOW links the open file behind the /proc entry rather than the entry itself.
      if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        file.path = std::move(name);
        break;
      }
      if (errno != EEXIST || attempt + 1 == kNameAttempts) {
        throw_errno(errno, ErrorCode::output_not_linked, file.directory);
      }
    }
  }
  try {
    replace_file(file.path, target);
  } catch (...) {
    ::unlink(file.path.c_str());
    file.path.clear();
    throw;
  }
  file.path.clear();
}

void set_permissions(int descriptor, mode_t permissions) {
  if (::fchmod(descriptor, permissions) != 0) throw_errno(errno, ErrorCode::permissions_not_set);
}

mode_t permissions_of(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) throw_errno(errno, ErrorCode::file_not_inspected);
  // The mask drops the file type and the set-id and sticky bits: 0100644 gives 0644.
  return info.st_mode & 0777;
}

void sync_descriptor(int descriptor) {
  if (::fsync(descriptor) != 0) throw_errno(errno, ErrorCode::file_not_synced);
}

void sync_directory(const std::string& directory) {
#ifdef O_DIRECTORY
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw_errno(errno, ErrorCode::directory_not_opened, directory);
  // The error number is kept before close() can change errno.
  int failed = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  if (failed) throw_errno(failed, ErrorCode::directory_not_synced, directory);
#else
  (void)directory;
#endif
}

// rename() replaces an existing target in one step but works only within one file system, which is
// why staged files are made in the target's own directory.
void replace_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw_errno(errno, ErrorCode::file_not_replaced, to);
}

void remove_file(const std::string& path) {
  // A file that is already gone counts as removed.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw_errno(errno, ErrorCode::file_not_removed, path);
}

// "a/b.po" gives "a", "/b.po" gives "/" and "b.po" gives ".", so the result is never empty for
// these forms and can be opened as a directory path.
std::string parent_directory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// "a/b.po" and "b.po" both give "b.po"; a path that ends in a slash gives an empty name.
std::string final_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pavix::io
