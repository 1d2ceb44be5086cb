// The prolog of an XML original as the record rewriter carries it over: the document type
// declaration (internal subset included) taken verbatim from the first bytes of the input and
// converted from the encoding the XML declaration names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavix::regen::xml {

// How much of the start of the input is searched for the document type declaration.
inline constexpr std::size_t kPrologBytes = std::size_t{1} << 20;

// The document type declaration at the start of `head`, verbatim; empty when there is none
// before the first element.
std::string_view find_doctype(std::string_view head);
// The encoding named by the XML declaration at the start of `head`, else "utf-8".
std::string declared_encoding(std::string_view head);
// The document type declaration of `head` in UTF-8, or the empty text. Throws
// pavix::ValueError when its encoding is unknown or its bytes are not in it.
std::string doctype_as_utf8(std::string_view head);

}  // namespace pavix::regen::xml
