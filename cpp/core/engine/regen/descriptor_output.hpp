// The output of the text rewrites (CSV, PO): bytes buffered and written into a descriptor the
// caller owns and commits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace pavix::regen {

class DescriptorOutput {
 public:
  explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) {}
  // Into a scratch file of the temporary folder `folder`: a failure names that folder.
  DescriptorOutput(int descriptor, std::string folder)
      : descriptor_(descriptor), folder_(std::move(folder)) {}

  // The buffer to append to directly; call `drain_if_full` after each append.
  std::string& buffer() { return buffer_; }
  void drain_if_full() {
    if (buffer_.size() >= kDrainAt) flush();
  }
  void write(std::string_view bytes) {
    buffer_.append(bytes);
    drain_if_full();
  }
  // Writes out what is buffered, repeating interrupted and partial writes. Throws
  // pavix::OSError.
  void flush();

 private:
  static constexpr std::size_t kDrainAt = 1 << 16;
  int descriptor_;
  std::string folder_;
  std::string buffer_;
};

// Copies the file at `path` into `descriptor`, its `replaced` bytes from byte `at` on left out
// and `insertion` put in their place (after the last byte when the file is shorter), calling
// `between_chunks` before each chunk so that a long copy can be stopped. Throws
// pavix::OSError.
void copy_file_replacing(const std::string& path, int descriptor, std::uint64_t at,
                         std::uint64_t replaced, std::string_view insertion,
                         const std::function<void()>& between_chunks);

}  // namespace pavix::regen
