// The registry's table once it has spilled: open addressing with linear probing over two
// unnamed temporary files. The slot file is an array of 32-byte slots (hash, key offset,
// key length + 1, value; 0 as length marks a vacant slot) read and written through a small
// page cache; the key file holds every key's bytes back to back, appended through a write
// buffer. Load stays at or below 70 % by doubling the slot file. New entries gather in a
// bounded in-memory batch and reach the slot file in slot order once it is full; from then on
// a filter over every key, sized with the table, answers most lookups of absent keys without
// reading the slot file.
// Memory use is bounded, not constant: the page cache, the batch with its index and the
// filter grow with the number of keys (a few tens of bytes per key) until each reaches its
// cap in limits.hpp: 8 MiB of pages, 32 MiB of batch, 16 MiB of batch index and 16 MiB of
// filter, about 72 MiB in all, reached at around a million keys; beyond that it stays flat.
// The write buffer and the comparison block are fixed.
//
// Every failure is an IoError. Any failure of a file operation, a size overflow or a full
// table marks the table failed, after which every operation answers "unit ID registry disk
// table is unavailable after an I/O failure"; an unknown key or an exhausted counter in
// `next_suffix` changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "unit_ids/io_error.hpp"
#include "unit_ids/keyed_hash.hpp"
#include "unit_ids/registration.hpp"
#include "unit_ids/temp_file.hpp"
#include "unit_ids/zeroed_array.hpp"

namespace pavix::unit_ids {

class DiskTable {
 public:
  // The slot count for a table that must hold `entries` keys at no more than 70 % load: a
  // power of two, at least 1024; from 4096 entries on, room for eight times as many.
  static IoResult<std::uint64_t> initial_slot_count(std::uint64_t entries);

  // Creates both files (through `open_file`) with room for `entries` keys and a fresh hash key.
  static IoResult<std::unique_ptr<DiskTable>> create(std::uint64_t entries,
                                                     const TempFileOpener& open_file,
                                                     KeyHasher hasher);

  ~DiskTable();

  // Adds a key the caller knows to be absent (used when the memory table moves here).
  std::optional<IoError> insert_absent(std::string_view key, std::uint64_t value);

  IoResult<Registration> register_key(std::string_view key, std::uint64_t value);
  // The same with the key's `hash()` computed before.
  IoResult<Registration> register_key(std::string_view key, std::uint64_t hash,
                                      std::uint64_t value);

  // The table's hash of a key, and a request to the processor to bring the places a lookup of
  // it reads first (its filter block, its batch index slot) into its cache.
  std::uint64_t hash(std::string_view key) const { return hasher_(hash_key_, key); }
  void prefetch(std::uint64_t hash) const;
  IoResult<bool> contains(std::string_view key);
  // The stored value, and value + 1 stored in its place.
  IoResult<std::uint64_t> next_suffix(std::string_view key);

  std::uint64_t slot_count() const { return slot_count_; }
  std::uint64_t used() const { return used_; }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint64_t key_offset = 0;
    std::uint64_t length_plus_one = 0;
    std::uint64_t value = 0;
  };
  struct Probe {
    bool found = false;
    bool pending = false;     // found among the entries not yet in the slot file
    std::uint64_t index = 0;  // the key's slot, or its place in the batch
    Slot slot;
  };
  struct CachedPage {
    std::uint64_t page = ~std::uint64_t{0};  // page number in the slot file, or none
    bool dirty = false;
  };

  DiskTable() = default;

  std::optional<IoError> usable() const;
  template <class T>
  IoResult<T> record_failure(IoResult<T> result);
  std::optional<IoError> record_failure(std::optional<IoError> error);

  IoResult<Probe> lookup(std::string_view key, std::uint64_t hash);
  IoResult<std::uint64_t> find_vacant(std::uint64_t hash);
  std::optional<IoError> insert_new(std::string_view key, std::uint64_t hash, std::uint64_t value);
  std::optional<IoError> grow();
  // Copies every occupied slot of the old file into the (new, larger) table.
  std::optional<IoError> copy_slots(int old_file, std::uint64_t old_count, bool refill_filter);

  // The batch of entries not yet in the slot file.
  IoResult<Probe> find_pending(std::string_view key, std::uint64_t hash);
  std::optional<IoError> write_pending();

  // Notes the newest entry of the batch in the index; `resize_pending_index` makes a new index
  // of `slots` slots over the whole batch (the caller keeps it at most half full).
  void index_pending(std::uint64_t hash);
  void resize_pending_index(std::uint64_t slots);

  // The filter: false means the key was never added. It is built when the first batch is
  // written (until then the batch holds every entry, and `build_filter` notes them all) and
  // made anew, larger, when the table doubles, up to its largest size.
  bool filter_built() const { return filter_.get() != nullptr; }
  void build_filter();
  void note_pending_in_filter();
  void note_in_filter(std::uint64_t hash);
  bool filter_may_hold(std::uint64_t hash) const;

  // Entries already written to the slot file (the others wait in the batch).
  bool slot_file_holds_entries() const { return used_ > pending_.size(); }

  // Slot file, through the page cache.
  IoResult<unsigned char*> slot_bytes(std::uint64_t index);
  IoResult<Slot> read_slot(std::uint64_t index);
  std::optional<IoError> write_slot(std::uint64_t index, const Slot& slot);
  std::optional<IoError> flush_pages();

  // Key file, through the write buffer.
  std::optional<IoError> append_key(std::string_view key);
  IoResult<bool> stored_key_equals(std::uint64_t offset, std::string_view key);
  std::optional<IoError> flush_keys();

  TempFileOpener open_file_;
  HashKey hash_key_;
  KeyHasher hasher_ = keyed_hash;
  UniqueFd slot_file_;
  std::uint64_t slot_count_ = 0;
  std::uint64_t used_ = 0;
  std::unique_ptr<CachedPage[]> pages_;
  std::unique_ptr<unsigned char[]> page_bytes_;
  // While a growth fills the new slot file: true for each page that has not been in the
  // cache yet, which therefore reads as zeros without a system call. Empty otherwise.
  std::vector<bool> zero_pages_;
  std::vector<Slot> pending_;
  // Per index slot: the high half of the entry's hash, then its batch position + 1 (0 marks
  // a vacant index slot), so a probe rarely touches an entry that is not the key's.
  ZeroedWords pending_index_;
  std::uint64_t pending_index_slots_ = 0;  // a power of two
  ZeroedWords filter_;
  int filter_block_bits_ = 0;  // the filter has 2^bits blocks

  UniqueFd key_file_;
  std::unique_ptr<char[]> write_buffer_;
  std::uint64_t buffered_ = 0;       // bytes in the write buffer
  std::uint64_t flushed_bytes_ = 0;  // bytes of key data already in the file
  std::unique_ptr<char[]> compare_block_;

  bool failed_ = false;
};

}  // namespace pavix::unit_ids
