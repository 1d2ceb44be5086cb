// Where the PO reader's bytes come from: an open file, or memory (tests and fuzzing).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavix::po {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes into `buffer`; 0 means end of input. Throws pavix::OSError
  // on a read failure (an interrupted read is repeated, not reported).
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

// A file opened for reading (close-on-exec) and closed with the object.
class FileByteSource final : public ByteSource {
 public:
  // Throws pavix::OSError with the system's description of the failure (the path is not in
  // it) when the file cannot be opened; a path holding a NUL byte fails the same way.
  explicit FileByteSource(const std::string& path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  std::size_t read(char* buffer, std::size_t capacity) override;

 private:
  int fd_ = -1;
};

// Bytes held by the caller, who keeps them alive while the source is read.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view bytes_;
};

// The text pavix::OSError carries for an error number: the system's description followed by
// " (os error N)".
std::string os_error_text(int error_number);

}  // namespace pavix::po
