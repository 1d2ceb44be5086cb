// Shared `str` objects for texts that results repeat from unit to unit and from call to call:
// dict keys (locales, extension and attribute names) and metadata timestamps. A reader that
// meets "po_msgid" in every unit makes its `str` once per process instead of once per unit,
// and a one-unit call pays no more than a batch does.
//
// Bounded: a fixed number of slots, texts of at most kLongest bytes (longer ones are always
// made anew); a text that lands in an occupied slot replaces its occupant, so a stream of
// distinct texts never grows the memo. The caller decides whether a text the memo lacks is
// kept, so that one call's flood of distinct texts can stop sharing instead of churning the
// slots. Use with the GIL held; declare instances as statics (the `str` objects are never
// released, like the slots).
#pragma once

#include <Python.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pavix::py {

// A hash of a short text for a table of slots: eight bytes at a time, mixed only as much as
// it takes to spread texts over the slot index.
inline std::uint64_t short_text_hash(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = text.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = at; i < text.size(); ++i)
    tail |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * (i - at));
  hash = (hash ^ tail) * kMultiplier;
  return hash ^ (hash >> 32);
}

template <std::size_t kSlots>
class TextMemo {
 public:
  static constexpr std::size_t kLongest = 64;
  static_assert((kSlots & (kSlots - 1)) == 0, "the slot count is a power of two");

  // A new reference to a `str` of `text` (valid UTF-8), or null with an exception set.
  // `stored` tells whether a text the memo lacked was kept.
  PyObject* get(std::string_view text, bool may_store, bool& stored) {
    stored = false;
    const auto size = static_cast<Py_ssize_t>(text.size());
    if (text.size() > kLongest) return PyUnicode_FromStringAndSize(text.data(), size);
    const std::uint64_t hash = short_text_hash(text);
    Slot& slot = slots_[hash & (kSlots - 1)];
    if (slot.str && slot.hash == hash && slot.size == text.size() &&
        std::memcmp(slot.bytes, text.data(), text.size()) == 0)
      return Py_NewRef(slot.str);
    PyObject* made = PyUnicode_FromStringAndSize(text.data(), size);
    if (!made || !may_store) return made;
    stored = true;
    Py_XSETREF(slot.str, Py_NewRef(made));
    slot.hash = hash;
    slot.size = static_cast<std::uint8_t>(text.size());
    std::memcpy(slot.bytes, text.data(), text.size());
    return made;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    PyObject* str = nullptr;
    std::uint8_t size = 0;
    char bytes[kLongest];
  };

  std::array<Slot, kSlots> slots_{};
};

}  // namespace pavix::py
