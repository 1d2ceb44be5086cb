#include "record_binding/tie_prototypes.hpp"

#include <cstring>

namespace pavix::nativeformat {

std::uint64_t TiePrototypes::hash_of(std::string_view bytes, TextDecoding decoding) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash =
      (bytes.size() * 4 + (decoding.keeps_surrogates ? 2 : 0) + (decoding.checked_utf8 ? 1 : 0)) *
      kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = at; i < bytes.size(); ++i)
    tail |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * (i - at));
  hash = (hash ^ tail) * kMultiplier;
  return hash ^ (hash >> 32);
}

const TieValues* TiePrototypes::find(std::string_view bytes, TextDecoding decoding,
                                     PyObject* type) const {
  if (bytes.size() > kLongest) return nullptr;
  const std::uint64_t hash = hash_of(bytes, decoding);
  const Slot* slot = slot_for(hash);
  if (!slot->values.key || slot->hash != hash || slot->size != bytes.size() ||
      std::memcmp(slot->bytes, bytes.data(), bytes.size()) != 0)
    return nullptr;
  return slot->values.fields[1] == type ? &slot->values : nullptr;
}

void TiePrototypes::keep(std::string_view bytes, TextDecoding decoding, const TieValues& values) {
  if (bytes.size() > kLongest) return;
  const std::uint64_t hash = hash_of(bytes, decoding);
  Slot* slot = slot_for(hash);
  TieValues old = slot->values;
  slot->values = values;
  for (PyObject* value : slot->values.fields) Py_XINCREF(value);
  Py_INCREF(slot->values.key);
  slot->hash = hash;
  slot->size = static_cast<std::uint8_t>(bytes.size());
  std::memcpy(slot->bytes, bytes.data(), bytes.size());
  // Released last: the slot is whole before any value it held goes.
  for (PyObject* value : old.fields) Py_XDECREF(value);
  Py_XDECREF(old.key);
}

TiePrototypes& tie_prototypes() {
  static TiePrototypes* const table = new TiePrototypes;  // never released, as its values
  return *table;
}

}  // namespace pavix::nativeformat
