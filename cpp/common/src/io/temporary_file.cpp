#include "pavix/io/temporary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "pavix/common/errors.hpp"

namespace pavix::io {
namespace {

// The same number of attempts as the interpreter's temporary-file facility.
constexpr int kNameAttempts = 10000;
constexpr std::string_view kRandomAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789_";
constexpr size_t kRandomLength = 8;

[[noreturn]] void throw_errno(int error_number, const std::string& what) {
  throw OSError(error_number, what + ": " + std::strerror(error_number));
}

std::string random_part() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kRandomAlphabet.size() - 1);
  std::string part(kRandomLength, ' ');
  for (char& c : part) c = kRandomAlphabet[pick(generator)];
  return part;
}

std::string absolute_directory(const std::string& directory) {
  if (!directory.empty() && directory.front() == '/') return directory;
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) throw_errno(errno, "cannot read the working directory");
  std::string base(buffer);
  if (directory.empty() || directory == ".") return base;
  return base + "/" + directory;
}

}  // namespace

TemporaryFile create_temporary_file(const std::string& directory, std::string_view prefix,
                                    std::string_view suffix, mode_t permissions) {
  std::string base = absolute_directory(directory);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string path = base + "/";
    path.append(prefix).append(random_part()).append(suffix);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd >= 0) return {fd, path};
    if (errno != EEXIST) throw_errno(errno, "cannot create a temporary file in " + base);
  }
  throw_errno(EEXIST, "no free temporary file name in " + base);
}

std::optional<mode_t> regular_file_permissions(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_mode & 0777;
}

void set_permissions(int descriptor, mode_t permissions) {
  if (::fchmod(descriptor, permissions) != 0) throw_errno(errno, "cannot set permissions");
}

void sync_descriptor(int descriptor) {
  if (::fsync(descriptor) != 0) throw_errno(errno, "cannot sync the file");
}

void sync_directory(const std::string& directory) {
#ifdef O_DIRECTORY
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw_errno(errno, "cannot open the directory " + directory);
  int failed = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  if (failed) throw_errno(failed, "cannot sync the directory " + directory);
#else
  (void)directory;
#endif
}

void replace_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw_errno(errno, "cannot replace " + to);
}

void remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw_errno(errno, "cannot remove " + path);
}

std::string parent_directory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string final_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pavix::io
