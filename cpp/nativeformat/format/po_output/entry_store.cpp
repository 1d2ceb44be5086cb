#include "po_output/entry_store.hpp"

#include <algorithm>

#include "pavix/common/error_table.hpp"
#include "po_output/entry_encoding.hpp"

namespace pavix::po_output {
namespace {

// Bytes of a block: large enough that the blocks' own bookkeeping is lost in the noise, small
// enough that a block's unused tail is too. An encoding larger than this gets a block of its
// own.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

PoEntry& PoEntryStore::add(PoEntry entry) {
  close();
  slots_.emplace_back();
  open_number_ = slots_.size() - 1;
  return open_entry_.emplace(std::move(entry));
}

PoEntry& PoEntryStore::open(std::size_t number) {
  if (open_entry_ && open_number_ == number) return *open_entry_;
  close();
  open_number_ = number;
  return open_entry_.emplace(decode_po_entry(bytes_of(slots_[number])));
}

void PoEntryStore::close() {
  if (!open_entry_) return;
  encoding_.clear();
  encode_po_entry(encoding_, *open_entry_);
  open_entry_.reset();
  store(open_number_, encoding_);
  if (dead_bytes_ > live_bytes_ + kBlockBytes) compact();
}

void PoEntryStore::store(std::size_t number, const std::string& encoding) {
  // Entry limits keep an encoding far below 4 GiB; a larger one cannot be an entry.
  if (encoding.size() > UINT32_MAX) throw_error(ErrorCode::po_entry_too_large_to_store);
  Slot& slot = slots_[number];
  live_bytes_ -= slot.size;
  live_bytes_ += encoding.size();
  if (slot.size != 0 && encoding.size() <= slot.size) {
    blocks_[slot.block].replace(slot.offset, encoding.size(), encoding);
    dead_bytes_ += slot.size - encoding.size();
    slot.size = static_cast<std::uint32_t>(encoding.size());
    return;
  }
  dead_bytes_ += slot.size;
  if (blocks_.empty() || blocks_.back().size() + encoding.size() > blocks_.back().capacity()) {
    blocks_.emplace_back().reserve(std::max(kBlockBytes, encoding.size()));
  }
  std::string& block = blocks_.back();
  slot = {static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size()),
          static_cast<std::uint32_t>(encoding.size())};
  block.append(encoding);
}

std::string_view PoEntryStore::bytes_of(const Slot& slot) const {
  return std::string_view(blocks_[slot.block]).substr(slot.offset, slot.size);
}

void PoEntryStore::compact() {
  std::vector<std::string> old_blocks = std::move(blocks_);
  blocks_.clear();
  std::vector<Slot> old_slots = slots_;
  live_bytes_ = 0;
  dead_bytes_ = 0;
  for (std::size_t number = 0; number < slots_.size(); ++number) {
    slots_[number] = Slot{};
    const Slot& old = old_slots[number];
    if (old.size == 0) continue;
    encoding_.assign(std::string_view(old_blocks[old.block]).substr(old.offset, old.size));
    store(number, encoding_);
  }
}

void PoEntryStore::for_each(const std::function<void(PoEntry&)>& visit) const {
  for (const Slot& slot : slots_) {
    PoEntry entry = decode_po_entry(bytes_of(slot));
    visit(entry);
  }
}

}  // namespace pavix::po_output
