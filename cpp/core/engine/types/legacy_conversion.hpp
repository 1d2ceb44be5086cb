// Mapping of the legacy inline form (part lists with tag-map entries) onto inline codes.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "types/inline_content.hpp"

namespace pavix::types {

// Attribute that holds the token standing in the text for a projected placeholder.
inline constexpr std::string_view kPlaceholderTokenAttribute = "pavix.placeholder.token";
// Attributes of the projection metadata, never carried into a native form.
inline constexpr std::string_view kProjectionAttributePrefix = "pavix.placeholder.";

using AttributeView = std::pair<std::string_view, std::string_view>;  // name, value

// Kind, meaning and default element name of a tag type, from its value text ("b.open").
CodeKind kind_of(std::string_view tie_type);
Semantic semantic_of(std::string_view tie_type);
std::string_view default_name(std::string_view tie_type);

// The "xid" attribute when not empty, else the "i" attribute when present, else none.
std::optional<std::string_view> alignment_id(const std::vector<AttributeView>& attributes);

// The native form of one tag-map entry read from `syntax` (attributes in map order).
NativeCode native_code(TagSyntax syntax, std::string_view tie_type,
                       const std::optional<std::string_view>& original_name,
                       const std::vector<AttributeView>& attributes,
                       const std::optional<std::string_view>& original_text);

// Whether the pieces (text runs and the placeholder tokens of code parts) make `text`.
bool pieces_match_text(std::string_view text, const std::vector<std::string_view>& pieces);

}  // namespace pavix::types
