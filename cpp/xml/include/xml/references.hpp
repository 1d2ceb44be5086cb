// The text an entity or character reference stands for, as every reader of TMX and XLIFF
// text resolves it: character references and the five predefined entities. No DTD entity is
// ever expanded, so a document cannot make a reader fetch or grow anything.
#pragma once

#include <string>
#include <string_view>

namespace pavix::xml {

// `name` is the text between "&" and ";" as the tokenizer reports it. A name starting with
// "#" is a character reference (decimal, or hexadecimal after "x"); otherwise it must be
// "quot", "apos", "amp", "lt" or "gt". Throws ValueError "invalid XML character reference:
// <reason>" or "unresolved XML entity reference: &<name>;". The XML 1.0 character rule is
// left to the caller, which knows the label of the field.
std::string resolve_entity_reference(std::string_view name);

}  // namespace pavix::xml
