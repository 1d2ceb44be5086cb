#include "regen/descriptor_output.hpp"

#include "pavix/io/descriptor_write.hpp"

namespace pavix::regen {

void DescriptorOutput::flush() {
  std::string pending;
  pending.swap(buffer_);  // dropped whether or not the write succeeds
  io::write_all(descriptor_, pending);
}

}  // namespace pavix::regen
