// The format that projection writes and resolution reads: tokens such as "{PAVIX_P1}" and
// the placeholder attributes of projected tag-map entries.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "unit/packed_tags_view.hpp"
#include "unit/unit_record.hpp"

namespace pavix::placeholder {

inline constexpr std::string_view kAttrKind = "pavix.placeholder.kind";
inline constexpr std::string_view kAttrSyntax = "pavix.placeholder.syntax";
inline constexpr std::string_view kAttrKey = "pavix.placeholder.key";
inline constexpr std::string_view kAttrRole = "pavix.placeholder.role";
inline constexpr std::string_view kAttrValueType = "pavix.placeholder.value_type";
inline constexpr std::string_view kAttrSequence = "pavix.placeholder.sequence";
inline constexpr std::string_view kAttrToken = "pavix.placeholder.token";

enum class ProjectedKind { Runtime, Inline };

struct PlaceholderMetadata {
  std::string token;
  std::uint64_t sequence = 0;
  ProjectedKind kind = ProjectedKind::Runtime;
};

// The same, its token viewing the attribute it was read from.
struct PlaceholderMetadataView {
  std::string_view token;
  std::uint64_t sequence = 0;
  ProjectedKind kind = ProjectedKind::Runtime;
};

struct ProjectedToken {
  std::string prefix;
  std::uint64_t number = 0;
};

// Exactly one of the seven attribute names projection writes.
bool is_placeholder_attribute_key(std::string_view name);

// True when any entry of the map carries a placeholder attribute.
bool has_placeholder_metadata(const unit::TagMap& tag_map);

// Adds to `out` the syntaxes a projection wrote on the entries of the map (the attribute it
// writes on every placeholder code): those its reader found the placeholders in.
void add_projected_syntaxes(const unit::TagMap& tag_map, std::set<std::string>& out);

// The entry's (token, sequence, kind), none when it carries no placeholder attribute; throws
// InvalidProjectionMetadata for incomplete, repeated or malformed attributes.
std::optional<PlaceholderMetadata> read_placeholder_metadata(const unit::TagMapEntry& entry);
// The same for a code read in place from its packed form.
std::optional<PlaceholderMetadataView> read_placeholder_metadata(const unit::PackedCode& code);

// Splits "{<prefix>_P<n>}" at its last "_P"; throws InvalidProjectedToken.
ProjectedToken parse_projected_token(std::string_view token);

// 64-bit FNV-1a of the bytes.
std::uint64_t fnv1a64(std::string_view bytes);

// The prefix of the tokens of a text that holds no kTokenOpening (detect.hpp).
inline constexpr std::string_view kPlainTokenPrefix = "PAVIX";

// "PAVIX", or a hashed (and if needed numbered) prefix that no token text in `text` can use.
// `also_avoid` lists texts that stay unprojected beside `text` (targets of the same unit): a
// token-like text in them must not be taken for one of this projection's tokens either.
std::string choose_token_prefix(std::string_view text,
                                std::span<const std::string_view> also_avoid = {});

// "{" + prefix + "_P" + n + "}".
std::string make_token(std::string_view prefix, std::uint64_t n);

// Removes every placeholder attribute, keeping the others in order.
void strip_placeholder_attributes(unit::TagMapEntry& entry);

}  // namespace pavix::placeholder
