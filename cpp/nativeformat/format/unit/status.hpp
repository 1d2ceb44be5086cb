// The closed vocabularies of a unit record besides the tag kinds: translation statuses and
// plural categories, numbered in the order their names are listed here. Parsing is exact and
// case-sensitive; it never fails, it reports an unknown name as a sentinel number.
#pragma once

#include <cstdint>
#include <string_view>

namespace pavix::unit {

// A unit's or target's status; a record holds std::optional<NativeStatus>, and absence is the
// package's TranslationStatus.UNKNOWN (the name "unknown" is never stored).
enum class NativeStatus : std::uint8_t { New, Draft, Translated, Reviewed, Approved, Rejected };

inline constexpr std::uint8_t kStatusCount = 6;
inline constexpr std::uint8_t kUnknownStatus = 6;    // "unknown": no status
inline constexpr std::uint8_t kInvalidStatus = 255;  // any other text

enum class NativePluralCategory : std::uint8_t { Generic, Zero, One, Two, Few, Many, Other };

inline constexpr std::uint8_t kPluralCategoryCount = 7;
inline constexpr std::uint8_t kInvalidPluralCategory = 255;

// "new" ... "rejected".
std::string_view status_name(NativeStatus status);

// 0-5 for the six names, kUnknownStatus for "unknown", kInvalidStatus for anything else.
std::uint8_t parse_translation_status(std::string_view name);

// "generic" ... "other".
std::string_view plural_category_name(NativePluralCategory category);

// 0-6 for the seven names, kInvalidPluralCategory for anything else.
std::uint8_t parse_plural_category(std::string_view name);

}  // namespace pavix::unit
