/*
 * A hash of the packed bytes and the decoding picks one slot, which find compares in full and keep
 * overwrites without probing, so codes sharing a slot evict each other.
 */
#include "record_binding/tie_prototypes.hpp"

#include <cstring>

#include "pavix/py/text_memo.hpp"

namespace pavix::nativeformat {

std::uint64_t TiePrototypes::hash_of(std::string_view bytes, TextDecoding decoding) {
  // Values decoded another way are other values.
  const std::uint64_t way = (decoding.keeps_surrogates ? 2 : 0) + (decoding.checked_utf8 ? 1 : 0);
  return py::short_text_hash(bytes) ^ (way * 0xC2B2AE3D27D4EB4FULL);
}

// The result points into the slot, so a later keep there changes what it shows.
const TieValues* TiePrototypes::find(std::string_view bytes, TextDecoding decoding,
                                     PyObject* type) const {
  if (bytes.size() > kLongest) return nullptr;
  const std::uint64_t hash = hash_of(bytes, decoding);
  const Slot* slot = slot_for(hash);
  // A null key marks an empty slot. The slot stores no decoding, so only the hash separates equal
  // bytes decoded differently.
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
  // New references come before old ones go, so re-keeping the same objects cannot free them;
  // fields may be null, the key may not.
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
