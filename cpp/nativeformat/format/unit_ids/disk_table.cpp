#include "unit_ids/disk_table.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "unit_ids/limits.hpp"

namespace pavix::unit_ids {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kSlotsPerPage = kSlotPageBytes / kSlotBytes;
constexpr int kCacheIndexBits = 11;
static_assert((std::uint64_t{1} << kCacheIndexBits) == kSlotCachePages);

IoError size_overflow() {
  return registry_error(ErrorCode::unit_id_registry_size_overflow);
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

// Slots a lookup reads at once from a page outside the cache: a probe sequence at 70 % load
// is mostly shorter.
constexpr std::uint64_t kProbeRunSlots = 8;

// Slots a batch write reads and writes at once (1 MiB).
constexpr std::uint64_t kMergeWindowSlots = 32768;

constexpr std::uint64_t kFilterWordsPerBlock = 8;  // 512 bits: one cache line

// How many keys ahead a pass over many keys asks for their filter blocks.
constexpr std::size_t kFilterPrefetchAhead = 16;

// log2 of the filter's block count for a table of `slot_count` slots (a power of two).
int filter_block_bits(std::uint64_t slot_count) {
  const std::uint64_t blocks =
      std::clamp<std::uint64_t>(slot_count / kSlotsPerFilterBlock, 1, kFilterBlocks);
  return std::countr_zero(blocks);
}

// The filter's block and bits come from a remix of the key's hash, so they are independent
// of the low bits that place the key in the slot file and in the batch index.
std::uint64_t filter_mix(std::uint64_t hash) {
  hash = (hash ^ (hash >> 31)) * 0xBF58476D1CE4E5B9ULL;
  return hash ^ (hash >> 29);
}

// The block comes from the top bits of the remixed hash; a filter of one block uses none.
std::uint64_t* filter_block(const ZeroedWords& filter, int block_bits, std::uint64_t mixed) {
  const std::uint64_t block = block_bits == 0 ? 0 : mixed >> (64 - block_bits);
  return filter.get() + block * kFilterWordsPerBlock;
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
  table->pending_.reserve(kPendingEntries);
  table->resize_pending_index(kMinPendingIndexSlots);
  return table;
}

DiskTable::~DiskTable() = default;

std::optional<IoError> DiskTable::usable() const {
  if (failed_) return registry_error(ErrorCode::unit_id_disk_table_unavailable);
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
    if (!zero_pages_.empty() && zero_pages_[page]) {
      // Not yet in the cache since the file was made: all zeros, no need to ask the file.
      // Once cached, the page reaches the file when it leaves the cache, so from now on it
      // is read from there.
      std::memset(bytes, 0, kSlotPageBytes);
      zero_pages_[page] = false;
    } else if (auto error =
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
      return registry_error(ErrorCode::unit_id_short_read);
    }
    if (std::memcmp(write_buffer_.get() + in_buffer, key.data() + done, key.size() - done) != 0) {
      return false;
    }
  }
  return true;
}

// --- Table -----------------------------------------------------------------------------

// --- Filter and batch ------------------------------------------------------------------

void DiskTable::build_filter() {
  const int bits = filter_block_bits(slot_count_);
  filter_ = ZeroedWords((std::uint64_t{1} << bits) * kFilterWordsPerBlock);
  filter_block_bits_ = bits;
  note_pending_in_filter();
}

void DiskTable::note_pending_in_filter() {
  // The blocks are scattered over a filter far larger than the processor's caches: each is
  // asked for a few entries ahead of its turn.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (i + kFilterPrefetchAhead < pending_.size()) {
      __builtin_prefetch(filter_block(filter_, filter_block_bits_,
                                      filter_mix(pending_[i + kFilterPrefetchAhead].hash)));
    }
    note_in_filter(pending_[i].hash);
  }
}

void DiskTable::note_in_filter(std::uint64_t hash) {
  const std::uint64_t mixed = filter_mix(hash);
  std::uint64_t* block = filter_block(filter_, filter_block_bits_, mixed);
  for (int i = 0; i < kFilterBitsPerKey; ++i) {
    const unsigned bit = static_cast<unsigned>(mixed >> (9 * i)) & 511u;
    block[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
}

bool DiskTable::filter_may_hold(std::uint64_t hash) const {
  const std::uint64_t mixed = filter_mix(hash);
  const std::uint64_t* block = filter_block(filter_, filter_block_bits_, mixed);
  for (int i = 0; i < kFilterBitsPerKey; ++i) {
    const unsigned bit = static_cast<unsigned>(mixed >> (9 * i)) & 511u;
    if ((block[bit >> 6] & (std::uint64_t{1} << (bit & 63))) == 0) return false;
  }
  return true;
}

void DiskTable::resize_pending_index(std::uint64_t slots) {
  pending_index_ = ZeroedWords(slots);
  pending_index_slots_ = slots;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const std::uint64_t mask = slots - 1;
    std::uint64_t at = pending_[i].hash & mask;
    while (pending_index_[at] != 0) at = (at + 1) & mask;
    pending_index_[at] = (pending_[i].hash >> 32) << 32 | (i + 1);
  }
}

// Called after the entry was appended to the batch (the index has room for it).
void DiskTable::index_pending(std::uint64_t hash) {
  const std::uint64_t mask = pending_index_slots_ - 1;
  std::uint64_t at = hash & mask;
  while (pending_index_[at] != 0) at = (at + 1) & mask;
  pending_index_[at] = (hash >> 32) << 32 | pending_.size();
}

IoResult<DiskTable::Probe> DiskTable::find_pending(std::string_view key, std::uint64_t hash) {
  const std::uint64_t mask = pending_index_slots_ - 1;
  const std::uint64_t tag = hash >> 32;
  for (std::uint64_t at = hash & mask; pending_index_[at] != 0; at = (at + 1) & mask) {
    if ((pending_index_[at] >> 32) != tag) continue;
    const std::uint64_t position = (pending_index_[at] & 0xFFFFFFFFu) - 1;
    const Slot& s = pending_[position];
    if (s.hash == hash && s.length_plus_one - 1 == key.size()) {
      auto equal = stored_key_equals(s.key_offset, key);
      if (!equal.ok()) return equal.error();
      if (equal.value()) return Probe{true, true, position, s};
    }
  }
  return Probe{};
}

// Sorted by home slot, the batch walks the slot file once from start to end through a window
// of consecutive slots that is read and written in large blocks. An entry whose probe runs
// past the window's end continues in the next window; one whose probe wraps past the last
// slot (rare: only near the end of the file) is placed through the page cache instead.
std::optional<IoError> DiskTable::write_pending() {
  // From the first batch on, lookups need the filter: every entry so far is in this batch.
  if (!filter_built()) build_filter();
  const std::uint64_t mask = slot_count_ - 1;
  std::sort(pending_.begin(), pending_.end(),
            [mask](const Slot& a, const Slot& b) { return (a.hash & mask) < (b.hash & mask); });
  // The window works on the file itself, so the cache must hold no newer or older copy.
  if (auto error = flush_pages()) return error;
  std::vector<Slot> window(std::min(kMergeWindowSlots, slot_count_));
  std::uint64_t start = 0;
  std::uint64_t size = 0;  // 0: no window loaded
  bool changed = false;
  auto store = [&]() -> std::optional<IoError> {
    if (!changed) return std::nullopt;
    changed = false;
    return write_all_at(slot_file_.get(), window.data(), size * kSlotBytes, start * kSlotBytes);
  };
  auto load = [&](std::uint64_t first) -> std::optional<IoError> {
    if (auto error = store()) return error;
    start = first;
    size = std::min<std::uint64_t>(window.size(), slot_count_ - first);
    return read_exact_at(slot_file_.get(), window.data(), size * kSlotBytes, start * kSlotBytes);
  };
  std::size_t next = 0;
  for (; next < pending_.size(); ++next) {
    const Slot& slot = pending_[next];
    // Slots between an earlier entry's home and the window start are all occupied, so a
    // probe from a home behind the window may begin at the window start.
    std::uint64_t index = std::max(slot.hash & mask, start);
    if (size == 0 || index >= start + size) {
      if (auto error = load(index - index % window.size())) return error;
    }
    while (window[index - start].length_plus_one != 0) {
      if (++index == start + size) {
        if (index == slot_count_) break;
        if (auto error = load(index)) return error;
      }
    }
    if (index == slot_count_) break;  // wraps: finish through the cache
    window[index - start] = slot;
    changed = true;
  }
  if (auto error = store()) return error;
  for (; next < pending_.size(); ++next) {
    auto vacant = find_vacant(pending_[next].hash);
    if (!vacant.ok()) return vacant.error();
    if (auto error = write_slot(vacant.value(), pending_[next])) return error;
  }
  pending_.clear();
  resize_pending_index(kMinPendingIndexSlots);
  return std::nullopt;
}

// --- Lookup ----------------------------------------------------------------------------

IoResult<DiskTable::Probe> DiskTable::lookup(std::string_view key, std::uint64_t hash) {
  // The filter holds the waiting keys too, so most absent keys cost neither probe. Before the
  // first batch is written there is no filter: the batch index alone answers, with one probe.
  if (filter_built() && !filter_may_hold(hash)) return Probe{};
  if (!pending_.empty()) {
    auto pending = find_pending(key, hash);
    if (!pending.ok() || pending.value().found) return pending;
  }
  // Until the first batch is written the slot file holds nothing worth reading.
  if (!slot_file_holds_entries()) return Probe{};
  const std::uint64_t mask = slot_count_ - 1;
  std::uint64_t index = hash & mask;
  // Slots of pages the cache does not hold are read a short run at a time, straight from the
  // file: in a table much larger than the cache a lookup would otherwise copy a whole page
  // for one or two slots. A run never leaves its page, so a cached (possibly newer) copy of
  // the next page still takes precedence.
  Slot run[kProbeRunSlots];
  std::uint64_t run_start = 0;
  std::uint64_t run_size = 0;
  for (std::uint64_t probes = 0; probes < slot_count_; ++probes) {
    Slot s;
    const std::uint64_t page = index / kSlotsPerPage;
    if (index - run_start < run_size) {
      s = run[index - run_start];
    } else if (pages_[cache_index(page)].page == page) {
      auto slot = read_slot(index);
      if (!slot.ok()) return slot.error();
      s = slot.value();
    } else {
      run_start = index;
      run_size = std::min<std::uint64_t>(kProbeRunSlots, kSlotsPerPage - index % kSlotsPerPage);
      if (auto error =
              read_exact_at(slot_file_.get(), run, run_size * kSlotBytes, index * kSlotBytes)) {
        return *error;
      }
      s = run[0];
    }
    if (s.length_plus_one == 0) return Probe{};
    if (s.hash == hash && s.length_plus_one - 1 == key.size()) {
      auto equal = stored_key_equals(s.key_offset, key);
      if (!equal.ok()) return equal.error();
      if (equal.value()) return Probe{true, false, index, s};
    }
    index = (index + 1) & mask;
  }
  return registry_error(ErrorCode::unit_id_no_vacant_slot);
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
  return registry_error(ErrorCode::unit_id_no_vacant_slot);
}

std::optional<IoError> DiskTable::grow() {
  if (slot_count_ >= kSlotIndexBound / 2 || slot_count_ * 2 > kMax / kSlotBytes) {
    return size_overflow();
  }
  const std::uint64_t old_count = slot_count_;
  const std::uint64_t new_count = old_count * 2;
  // A larger table gets a larger filter, made before anything changes (so running out of
  // memory leaves the table as it was); every key is noted again, the waiting ones below and
  // the others as they are copied.
  const int filter_bits = filter_block_bits(new_count);
  const bool refill_filter = filter_built() && filter_bits != filter_block_bits_;
  ZeroedWords larger_filter;
  if (refill_filter)
    larger_filter = ZeroedWords((std::uint64_t{1} << filter_bits) * kFilterWordsPerBlock);
  // Entries still waiting in the batch are placed when it is written, in the new table's
  // order; an old file without entries has nothing to copy.
  const bool copy = slot_file_holds_entries();
  std::vector<bool> zero_pages(copy ? new_count * kSlotBytes / kSlotPageBytes : 0, true);
  if (auto error = flush_pages()) return error;
  auto file = open_file_();
  if (!file.ok()) return file.error();
  if (auto error = extend_file(file.value().get(), new_count * kSlotBytes)) return error;
  UniqueFd old_file = std::move(slot_file_);
  slot_file_ = std::move(file.value());
  slot_count_ = new_count;
  if (refill_filter) {
    filter_ = std::move(larger_filter);
    filter_block_bits_ = filter_bits;
    note_pending_in_filter();
  }
  if (!copy) return std::nullopt;
  zero_pages_ = std::move(zero_pages);
  auto result = copy_slots(old_file.get(), old_count, refill_filter);
  zero_pages_.clear();
  zero_pages_.shrink_to_fit();
  return result;
}

std::optional<IoError> DiskTable::copy_slots(int old_file, std::uint64_t old_count,
                                             bool refill_filter) {
  // Old slots are read in index order; each lands near its old index or that plus the old
  // count, so the writes into the new file mostly hit the page cache.
  std::vector<unsigned char> block(kGrowthReadBytes);
  const std::uint64_t old_bytes = old_count * kSlotBytes;
  for (std::uint64_t at = 0; at < old_bytes; at += kGrowthReadBytes) {
    const std::uint64_t size = std::min<std::uint64_t>(kGrowthReadBytes, old_bytes - at);
    if (auto error = read_exact_at(old_file, block.data(), size, at)) return error;
    for (std::uint64_t offset = 0; offset < size; offset += kSlotBytes) {
      Slot slot;
      std::memcpy(&slot, block.data() + offset, kSlotBytes);
      if (refill_filter && offset + kFilterPrefetchAhead * kSlotBytes < size) {
        std::uint64_t ahead_hash;
        std::memcpy(&ahead_hash, block.data() + offset + kFilterPrefetchAhead * kSlotBytes,
                    sizeof ahead_hash);
        __builtin_prefetch(filter_block(filter_, filter_block_bits_, filter_mix(ahead_hash)));
      }
      if (slot.length_plus_one == 0) continue;
      if (refill_filter) note_in_filter(slot.hash);
      auto vacant = find_vacant(slot.hash);
      if (!vacant.ok()) return vacant.error();
      if (auto error = write_slot(vacant.value(), slot)) return error;
    }
  }
  return std::nullopt;
}

std::optional<IoError> DiskTable::insert_new(std::string_view key, std::uint64_t hash,
                                             std::uint64_t value) {
  if (key.size() == kMax || used_ == kMax) return size_overflow();
  const std::uint64_t offset = flushed_bytes_ + buffered_;
  if (offset > kMax - key.size()) return size_overflow();
  if (capacity(slot_count_) < used_ + 1) {
    if (auto error = grow()) return error;
  }
  // Room in the batch index first: running out of memory there changes nothing.
  if ((pending_.size() + 1) * 2 > pending_index_slots_ &&
      pending_index_slots_ < kPendingIndexSlots) {
    resize_pending_index(pending_index_slots_ * 2);
  }
  if (auto error = append_key(key)) return error;
  pending_.push_back(Slot{hash, offset, key.size() + 1, value});
  index_pending(hash);
  if (filter_built()) note_in_filter(hash);
  ++used_;
  if (pending_.size() == kPendingEntries) return write_pending();
  return std::nullopt;
}

std::optional<IoError> DiskTable::insert_absent(std::string_view key, std::uint64_t value) {
  if (auto error = usable()) return error;
  return record_failure(insert_new(key, hasher_(hash_key_, key), value));
}

void DiskTable::prefetch(std::uint64_t hash) const {
  if (filter_built())
    __builtin_prefetch(filter_block(filter_, filter_block_bits_, filter_mix(hash)));
  if (!pending_.empty())
    __builtin_prefetch(pending_index_.get() + (hash & (pending_index_slots_ - 1)));
}

IoResult<Registration> DiskTable::register_key(std::string_view key, std::uint64_t value) {
  return register_key(key, hasher_(hash_key_, key), value);
}

IoResult<Registration> DiskTable::register_key(std::string_view key, std::uint64_t hash,
                                               std::uint64_t value) {
  if (auto error = usable()) return *error;
  auto probe = record_failure(lookup(key, hash));
  if (!probe.ok()) return probe.error();
  if (probe.value().found) return Registration{true, probe.value().slot.value};
  if (auto error = record_failure(insert_new(key, hash, value))) {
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
  if (!probe.value().found) return registry_error(ErrorCode::unit_id_not_registered);
  Slot slot = probe.value().slot;
  if (slot.value >= kMaxSuffixCounter) return registry_error(ErrorCode::unit_id_suffix_overflow);
  const std::uint64_t current = slot.value;
  slot.value = current + 1;
  if (probe.value().pending) {
    pending_[probe.value().index].value = slot.value;
    return current;
  }
  if (auto error = record_failure(write_slot(probe.value().index, slot))) return *error;
  return current;
}

}  // namespace pavix::unit_ids
