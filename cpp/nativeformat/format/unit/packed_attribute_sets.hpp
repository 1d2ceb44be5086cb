// The process-wide table of the attribute sets packed codes name by index (see
// packed_tags.hpp): placeholders repeat the same few sets in unit after unit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "unit/unit_record.hpp"

namespace pavix::unit {

inline constexpr std::size_t kMostAttributeSets = 4096;

// The index of `pairs`, whose packed text is `key`, added when new; nullopt when the table is
// full and lacks them.
std::optional<std::size_t> packed_attribute_set_index(const StringPairs& pairs,
                                                      const std::string& key);
// The same for pairs given as views: the set is copied only when it is added.
std::optional<std::size_t> packed_attribute_set_index(
    std::span<const std::pair<std::string_view, std::string_view>> pairs, const std::string& key);

// The index of `pairs` as the two above give it, found first among the sets this thread met
// last, without a lock and without packing them; `packed(key)` writes their packed text into
// `key` when the table itself must be asked.
template <class Pack>
std::optional<std::size_t> packed_attribute_set_index_cached(
    std::span<const std::pair<std::string_view, std::string_view>> pairs, Pack packed);

// The set at `index`; throws std::runtime_error for an index the table does not hold. The
// table is only ever appended to, so the set stays where it is for the process.
const StringPairs& packed_attribute_set(std::size_t index);

namespace detail {

// The sets this thread met last, by a hash of their pairs: a hit is checked against the
// table's set, so a collision only costs the table's own look-up.
class RecentAttributeSets {
 public:
  using Views = std::span<const std::pair<std::string_view, std::string_view>>;

  // The index of `pairs` when this thread met them last, else none.
  std::optional<std::size_t> find(Views pairs, std::uint64_t hash) const;
  void remember(std::uint64_t hash, std::size_t index);
  static std::uint64_t hash_of(Views pairs);

 private:
  struct Entry {
    std::uint64_t hash = 0;
    std::size_t index_plus_one = 0;  // 0: empty
  };
  static constexpr std::size_t kEntries = 256;
  std::array<Entry, kEntries> entries_{};
};

RecentAttributeSets& recent_attribute_sets();

}  // namespace detail

template <class Pack>
std::optional<std::size_t> packed_attribute_set_index_cached(
    std::span<const std::pair<std::string_view, std::string_view>> pairs, Pack packed) {
  detail::RecentAttributeSets& recent = detail::recent_attribute_sets();
  const std::uint64_t hash = detail::RecentAttributeSets::hash_of(pairs);
  if (const auto found = recent.find(pairs, hash)) return found;
  const std::string& key = packed();
  const std::optional<std::size_t> index = packed_attribute_set_index(pairs, key);
  if (index) recent.remember(hash, *index);
  return index;
}

}  // namespace pavix::unit
