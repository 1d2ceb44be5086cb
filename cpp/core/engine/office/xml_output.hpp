// Writing a rewritten office part back to bytes, bounded: the serialiser's chunks go to a
// sink that refuses the first chunk that would take the part past its limit, so an oversized
// part fails without being held whole. The same sink counts without keeping bytes when a
// size is all the caller needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "office/xml_tree.hpp"

namespace pavix::office {

// The bytes of the whole document of `root` with an XML declaration naming UTF-8. Throws the
// reinsertion error "Office rewritten XML part exceeds max_unit_bytes: <part>" once the
// output would pass `limit`, and "Unable to serialize Office XML part: <part>" when libxml2
// fails.
std::string serialize_bounded(xmlNode* root, std::int64_t limit, const std::string& part);
// The length serialize_bounded would return, without keeping the bytes.
std::int64_t serialized_size(xmlNode* root, std::int64_t limit, const std::string& part);
// The serialised length of `element` as a document of its own (declaration and the namespace
// declarations it needs included).
std::int64_t serialized_element_size(const xmlNode* element, std::int64_t limit,
                                     const std::string& part);

// The UTF-8 length of `text` (valid UTF-8 assumed).
std::int64_t utf8_text_bytes(std::string_view text);
// An upper bound of the bytes `text` takes once escaped as element text or attribute value.
std::int64_t xml_escaped_upper_bytes(std::string_view text, bool attribute);

// Throws "Unable to serialize Office XML part: <part>" when `text` holds a character XML 1.0
// does not allow (C0 controls but tab, line feed and carriage return, U+0000, surrogates,
// U+FFFE, U+FFFF): libxml2 would write them into a part no parser accepts.
void check_serializable(std::string_view text, const std::string& part);

}  // namespace pavix::office
