#include "po_output/key_set.hpp"

#include <cstring>

namespace pavix::po_output {

bool KeySet::insert(std::string_view key) {
  if (key.size() > block_left_) {
    const std::size_t size = key.size() > kBlockBytes ? key.size() : kBlockBytes;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    block_end_ = blocks_.back().get();
    block_left_ = size;
  }
  // The key is stored before the look-up (the index keeps views) and given back when present.
  if (!key.empty()) std::memcpy(block_end_, key.data(), key.size());
  if (!index_.find_or_add(std::string_view(block_end_, key.size())).second) return false;
  block_end_ += key.size();
  block_left_ -= key.size();
  return true;
}

}  // namespace pavix::po_output
