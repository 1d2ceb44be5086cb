// Where the tokenizer's bytes come from: a file read sequentially, or a block of memory
// (fragments, tests, fuzzing). Sources are read once, front to back.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pavix::xml {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `capacity` bytes into `destination`; returns how many, 0 only at the end.
  // Throws OSError when the underlying read fails.
  virtual std::size_t read(char* destination, std::size_t capacity) = 0;
};

// Opens `path` for reading. Throws OSError with the system's message (a path holding a NUL
// byte fails like the system would refuse it, with EINVAL).
std::unique_ptr<ByteSource> open_file_source(const std::string& path);

// Reads from `bytes`, which must outlive the source.
std::unique_ptr<ByteSource> memory_source(std::string_view bytes);

// The operating system's description of an error number, " (os error N)" appended.
std::string os_error_text(int error_number);

}  // namespace pavix::xml
