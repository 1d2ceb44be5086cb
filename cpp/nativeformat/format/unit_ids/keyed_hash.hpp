// SipHash, the keyed 64-bit hash of the registry's tables. Keys are drawn per table from a
// process secret, so ids read from a hostile file cannot be chosen to collide.
#pragma once

#include <cstdint>
#include <string_view>

namespace pavix::unit_ids {

struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash with `compression_rounds` rounds per 8-byte block and `finalization_rounds` at the
// end. The tables use the 1-3 variant; 2-4 is the reference variant with published vectors.
template <int compression_rounds, int finalization_rounds>
std::uint64_t siphash(HashKey key, std::string_view bytes);

inline std::uint64_t keyed_hash(HashKey key, std::string_view bytes) {
  return siphash<1, 3>(key, bytes);
}

// The hash the tables use; tests substitute a degenerate one to force collisions.
using KeyHasher = std::uint64_t (*)(HashKey, std::string_view);

// A fresh, unpredictable key: derived from a secret drawn once per process from the system's
// random source, and a counter, so creating a registry costs no system call. Never fails: if
// the system has no random source, the secret falls back to the clock and addresses.
HashKey draw_hash_key();

}  // namespace pavix::unit_ids
