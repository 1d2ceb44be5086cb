// The two kinds of inline element TMX and XLIFF readers meet, and what a code read from one
// keeps as its `original_text`. A code element (`bpt`, `ph`, `x`, ...) carries native code:
// its content is the markup it stands for ("&lt;b&gt;"), kept as the code's text. A container
// (`g`, `mrk`, `pc`, `sub`, TMX's `hi`, or an element of another namespace) encloses
// translatable text: it becomes an opening and a closing code, and the text it encloses is
// content of the segment, never code data, even where a reader records its leading text.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace pavix::inline_codes {

// The elements of XLIFF 1.2, XLIFF 2 and TMX 1.4 that are one code each.
inline constexpr std::array<std::string_view, 13> kCodeElements = {
    "bpt", "bx", "cp", "ec", "em", "ept", "ex", "it", "ph", "sc", "sm", "ut", "x"};
// The elements that enclose segment text between an opening and a closing code.
inline constexpr std::array<std::string_view, 5> kContainerElements = {"g", "hi", "mrk", "pc",
                                                                       "sub"};

// The local part of a recorded element name: after its "prefix:" or "{namespace}".
constexpr std::string_view local_element_name(std::string_view name) {
  const std::size_t cut = name.find_last_of(":}");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

constexpr bool is_code_element(std::string_view local) {
  return std::find(kCodeElements.begin(), kCodeElements.end(), local) != kCodeElements.end();
}

constexpr bool is_container_element(std::string_view local) {
  return std::find(kContainerElements.begin(), kContainerElements.end(), local) !=
         kContainerElements.end();
}

// Whether the `original_text` of a code whose element was recorded as `name` is the code's
// own markup. False for a container and for an element of another namespace (its name has a
// prefix or a "{namespace}"), whose text is what it encloses; true for a code element and for
// a code named by any other reader (an HTML `b` or `br`), whose text is its markup.
constexpr bool original_text_is_markup(std::string_view name) {
  const std::string_view local = local_element_name(name);
  if (local.size() != name.size()) return is_code_element(local);
  return !is_container_element(local);
}

}  // namespace pavix::inline_codes
