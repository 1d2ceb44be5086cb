/*
 * Maps private anonymous memory, which the system supplies filled with zeros, and unmaps it with
 * the recorded byte length. Moving leaves null and 0 behind, so a region has one owner and is
 * unmapped once.
 */
#include "unit_ids/zeroed_array.hpp"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace pavix::unit_ids {

ZeroedWords::ZeroedWords(std::size_t count) : bytes_(count * sizeof(std::uint64_t)) {
  void* memory =
      ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // A count of 0 ends here too, because mmap refuses an empty length.
  if (memory == MAP_FAILED) throw std::bad_alloc();
  // Only a hint: without huge pages the array works the same, a little slower.
  ::madvise(memory, bytes_, MADV_HUGEPAGE);
  words_ = static_cast<std::uint64_t*>(memory);
}

ZeroedWords::ZeroedWords(ZeroedWords&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ZeroedWords& ZeroedWords::operator=(ZeroedWords&& other) noexcept {
  if (this != &other) {
    if (words_ != nullptr) ::munmap(words_, bytes_);
    words_ = std::exchange(other.words_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

ZeroedWords::~ZeroedWords() {
  if (words_ != nullptr) ::munmap(words_, bytes_);
}

}  // namespace pavix::unit_ids
