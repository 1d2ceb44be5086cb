#include "regen/descriptor_output.hpp"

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

void copy_file_inserting(const std::string& path, int descriptor, std::uint64_t at,
                         std::string_view insertion, const std::function<void()>& between_chunks) {
  const std::unique_ptr<io::ByteSource> source = io::open_file_source(path);
  std::string chunk(std::size_t{1} << 16, '\0');
  std::uint64_t copied = 0;
  bool inserted = false;
  while (const std::size_t count = source->read(chunk.data(), chunk.size())) {
    between_chunks();
    std::string_view bytes(chunk.data(), count);
    if (!inserted && at < copied + count) {
      const auto before = static_cast<std::size_t>(at - copied);
      io::write_all(descriptor, bytes.substr(0, before));
      io::write_all(descriptor, insertion);
      bytes.remove_prefix(before);
      inserted = true;
    }
    io::write_all(descriptor, bytes);
    copied += count;
  }
  if (!inserted) io::write_all(descriptor, insertion);
}

}  // namespace pavix::regen
