/*
 * Opens and reads files with the interpreter lock released, so other Python threads run during
 * slow I/O. The source it returns wraps a plain file source and lets the lock go anew for each
 * read.
 */
#include "pavix/py/lock_free_file.hpp"

#include <nanobind/nanobind.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "pavix/common/errors.hpp"

namespace pavix::py {
namespace {

// `call` with the lock let go when this thread holds it.
template <class Call>
decltype(auto) without_lock(Call&& call) {
  // Only a thread that holds the lock may release it; the guard takes it back on return and on an
  // exception alike.
  if (PyGILState_Check()) {
    nanobind::gil_scoped_release released;
    return std::forward<Call>(call)();
  }
  return std::forward<Call>(call)();
}

class LockFreeReads final : public io::ByteSource {
 public:
  explicit LockFreeReads(std::unique_ptr<io::FileByteSource> file) : file_(std::move(file)) {}
  std::size_t read(char* destination, std::size_t capacity) override {
    return without_lock([&] { return file_->read(destination, capacity); });
  }

 private:
  std::unique_ptr<io::FileByteSource> file_;
};

std::unique_ptr<io::FileByteSource> open_file(const std::string& path) {
  try {
    auto file = std::make_unique<io::FileByteSource>(path);
    struct stat status {};
    // Opening a directory for reading can succeed, with the error coming only at the first read,
    // so it is refused here.
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
      throw OSError(EISDIR, std::strerror(EISDIR), path);
    return file;
  } catch (const OSError& error) {
    if (error.filename != path) throw;  // a NUL in the name, refused before any open
    // Rebuilt so that the message is the system's bare text for the errno.
    throw OSError(error.errno_value, std::strerror(error.errno_value), path);
  }
}

}  // namespace

std::unique_ptr<io::ByteSource> open_lock_free(const std::string& path) {
  return std::make_unique<LockFreeReads>(without_lock([&] { return open_file(path); }));
}

}  // namespace pavix::py
