// Where a reader's bytes come from: a file read sequentially, or a block of memory (fragments,
// tests, fuzzing). Sources are read once, front to back.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pavix::io {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `capacity` bytes into `destination`; returns how many, 0 only at the end.
  // Throws pavix::OSError when the underlying read fails (an interrupted read is repeated,
  // not reported).
  virtual std::size_t read(char* destination, std::size_t capacity) = 0;
};

// A file opened for reading (close-on-exec) and closed with the object.
class FileByteSource final : public ByteSource {
 public:
  // Throws pavix::OSError with the system's description of the failure and the path as its
  // file name when the file cannot be opened or is a directory (which opens, and fails only at
  // its first read); a path holding a NUL byte fails like the system would refuse it, with
  // EINVAL.
  explicit FileByteSource(const std::string& path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  // A failed read throws pavix::OSError naming the file.
  std::size_t read(char* destination, std::size_t capacity) override;

 private:
  int fd_ = -1;
  std::string path_;
};

// Bytes held by the caller, who keeps them alive while the source is read.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : rest_(bytes) {}
  std::size_t read(char* destination, std::size_t capacity) override;

 private:
  std::string_view rest_;
};

// The same sources behind the interface, for readers that take any source.
std::unique_ptr<ByteSource> open_file_source(const std::string& path);
std::unique_ptr<ByteSource> memory_source(std::string_view bytes);

// The operating system's description of an error number, " (os error N)" appended.
std::string os_error_text(int error_number);

// Whether the open descriptor is a directory: open() for reading takes one, and only the
// first read fails, where the name it was opened by is no longer known.
bool is_directory(int descriptor);

// Refuses a file name holding a NUL byte the way the system would: OSError, EINVAL.
[[noreturn]] void throw_nul_in_file_name();

}  // namespace pavix::io
