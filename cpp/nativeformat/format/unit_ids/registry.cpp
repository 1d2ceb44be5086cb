/*
 * Registers ids in a memory table until a limit is reached, then copies every entry into a disk
 * table and works there for good. Each operation first checks unavailable_, then picks the table
 * by whether disk_ is set. A prepared key carries the address of the table that hashed it, which
 * tells registration whether the hash can be reused. unique_unit_id builds on registration and the
 * stored counters to turn repeated ids into distinct ones.
 */
#include "unit_ids/registry.hpp"

#include <limits>
#include <vector>

#include "unit_ids/disk_table.hpp"
#include "unit_ids/limits.hpp"

namespace pavix::unit_ids {

UnitIdRegistry::UnitIdRegistry() : UnitIdRegistry(TempFileOpener(open_unnamed_temp_file)) {}

UnitIdRegistry::UnitIdRegistry(TempFileOpener open_file, KeyHasher hasher)
    : open_file_(std::move(open_file)), hasher_(hasher), memory_(draw_hash_key(), hasher) {}

UnitIdRegistry::~UnitIdRegistry() = default;
UnitIdRegistry::UnitIdRegistry(UnitIdRegistry&&) noexcept = default;
UnitIdRegistry& UnitIdRegistry::operator=(UnitIdRegistry&&) noexcept = default;

std::uint64_t UnitIdRegistry::disk_slot_count() const {
  return disk_ ? disk_->slot_count() : 0;
}

std::optional<IoError> UnitIdRegistry::spill() {
  // One entry more than memory holds, to leave room for the key whose registration caused the
  // move; the test keeps the sum from wrapping to 0.
  const std::uint64_t entries = memory_.size() == std::numeric_limits<std::uint64_t>::max()
                                    ? memory_.size()
                                    : memory_.size() + 1;
  auto created = DiskTable::create(entries, open_file_, hasher_);
  std::optional<IoError> failure;
  if (created.ok()) {
    memory_.for_each([&](std::string_view key, std::uint64_t value) {
      // for_each cannot be stopped early, so after the first failure the remaining entries are
      // passed over and that first error is kept.
      if (!failure) failure = created.value()->insert_absent(key, value);
    });
  } else {
    failure = created.error();
  }
  // Memory is emptied whether or not the move worked. After a failure the entries are therefore
  // gone, which is why unavailable_ has to be set before returning.
  memory_ = MemoryTable(draw_hash_key(), hasher_);
  if (failure) {
    unavailable_ = true;
    return failure;
  }
  disk_ = std::move(created.value());
  return std::nullopt;
}

PreparedKey UnitIdRegistry::prepare_unit_id(std::string_view key) const {
  if (unavailable_) return {};
  if (disk_) {
    const std::uint64_t hash = disk_->hash(key);
    disk_->prefetch(hash);
    return {hash, disk_.get()};
  }
  const std::uint64_t hash = memory_.hash(key);
  memory_.prefetch(hash);
  return {hash, &memory_};
}

IoResult<Registration> UnitIdRegistry::register_unit_id(std::string_view key, std::uint64_t value) {
  return register_unit_id(key, value, PreparedKey{});
}

IoResult<Registration> UnitIdRegistry::register_unit_id(std::string_view key, std::uint64_t value,
                                                        const PreparedKey& prepared) {
  if (unavailable_) return registry_error(ErrorCode::unit_id_registry_unavailable);
  if (!disk_) {
    // Each table draws its own hash key, so a hash taken for another table would probe the wrong
    // slots; without a match the key is hashed here.
    const std::uint64_t hash = prepared.table == &memory_ ? prepared.hash : memory_.hash(key);
    if (const std::uint64_t* stored = memory_.find(key, hash)) return Registration{true, *stored};
    // Comparing the key's size with the room left avoids a sum that could overflow, and the test
    // keeps the subtraction from going below 0.
    const std::uint64_t room =
        memory_.key_bytes() < kMaxMemoryKeyBytes ? kMaxMemoryKeyBytes - memory_.key_bytes() : 0;
    if (memory_.size() < kMaxMemoryKeys && key.size() <= room) {
      memory_.insert(key, hash, value);
      return Registration{false, value};
    }
    // The new key is not stored yet when the move succeeds; it goes on to the disk table below.
    if (auto error = spill()) return *error;
  }
  if (prepared.table == disk_.get()) return disk_->register_key(key, prepared.hash, value);
  return disk_->register_key(key, value);
}

IoResult<bool> UnitIdRegistry::unit_id_is_registered(std::string_view key) {
  if (unavailable_) return registry_error(ErrorCode::unit_id_registry_unavailable);
  if (disk_) return disk_->contains(key);
  return memory_.find(key, memory_.hash(key)) != nullptr;
}

IoResult<std::uint64_t> UnitIdRegistry::next_unit_id_suffix(std::string_view key) {
  if (unavailable_) return registry_error(ErrorCode::unit_id_registry_unavailable);
  if (disk_) return disk_->next_suffix(key);
  std::uint64_t* stored = memory_.find(key, memory_.hash(key));
  if (stored == nullptr) return registry_error(ErrorCode::unit_id_not_registered);
  if (*stored >= kMaxSuffixCounter) return registry_error(ErrorCode::unit_id_suffix_overflow);
  // The old value is returned and the next one stored: a key registered with 2 answers 2, then 3.
  return (*stored)++;
}

IoResult<std::string> unique_unit_id(UnitIdRegistry& registry, std::string id) {
  return unique_unit_id(registry, std::move(id), PreparedKey{});
}

IoResult<std::string> unique_unit_id(UnitIdRegistry& registry, std::string id,
                                     const PreparedKey& prepared) {
  constexpr std::uint64_t kFirstSuffix = 2;
  auto first = registry.register_unit_id(id, kFirstSuffix, prepared);
  if (!first.ok()) return first.error();
  if (!first.value().already_present) return id;
  // The counter advances even when a candidate turns out to be taken, so each round tries a higher
  // suffix. Candidates have counters of their own, so a second a#2 is tried as a#2#2.
  for (;;) {
    auto suffix = registry.next_unit_id_suffix(id);
    if (!suffix.ok()) return suffix.error();
    std::string candidate(id);
    candidate += '#';
    candidate += std::to_string(suffix.value());
    auto registered = registry.register_unit_id(candidate, kFirstSuffix);
    if (!registered.ok()) return registered.error();
    if (!registered.value().already_present) return candidate;
  }
}

}  // namespace pavix::unit_ids
