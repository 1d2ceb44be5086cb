/*
 * Hashes byte strings with SipHash and draws the keys for it. Input is mixed into four 64-bit
 * words, eight bytes at a time, followed by a closing word that holds the tail and length. Drawing
 * a key runs the same hash over a counter, keyed by a secret made on the first draw; that secret
 * and the counter are the only state shared between calls.
 */
#include "unit_ids/keyed_hash.hpp"

#include <sys/random.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>

namespace pavix::unit_ids {
namespace {

inline std::uint64_t rotl(std::uint64_t x, int b) {
  // `b` must lie in 1..63: at 0 the right shift would be by 64, which is undefined.
  return (x << b) | (x >> (64 - b));
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
};

inline std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  // Swapping on big-endian machines gives the same hash for the same bytes on either byte order.
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

HashKey process_secret() {
  static const HashKey secret = [] {
    HashKey key;
    unsigned char bytes[16];
    // GRND_NONBLOCK makes the call fail rather than wait; an error or a short count takes the
    // fallback.
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bytes)) {
      std::memcpy(&key.k0, bytes, 8);
      std::memcpy(&key.k1, bytes + 8, 8);
    } else {
      // No entropy available yet (very early boot): still differs per run and per process.
      const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
      key.k0 = static_cast<std::uint64_t>(now) ^ reinterpret_cast<std::uintptr_t>(&key);
      key.k1 = rotl(key.k0, 29) ^ 0x9E3779B97F4A7C15ULL ^ reinterpret_cast<std::uintptr_t>(&now);
    }
    return key;
  }();
  return secret;
}

}  // namespace

template <int compression_rounds, int finalization_rounds>
std::uint64_t siphash(HashKey key, std::string_view bytes) {
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
             key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t length = bytes.size();
  const std::size_t whole = length & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = load_le64(data + i);
    s.v3 ^= m;
    for (int r = 0; r < compression_rounds; ++r) s.round();
    s.v0 ^= m;
  }
  // The length in the top byte keeps inputs differing only in trailing zero bytes apart. For 13
  // bytes, `whole` is 8, the top byte is 13 and bytes 8 to 12 fill bits 0 to 39.
  std::uint64_t last = static_cast<std::uint64_t>(length & 0xff) << 56;
  for (std::size_t i = 0; i < (length & 7); ++i) {
    last |= static_cast<std::uint64_t>(data[whole + i]) << (8 * i);
  }
  s.v3 ^= last;
  for (int r = 0; r < compression_rounds; ++r) s.round();
  s.v0 ^= last;
  s.v2 ^= 0xff;
  for (int r = 0; r < finalization_rounds; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The template body is visible only here, so other round counts would not link without their own
// instantiation.
template std::uint64_t siphash<1, 3>(HashKey, std::string_view);
template std::uint64_t siphash<2, 4>(HashKey, std::string_view);

HashKey draw_hash_key() {
  static std::atomic<std::uint64_t> counter{0};
  // Relaxed order suffices: only the distinctness of `n` matters.
  const std::uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
  const HashKey secret = process_secret();
  char block[9];
  std::memcpy(block, &n, 8);
  block[8] = 0;
  const std::uint64_t k0 = siphash<2, 4>(secret, std::string_view(block, 9));
  // Changing the ninth byte gives the second half a different message under the same counter
  // value.
  block[8] = 1;
  const std::uint64_t k1 = siphash<2, 4>(secret, std::string_view(block, 9));
  return {k0, k1};
}

}  // namespace pavix::unit_ids
