/*
 * Computes the digest in one call over the whole input. Full 64-byte blocks are processed where
 * they lie, then the remainder is padded in a local buffer and processed the same way. The four
 * state words carry the result from block to block, so blocks must be taken in order.
 */
#include "db/md5.hpp"

#include <cstdint>
#include <cstring>

namespace pavix::db {
namespace {

// The integer parts of 2^32 * |sin(i + 1)|, and each step's rotation (RFC 1321).
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// `bits` must lie between 1 and 31, since a shift by 32 is undefined; kShift holds 4 to 23.
std::uint32_t rotate_left(std::uint32_t x, int bits) {
  return (x << bits) | (x >> (32 - bits));
}

void process_block(std::uint32_t state[4], const unsigned char* block) {
  std::uint32_t words[16];
  // Words are put together byte by byte, lowest first, so the result does not depend on the
  // machine's byte order.
  for (int i = 0; i < 16; ++i)
    words[i] = std::uint32_t(block[i * 4]) | std::uint32_t(block[i * 4 + 1]) << 8 |
               std::uint32_t(block[i * 4 + 2]) << 16 | std::uint32_t(block[i * 4 + 3]) << 24;
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    std::uint32_t mixed;
    int word;
    if (round == 0) {
      mixed = (b & c) | (~b & d);
      word = i;
    } else if (round == 1) {
      mixed = (d & b) | (~d & c);
      // Each round visits all 16 words in its own order: here step 16 takes word 1 and step 17
      // takes word 6.
      word = (5 * i + 1) % 16;
    } else if (round == 2) {
      mixed = b ^ c ^ d;
      word = (3 * i + 5) % 16;
    } else {
      mixed = c ^ (b | ~d);
      word = (7 * i) % 16;
    }
    // The old d is kept because it becomes a, while the old a is still needed for the new b.
    const std::uint32_t next = d;
    d = c;
    c = b;
    b += rotate_left(a + mixed + kSine[i] + words[word], kShift[round][i % 4]);
    a = next;
  }
  // The block's result is added to the state it started from; unsigned addition wraps at 2^32 as
  // the algorithm requires.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

std::array<unsigned char, 16> md5_digest(std::string_view bytes) {
  std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // 130 bytes give 128 here and leave a rest of 2.
  std::size_t whole = bytes.size() / 64 * 64;
  for (std::size_t at = 0; at < whole; at += 64) process_block(state, data + at);
  // The tail, a 1 bit, zeros, and the length in bits: one block or two.
  unsigned char tail[128] = {};
  const std::size_t rest = bytes.size() - whole;
  if (rest) std::memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  // The marker byte and the 8 length bytes must fit behind the rest: 55 + 1 + 8 fills one block
  // exactly, while 56 needs a second.
  const std::size_t blocks = rest < 56 ? 1 : 2;
  const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
  for (int i = 0; i < 8; ++i)
    tail[blocks * 64 - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t i = 0; i < blocks; ++i) process_block(state, tail + i * 64);
  std::array<unsigned char, 16> digest{};
  for (int i = 0; i < 16; ++i)
    digest[i] = static_cast<unsigned char>(state[i / 4] >> (8 * (i % 4)));
  return digest;
}

}  // namespace pavix::db
