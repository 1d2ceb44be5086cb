// Language codes as TMX files write them ("en_us", "ZH-hant-tw") in one canonical form:
// "_" becomes "-", the language subtag is lower case, a two-letter subtag upper case (a
// region), a four-letter one title case (a script), every other subtag as written.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace pavix::tmx {

// (language, locale) of `code`. Throws ValueError "Cannot parse empty language string" for
// an empty text.
std::pair<std::string, std::string> parse_locale(std::string_view code);

// One subtag after the language: two letters upper-cased, four letters title-cased, others
// unchanged. Letters are those of any script.
std::string canonical_subtag(std::string_view subtag);

// The base language: the part before the first "-" or "_", lower-cased; empty for empty.
std::string base_language(std::string_view code);

}  // namespace pavix::tmx
