// The start of an XML original as the record rewriter looks at it before parsing: how much is
// read ahead, and the encoding its XML declaration names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavix::regen::xml {

// How much of the start of the input is read ahead.
inline constexpr std::size_t kPrologBytes = std::size_t{1} << 20;

// The encoding named by the XML declaration at the start of `head`, else "utf-8".
std::string declared_encoding(std::string_view head);

}  // namespace pavix::regen::xml
