// Limits of the text layer on untrusted input, each with the reason it exists.
#pragma once

#include <cstddef>

namespace pavix::text {

// Attributes one element of a package part (office, XLSX, IDML) may carry, found by a byte
// scan before the part is parsed: the installed libxml2 compares every attribute of an
// element with every earlier one. Real parts stay far below: a document root declares a few
// dozen namespaces.
inline constexpr std::size_t kMaxXmlAttributesPerElement = 512;

}  // namespace pavix::text
