/*
 * Appends each piece to a queue and trims from the front until the total fits the limit, while
 * bytes() joins what remains. The queue and its running total change together under one mutex, so
 * a reader on another thread sees them agree.
 */
#include "office_worker/byte_tail.hpp"

namespace pavix::office_worker {

void ByteTail::append(std::string_view data) {
  if (data.empty()) return;
  std::lock_guard guard(lock_);
  if (data.size() >= max_bytes_) {
    chunks_.clear();
    chunks_.emplace_back(data.substr(data.size() - max_bytes_));
    size_ = max_bytes_;
    return;
  }
  chunks_.emplace_back(data);
  size_ += data.size();
  // With a limit of 10, chunks of 4 and 5 bytes plus 3 new ones overflow by 2, so the 4-byte chunk
  // loses its first 2 bytes.
  std::size_t overflow = size_ > max_bytes_ ? size_ - max_bytes_ : 0;
  while (overflow > 0) {
    std::string& oldest = chunks_.front();
    if (oldest.size() <= overflow) {
      size_ -= oldest.size();
      overflow -= oldest.size();
      chunks_.pop_front();
    } else {
      oldest.erase(0, overflow);
      size_ -= overflow;
      overflow = 0;
    }
  }
}

std::string ByteTail::bytes() const {
  std::lock_guard guard(lock_);
  std::string out;
  out.reserve(size_);
  for (const std::string& chunk : chunks_) out += chunk;
  return out;
}

std::size_t ByteTail::size() const {
  std::lock_guard guard(lock_);
  return size_;
}

std::size_t ByteTail::pieces() const {
  std::lock_guard guard(lock_);
  return chunks_.size();
}

}  // namespace pavix::office_worker
