#include "unit/packed_pairs.hpp"

#include <cstdint>
#include <cstring>

namespace pavix::unit {
namespace {

bool append_text(std::string& packed, std::string_view text) {
  if (text.size() > UINT32_MAX) return false;
  const auto size = static_cast<std::uint32_t>(text.size());
  packed.append(reinterpret_cast<const char*>(&size), sizeof size);
  packed.append(text);
  return true;
}

// Reads the packed texts one after the other. The bytes are made in this process and never
// damaged; a string cut short ends where its last whole text ends, never read past.
class PackedTexts {
 public:
  explicit PackedTexts(std::string_view packed) : rest_(packed) {}

  // The next text into `text`; false at the end.
  bool next(std::string_view& text) {
    std::uint32_t size = 0;
    if (rest_.size() < sizeof size) return false;
    std::memcpy(&size, rest_.data(), sizeof size);
    if (rest_.size() - sizeof size < size) return false;
    text = rest_.substr(sizeof size, size);
    rest_.remove_prefix(sizeof size + size);
    return true;
  }

 private:
  std::string_view rest_;
};

}  // namespace

bool pack_pairs_into(const StringPairs& pairs, std::string& packed) {
  packed.clear();
  for (const auto& [key, value] : pairs)
    if (!append_text(packed, key) || !append_text(packed, value)) return false;
  return true;
}

StringPairs unpack_pairs(std::string_view packed) {
  StringPairs pairs;
  PackedTexts texts(packed);
  std::string_view key;
  std::string_view value;
  while (texts.next(key) && texts.next(value)) pairs.emplace_back(key, value);
  return pairs;
}

std::optional<std::string_view> packed_pair_value(std::string_view packed, std::string_view key) {
  PackedTexts texts(packed);
  std::string_view name;
  std::string_view value;
  while (texts.next(name) && texts.next(value))
    if (name == key) return value;
  return std::nullopt;
}

}  // namespace pavix::unit
