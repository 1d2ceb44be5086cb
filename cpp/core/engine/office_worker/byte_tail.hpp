// The last bytes of a byte stream, at most a fixed number of them, kept as the pieces in
// which they arrived so that appending never copies what is already kept.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace pavix::office_worker {

class ByteTail {
 public:
  // `max_bytes` must be positive (checked by the caller).
  explicit ByteTail(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  void append(std::string_view data);
  // The kept bytes, joined.
  std::string bytes() const;
  std::size_t size() const;
  std::size_t pieces() const;

 private:
  std::size_t max_bytes_;
  std::deque<std::string> chunks_;
  std::size_t size_ = 0;
  mutable std::mutex lock_;
};

}  // namespace pavix::office_worker
