// Shared `str` objects for short ASCII texts that results repeat over and over (automatic
// keys such as "@0", conversions such as "%s"): making and freeing such small objects costs
// more than the work that found them. Bounded: a fixed number of slots, texts of at most
// eight bytes, each slot replaced when another text lands in it. Use with the GIL held.
#pragma once

#include <Python.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pavix::py {

// A new reference to a `str` of `text` (valid UTF-8), or null with an exception set.
inline PyObject* short_str(std::string_view text) {
  constexpr std::size_t kLongest = 8;
  constexpr std::size_t kSlots = 512;
  struct Slot {
    std::uint64_t bytes = 0;
    std::size_t size = 0;
    PyObject* str = nullptr;  // never released: the slots live as long as the process
  };
  static std::array<Slot, kSlots> slots;

  std::uint64_t bytes = 0;
  bool ascii = text.size() <= kLongest;
  if (ascii) {
    // Byte by byte: a memcpy of a variable length is a library call, costlier than the rest.
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    ascii = (bytes & 0x8080808080808080ULL) == 0;
  }
  if (!ascii) {
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  }
  Slot& slot = slots[((bytes ^ text.size()) * 0x9E3779B97F4A7C15ULL) >> 55];
  if (slot.str && slot.size == text.size() && slot.bytes == bytes) return Py_NewRef(slot.str);
  PyObject* made = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  if (!made) return nullptr;
  Py_XSETREF(slot.str, Py_NewRef(made));
  slot.bytes = bytes;
  slot.size = text.size();
  return made;
}

}  // namespace pavix::py
