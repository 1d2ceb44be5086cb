// The field values of inline codes met before, kept by their packed bytes: a placeholder's code
// repeats in unit after unit ("%s", its id, its attribute set, its place), so equal codes make
// their values once and each later one only takes them. Every code still gets a TieData of its
// own (records are changeable, so two codes never share one); the values shared are `str`
// objects, ints, the TieType member and an attribute dict of the shared sets, which a record
// copies before anyone can change it (record::NativeFields::build), or the packed attributes
// each record makes a dict of its own from on their first read. Bounded: a fixed number of
// slots, and codes of more bytes than a slot holds are never kept. Use with the interpreter
// lock held; the values are kept for the process, like the text memos.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record_binding/data_model.hpp"

namespace pavix::nativeformat {

// The nine fields of a TieData in the class's order (id, type, attributes, attribute_data,
// position, order, pair_id, original_name, original_text) and the key the code is stored under.
struct TieValues {
  static constexpr std::size_t kFields = 9;
  std::array<PyObject*, kFields> fields{};  // borrowed; null where the field takes its default
  std::uint32_t given = 0;                  // bit i: fields[i] is set
  std::uint32_t shared = 0;                 // bit i: fields[i] is a shared attribute dict
  std::uint32_t deferred = 0;               // bit i: fields[i] is made on its first read
  PyObject* key = nullptr;
};

class TiePrototypes {
 public:
  static constexpr std::size_t kSlots = 2048;
  static constexpr std::size_t kLongest = 112;

  // The values kept for the code packed as `bytes`, read with `decoding`, whose kind is now
  // `type` (the TieType member the classes give: a module whose enumeration was replaced
  // meets no code kept before); null when none are kept.
  const TieValues* find(std::string_view bytes, TextDecoding decoding, PyObject* type) const;

  // Keeps `values` (borrowed; each kept value gains a reference) for the code packed as
  // `bytes`, in place of what its slot held.
  void keep(std::string_view bytes, TextDecoding decoding, const TieValues& values);

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint8_t size = 0;
    char bytes[kLongest];
    TieValues values;
  };

  static std::uint64_t hash_of(std::string_view bytes, TextDecoding decoding);
  Slot* slot_for(std::uint64_t hash) const { return &slots_[hash & (kSlots - 1)]; }

  mutable std::array<Slot, kSlots> slots_{};
};

// The process's table (one per extension that links this library).
TiePrototypes& tie_prototypes();

}  // namespace pavix::nativeformat
