/*
 * Sends gathered output to a descriptor, and copies a file to one while swapping a single byte
 * range for other bytes. The copy goes through one 64 KiB chunk at a time, so its memory use does
 * not grow with the file.
 */
#include "regen/descriptor_output.hpp"

#include <algorithm>
#include <memory>

#include "pavix/io/byte_source.hpp"
#include "pavix/io/descriptor_write.hpp"
#include "pavix/io/temporary_file.hpp"

namespace pavix::regen {

void DescriptorOutput::flush() {
  std::string pending;
  pending.swap(buffer_);  // dropped whether or not the write succeeds
  if (folder_.empty()) {
    io::write_all(descriptor_, pending);
    return;
  }
  io::writing_in_folder(folder_, [&] { io::write_all(descriptor_, pending); });
}

void copy_file_replacing(const std::string& path, int descriptor, std::uint64_t at,
                         std::uint64_t replaced, std::string_view insertion,
                         const std::function<void()>& between_chunks) {
  const std::unique_ptr<io::ByteSource> source = io::open_file_source(path);
  std::string chunk(std::size_t{1} << 16, '\0');
  std::uint64_t position = 0;  // of the chunk's first byte left
  bool inserted = false;
  while (const std::size_t count = source->read(chunk.data(), chunk.size())) {
    between_chunks();
    std::string_view bytes(chunk.data(), count);
    // position and bytes advance together. With at 5, replaced 3 and a first chunk of 20 bytes,
    // bytes 0 to 4 are written, then the insertion, bytes 5 to 7 are dropped and 8 to 19 follow.
    if (position < at) {
      const auto before = static_cast<std::size_t>(std::min<std::uint64_t>(count, at - position));
      io::write_all(descriptor, bytes.substr(0, before));
      bytes.remove_prefix(before);
      position += before;
    }
    // Bytes left over here mean that `at` has been reached; the flag keeps later chunks from
    // inserting again.
    if (!bytes.empty() && !inserted) {
      io::write_all(descriptor, insertion);
      inserted = true;
    }
    if (!bytes.empty() && position < at + replaced) {
      const auto skipped =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), at + replaced - position));
      bytes.remove_prefix(skipped);
      position += skipped;
    }
    io::write_all(descriptor, bytes);
    position += bytes.size();
  }
  // When `at` is at or past the end of the file, the insertion goes last.
  if (!inserted) io::write_all(descriptor, insertion);
}

}  // namespace pavix::regen
