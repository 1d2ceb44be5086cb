// Value mappings of TMX and XLIFF: locale codes, property names and status values.
#pragma once

#include <string>
#include <string_view>

namespace pavix::tmx_xliff {

// `restype` of an XLIFF 1.x group holding the forms of one gettext plural message.
inline constexpr std::string_view kPluralGroupType = "x-gettext-plurals";
// Record extension carrying that group's id to a unit whose own id does not name it (the
// unit's markup leaves the group out); the reader takes it off the unit.
inline constexpr std::string_view kPluralGroupKey = "__pavix_native_xliff_plural_group";
// Record extensions carrying the notes of an XLIFF 2 unit to each of its segments, numbered
// from 0 after the prefix.
inline constexpr std::string_view kUnitNotePrefix = "__pavix_native_xliff_unit_note.";

// "_" becomes "-"; the first subtag lower case, later two-letter subtags upper case, later
// four-letter subtags title case, others unchanged ("EN_us" -> "en-US", "zh-hant" ->
// "zh-Hant"). The empty text stays empty.
std::string normalize_locale_code(std::string_view locale);

// Same byte length and equal bytes after mapping "_" to "-" and ASCII upper to lower case.
bool locale_equals(std::string_view a, std::string_view b);

// The part before the first "-" or "_", ASCII lower-cased.
std::string locale_base_language(std::string_view locale);

// ASCII letters lower-cased, spaces and hyphens to "_".
std::string normalize_property_name(std::string_view name);

std::string ascii_lower(std::string_view text);

// "status", "x-status", and "x-...-status" (of a lower-cased type).
bool is_status_property_type(std::string_view type);

// The status a TMX status property's trimmed text names; "unknown" for anything else.
std::string_view property_status_value(std::string_view text);

// The status word of an XLIFF 1.2 `state` of a target, by the unit library's table
// (`approved`: the unit says approved="yes").
std::string_view xliff12_state_status(std::string_view state, bool approved);

// The status word of an XLIFF 2 segment `state` ("unknown" when empty), by the same table.
std::string_view xliff2_state_status(std::string_view state);

}  // namespace pavix::tmx_xliff
