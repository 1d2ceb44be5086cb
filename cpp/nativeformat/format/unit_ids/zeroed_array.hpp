// Large zero-filled arrays for the disk table's in-memory filter and batch index. They are
// probed at random, one cache line per key, so they ask for huge pages: a 4 KiB page per
// probe would also cost a TLB miss. Pages are taken from the system as they are touched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pavix::unit_ids {

class ZeroedWords {
 public:
  ZeroedWords() = default;
  // `count` 64-bit words, all zero. Throws std::bad_alloc when the system has no memory.
  explicit ZeroedWords(std::size_t count);
  ZeroedWords(ZeroedWords&& other) noexcept;
  ZeroedWords& operator=(ZeroedWords&& other) noexcept;
  ZeroedWords(const ZeroedWords&) = delete;
  ZeroedWords& operator=(const ZeroedWords&) = delete;
  ~ZeroedWords();

  std::uint64_t* get() const { return words_; }
  std::uint64_t& operator[](std::size_t i) const { return words_[i]; }

 private:
  std::uint64_t* words_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace pavix::unit_ids
