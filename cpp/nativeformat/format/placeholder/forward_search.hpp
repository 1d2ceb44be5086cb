// Forward searches whose answers are remembered for the rest of one detection call. The scan
// asks from ever later positions, so each stretch of text is searched at most once and a
// text full of openers without closers stays linear.
#pragma once

#include <cstring>
#include <string_view>

namespace pavix::placeholder {

class NextByteSearch {
 public:
  explicit NextByteSearch(char wanted) : wanted_(wanted) {}

  // First position at or after `from` that holds the wanted byte, or npos.
  std::size_t find(std::string_view text, std::size_t from) {
    if (!searched_ || from < from_ || (found_ != std::string_view::npos && found_ < from)) {
      from_ = from;
      found_ = search(text, from);
      searched_ = true;
    }
    return found_;
  }

 private:
  std::size_t search(std::string_view text, std::size_t from) const {
    if (from >= text.size()) return std::string_view::npos;
    const void* hit = std::memchr(text.data() + from, wanted_, text.size() - from);
    return hit ? static_cast<const char*>(hit) - text.data() : std::string_view::npos;
  }

  char wanted_;
  bool searched_ = false;
  std::size_t from_ = 0;
  std::size_t found_ = std::string_view::npos;
};

class NextTextSearch {
 public:
  explicit NextTextSearch(std::string_view wanted) : wanted_(wanted) {}

  // First position at or after `from` where the wanted text begins, or npos.
  std::size_t find(std::string_view text, std::size_t from) {
    if (!searched_ || from < from_ || (found_ != std::string_view::npos && found_ < from)) {
      from_ = from;
      found_ = from > text.size() ? std::string_view::npos : text.find(wanted_, from);
      searched_ = true;
    }
    return found_;
  }

 private:
  std::string_view wanted_;
  bool searched_ = false;
  std::size_t from_ = 0;
  std::size_t found_ = std::string_view::npos;
};

}  // namespace pavix::placeholder
