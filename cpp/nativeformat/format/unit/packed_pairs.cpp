#include "unit/packed_pairs.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace pavix::unit {
namespace {

bool append_text(std::string& packed, std::string_view text) {
  if (text.size() > UINT32_MAX) return false;
  const auto size = static_cast<std::uint32_t>(text.size());
  packed.append(reinterpret_cast<const char*>(&size), sizeof size);
  packed.append(text);
  return true;
}

// Reads the packed texts one after the other.
class PackedTexts {
 public:
  explicit PackedTexts(std::string_view packed) : rest_(packed) {}

  bool done() const { return rest_.empty(); }

  std::string_view next() {
    std::uint32_t size = 0;
    if (rest_.size() < sizeof size) throw std::runtime_error("packed pairs are cut short");
    std::memcpy(&size, rest_.data(), sizeof size);
    rest_.remove_prefix(sizeof size);
    if (rest_.size() < size) throw std::runtime_error("packed pairs are cut short");
    const std::string_view text = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return text;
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
  while (!texts.done()) {
    const std::string_view key = texts.next();
    pairs.emplace_back(key, texts.next());
  }
  return pairs;
}

std::optional<std::string_view> packed_pair_value(std::string_view packed, std::string_view key) {
  PackedTexts texts(packed);
  while (!texts.done()) {
    const std::string_view name = texts.next();
    const std::string_view value = texts.next();
    if (name == key) return value;
  }
  return std::nullopt;
}

}  // namespace pavix::unit
