// The ids both sides of the registry benchmark use: "unit-" and 16 hexadecimal digits of
// splitmix64(i), generated on the fly so that the benchmark itself holds no id list.
// python_set_peer.py generates the same ids.
#pragma once

#include <cstdint>
#include <string>

namespace pavix::bench {

inline std::uint64_t splitmix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

inline void bench_id(std::uint64_t i, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.assign("unit-");
  const std::uint64_t v = splitmix64(i);
  for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

}  // namespace pavix::bench
