// A native writer's output file: a 64 KiB buffer over the atomic output of the target (a file
// staged beside it and moved onto it only by `commit`; a pipe or device at the target is
// written into directly). A writer that fails or is dropped before committing leaves the
// previous target untouched and no temporary file behind, and a failure of the final flush,
// sync or close is reported, never taken for success. A new target gets permission bits 0666
// less the umask; a replaced regular file keeps its bits.
//
// Writers append to `buffer()` and call `drain_if_full()` after each piece, so escaped text
// goes straight into the buffer without a copy of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "file_output/limits.hpp"
#include "pavix/io/atomic_output_file.hpp"

namespace pavix::file_output {

class BufferedFile {
 public:
  // Prepares the output of `target`. Throws OutputFailure naming `target`: a target holding
  // a NUL byte gives "file name contained an unexpected NUL byte"; an operating-system
  // failure (missing directory, no permission, a directory at the target) its error number.
  explicit BufferedFile(const std::string& target);
  // Writes into `descriptor`, owned and published by the caller (`name` shows in errors):
  // `commit` only writes the buffer out.
  BufferedFile(int descriptor, const std::string& name);
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  ~BufferedFile();  // discards an uncommitted file

  std::string& buffer() { return buffer_; }
  void drain_if_full() {
    if (buffer_.size() >= kDrainAt) drain();
  }
  void write(std::string_view bytes) {
    buffer_.append(bytes);
    drain_if_full();
  }

  // Writes the buffer out, then syncs, closes and renames the file onto the target. Throws
  // OutputFailure; the target is unchanged unless only the directory sync failed.
  void commit();

  const std::string& target() const { return output_ ? output_->target() : name_; }

 private:
  static constexpr std::size_t kDrainAt = kWriteBufferBytes;
  // Writes every buffered byte, repeating interrupted and partial writes. Throws
  // OutputFailure ("failed to write the buffered data" for a write that takes nothing).
  void drain();

  int descriptor() const { return output_ ? output_->descriptor() : descriptor_; }

  std::optional<io::AtomicOutputFile> output_;
  int descriptor_ = -1;
  std::string name_;
  std::string buffer_;
};

}  // namespace pavix::file_output
