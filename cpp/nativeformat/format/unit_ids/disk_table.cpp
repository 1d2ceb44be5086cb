#include "unit_ids/disk_table.hpp"

#include <cstring>
#include <limits>
#include <vector>

#include "unit_ids/limits.hpp"

namespace pavix::unit_ids {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kSlotsPerPage = kSlotPageBytes / kSlotBytes;
constexpr int kCacheIndexBits = 13;
static_assert((std::uint64_t{1} << kCacheIndexBits) == kSlotCachePages);

IoError size_overflow() {
  return registry_error(kSizeOverflowMessage);
}

// Capacity at 70 % load.
std::uint64_t capacity(std::uint64_t slot_count) {
  return slot_count * 7 / 10;
}

// Pages far apart in the file land on unrelated cache entries, so the two write streams of
// a growth (near slot i and near slot i + old count) do not evict each other.
std::size_t cache_index(std::uint64_t page) {
  return static_cast<std::size_t>((page * 0x9E3779B97F4A7C15ULL) >> (64 - kCacheIndexBits));
}

}  // namespace

IoResult<std::uint64_t> DiskTable::initial_slot_count(std::uint64_t entries) {
  std::uint64_t needed = entries;
  if (needed >= kSpillHeadroomThreshold) {
    if (needed > kMax / kSpillHeadroomFactor) return size_overflow();
    needed *= kSpillHeadroomFactor;
  }
  std::uint64_t count = kMinSlotCount;
  while (capacity(count) < needed) {
    if (count >= kSlotIndexBound / 2) return size_overflow();
    count *= 2;
  }
  return count;
}

IoResult<std::unique_ptr<DiskTable>> DiskTable::create(std::uint64_t entries,
                                                       const TempFileOpener& open_file,
                                                       KeyHasher hasher) {
  auto count = initial_slot_count(entries);
  if (!count.ok()) return count.error();
  std::unique_ptr<DiskTable> table(new DiskTable());
  auto slot_file = open_file();
  if (!slot_file.ok()) return slot_file.error();
  table->slot_file_ = std::move(slot_file.value());
  table->slot_count_ = count.value();
  if (table->slot_count_ > kMax / kSlotBytes) return size_overflow();
  if (auto error = extend_file(table->slot_file_.get(), table->slot_count_ * kSlotBytes)) {
    return *error;
  }
  auto key_file = open_file();
  if (!key_file.ok()) return key_file.error();
  table->key_file_ = std::move(key_file.value());
  table->open_file_ = open_file;
  table->hash_key_ = draw_hash_key();
  table->hasher_ = hasher;
  table->pages_ = std::make_unique<CachedPage[]>(kSlotCachePages);
  table->page_bytes_ =
      std::make_unique_for_overwrite<unsigned char[]>(kSlotCachePages * kSlotPageBytes);
  table->write_buffer_ = std::make_unique_for_overwrite<char[]>(kKeyWriteBufferBytes);
  table->compare_block_ = std::make_unique_for_overwrite<char[]>(kKeyCompareBlockBytes);
  return table;
}

DiskTable::~DiskTable() = default;

std::optional<IoError> DiskTable::usable() const {
  if (failed_) return registry_error(kDiskUnavailableMessage);
  return std::nullopt;
}

template <class T>
IoResult<T> DiskTable::record_failure(IoResult<T> result) {
  if (!result.ok()) failed_ = true;
  return result;
}

std::optional<IoError> DiskTable::record_failure(std::optional<IoError> error) {
  if (error) failed_ = true;
  return error;
}

// --- Slot file -------------------------------------------------------------------------

IoResult<unsigned char*> DiskTable::slot_bytes(std::uint64_t index) {
  const std::uint64_t page = index / kSlotsPerPage;
  const std::size_t entry = cache_index(page);
  CachedPage& cached = pages_[entry];
  unsigned char* bytes = page_bytes_.get() + entry * kSlotPageBytes;
  if (cached.page != page) {
    if (cached.dirty) {
      if (auto error =
              write_all_at(slot_file_.get(), bytes, kSlotPageBytes, cached.page * kSlotPageBytes)) {
        return *error;
      }
    }
    cached = CachedPage{};
    if (auto error =
            read_exact_at(slot_file_.get(), bytes, kSlotPageBytes, page * kSlotPageBytes)) {
      return *error;
    }
    cached.page = page;
  }
  return bytes + (index % kSlotsPerPage) * kSlotBytes;
}

IoResult<DiskTable::Slot> DiskTable::read_slot(std::uint64_t index) {
  auto bytes = slot_bytes(index);
  if (!bytes.ok()) return bytes.error();
  Slot slot;
  std::memcpy(&slot, bytes.value(), kSlotBytes);
  return slot;
}

std::optional<IoError> DiskTable::write_slot(std::uint64_t index, const Slot& slot) {
  auto bytes = slot_bytes(index);
  if (!bytes.ok()) return bytes.error();
  std::memcpy(bytes.value(), &slot, kSlotBytes);
  pages_[cache_index(index / kSlotsPerPage)].dirty = true;
  return std::nullopt;
}

std::optional<IoError> DiskTable::flush_pages() {
  for (std::size_t entry = 0; entry < kSlotCachePages; ++entry) {
    CachedPage& cached = pages_[entry];
    if (cached.dirty) {
      if (auto error = write_all_at(slot_file_.get(), page_bytes_.get() + entry * kSlotPageBytes,
                                    kSlotPageBytes, cached.page * kSlotPageBytes)) {
        return error;
      }
    }
    cached = CachedPage{};
  }
  return std::nullopt;
}

// --- Key file --------------------------------------------------------------------------

std::optional<IoError> DiskTable::flush_keys() {
  if (buffered_ == 0) return std::nullopt;
  if (auto error = write_all_at(key_file_.get(), write_buffer_.get(), buffered_, flushed_bytes_)) {
    return error;
  }
  flushed_bytes_ += buffered_;
  buffered_ = 0;
  return std::nullopt;
}

std::optional<IoError> DiskTable::append_key(std::string_view key) {
  if (key.size() > kKeyWriteBufferBytes - buffered_) {
    if (auto error = flush_keys()) return error;
  }
  if (key.size() >= kKeyWriteBufferBytes) {
    if (auto error = write_all_at(key_file_.get(), key.data(), key.size(), flushed_bytes_)) {
      return error;
    }
    flushed_bytes_ += key.size();
    return std::nullopt;
  }
  std::memcpy(write_buffer_.get() + buffered_, key.data(), key.size());
  buffered_ += key.size();
  return std::nullopt;
}

IoResult<bool> DiskTable::stored_key_equals(std::uint64_t offset, std::string_view key) {
  std::uint64_t done = 0;
  // The part already in the file, read back in blocks.
  while (done < key.size() && offset + done < flushed_bytes_) {
    const std::uint64_t block = std::min<std::uint64_t>(
        {kKeyCompareBlockBytes, key.size() - done, flushed_bytes_ - (offset + done)});
    if (auto error = read_exact_at(key_file_.get(), compare_block_.get(), block, offset + done)) {
      return *error;
    }
    if (std::memcmp(compare_block_.get(), key.data() + done, block) != 0) return false;
    done += block;
  }
  // The rest is still in the write buffer.
  if (done < key.size()) {
    const std::uint64_t in_buffer = offset + done - flushed_bytes_;
    if (in_buffer + (key.size() - done) > buffered_) {
      return registry_error("failed to fill whole buffer");
    }
    if (std::memcmp(write_buffer_.get() + in_buffer, key.data() + done, key.size() - done) != 0) {
      return false;
    }
  }
  return true;
}

// --- Table -----------------------------------------------------------------------------

IoResult<DiskTable::Probe> DiskTable::lookup(std::string_view key, std::uint64_t hash) {
  const std::uint64_t mask = slot_count_ - 1;
  std::uint64_t index = hash & mask;
  for (std::uint64_t probes = 0; probes < slot_count_; ++probes) {
    auto slot = read_slot(index);
    if (!slot.ok()) return slot.error();
    const Slot& s = slot.value();
    if (s.length_plus_one == 0) return Probe{false, index, s};
    if (s.hash == hash && s.length_plus_one - 1 == key.size()) {
      auto equal = stored_key_equals(s.key_offset, key);
      if (!equal.ok()) return equal.error();
      if (equal.value()) return Probe{true, index, s};
    }
    index = (index + 1) & mask;
  }
  return registry_error(kNoVacantSlotMessage);
}

IoResult<std::uint64_t> DiskTable::find_vacant(std::uint64_t hash) {
  const std::uint64_t mask = slot_count_ - 1;
  std::uint64_t index = hash & mask;
  for (std::uint64_t probes = 0; probes < slot_count_; ++probes) {
    auto slot = read_slot(index);
    if (!slot.ok()) return slot.error();
    if (slot.value().length_plus_one == 0) return index;
    index = (index + 1) & mask;
  }
  return registry_error(kNoVacantSlotMessage);
}

std::optional<IoError> DiskTable::grow() {
  if (slot_count_ >= kSlotIndexBound / 2 || slot_count_ * 2 > kMax / kSlotBytes) {
    return size_overflow();
  }
  const std::uint64_t old_count = slot_count_;
  const std::uint64_t new_count = old_count * 2;
  if (auto error = flush_pages()) return error;
  auto file = open_file_();
  if (!file.ok()) return file.error();
  if (auto error = extend_file(file.value().get(), new_count * kSlotBytes)) return error;
  UniqueFd old_file = std::move(slot_file_);
  slot_file_ = std::move(file.value());
  slot_count_ = new_count;

  // Old slots are read in index order; each lands near its old index or that plus the old
  // count, so the writes into the new file mostly hit the page cache.
  std::vector<unsigned char> block(kGrowthReadBytes);
  const std::uint64_t old_bytes = old_count * kSlotBytes;
  for (std::uint64_t at = 0; at < old_bytes; at += kGrowthReadBytes) {
    const std::uint64_t size = std::min<std::uint64_t>(kGrowthReadBytes, old_bytes - at);
    if (auto error = read_exact_at(old_file.get(), block.data(), size, at)) return error;
    for (std::uint64_t offset = 0; offset < size; offset += kSlotBytes) {
      Slot slot;
      std::memcpy(&slot, block.data() + offset, kSlotBytes);
      if (slot.length_plus_one == 0) continue;
      auto vacant = find_vacant(slot.hash);
      if (!vacant.ok()) return vacant.error();
      if (auto error = write_slot(vacant.value(), slot)) return error;
    }
  }
  return std::nullopt;
}

std::optional<IoError> DiskTable::insert_new(std::string_view key, std::uint64_t hash,
                                             std::uint64_t value,
                                             std::optional<std::uint64_t> vacant) {
  if (key.size() == kMax || used_ == kMax) return size_overflow();
  const std::uint64_t offset = flushed_bytes_ + buffered_;
  if (offset > kMax - key.size()) return size_overflow();
  if (capacity(slot_count_) < used_ + 1) {
    if (auto error = grow()) return error;
    vacant.reset();  // the slot found before the growth belongs to the old file
  }
  if (!vacant) {
    auto found = find_vacant(hash);
    if (!found.ok()) return found.error();
    vacant = found.value();
  }
  if (auto error = append_key(key)) return error;
  if (auto error = write_slot(*vacant, Slot{hash, offset, key.size() + 1, value})) return error;
  ++used_;
  return std::nullopt;
}

std::optional<IoError> DiskTable::insert_absent(std::string_view key, std::uint64_t value) {
  if (auto error = usable()) return error;
  return record_failure(insert_new(key, hasher_(hash_key_, key), value, std::nullopt));
}

IoResult<Registration> DiskTable::register_key(std::string_view key, std::uint64_t value) {
  if (auto error = usable()) return *error;
  const std::uint64_t hash = hasher_(hash_key_, key);
  auto probe = record_failure(lookup(key, hash));
  if (!probe.ok()) return probe.error();
  if (probe.value().found) return Registration{true, probe.value().slot.value};
  if (auto error = record_failure(insert_new(key, hash, value, probe.value().index))) {
    return *error;
  }
  return Registration{false, value};
}

IoResult<bool> DiskTable::contains(std::string_view key) {
  if (auto error = usable()) return *error;
  auto probe = record_failure(lookup(key, hasher_(hash_key_, key)));
  if (!probe.ok()) return probe.error();
  return probe.value().found;
}

IoResult<std::uint64_t> DiskTable::next_suffix(std::string_view key) {
  if (auto error = usable()) return *error;
  auto probe = record_failure(lookup(key, hasher_(hash_key_, key)));
  if (!probe.ok()) return probe.error();
  if (!probe.value().found) return registry_error(kNotRegisteredMessage);
  Slot slot = probe.value().slot;
  if (slot.value >= kMaxSuffixCounter) return registry_error(kSuffixOverflowMessage);
  const std::uint64_t current = slot.value;
  slot.value = current + 1;
  if (auto error = record_failure(write_slot(probe.value().index, slot))) return *error;
  return current;
}

}  // namespace pavix::unit_ids
