// A constant set of bytes, for the character lists the recognisers test against.
#pragma once

#include <array>
#include <string_view>

namespace pavix::placeholder {

class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view members) {
    for (char c : members) bits_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool contains(char c) const { return bits_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> bits_{};
};

}  // namespace pavix::placeholder
