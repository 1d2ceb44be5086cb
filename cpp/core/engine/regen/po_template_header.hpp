// A template's header made the header of a language's catalogue. xgettext leaves placeholders
// for a translator to fill in ("Language: ", "Plural-Forms: nplurals=INTEGER;
// plural=EXPRESSION;", "charset=CHARSET"); msgfmt refuses the catalogue that keeps the rule's
// and gettext cannot read one that keeps the charset's. A regeneration for a target locale
// puts the locale's values in their place; every other line of the header keeps its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "po/text_split.hpp"

namespace pavix::regen {

// The locale a catalogue is regenerated for and its gettext Plural-Forms (CLDR's rule).
struct PoTargetLocale {
  std::string locale;
  std::string plural_forms;
};

// What a template's header takes for its target locale.
struct PoTemplateFill {
  std::string language;                     // the Language written
  bool language_added = false;              // the header has no Language line: one is added
  bool language_set = false;                // an empty Language takes the locale
  std::optional<std::string> plural_forms;  // in place of the placeholder rule
  bool charset_set = false;                 // "charset=CHARSET" becomes "charset=UTF-8"
};

// What the header of `fields` takes for `target`; none when it holds no placeholder, names
// another language or states a rule of its own (it is a catalogue's, not a template's). A
// template without a Language line gets one.
std::optional<PoTemplateFill> template_fill(const std::vector<po::TextPair>& fields,
                                            const PoTargetLocale& target);

// The fields as the filled header holds them, the added Language last.
std::vector<po::TextPair> filled_fields(std::vector<po::TextPair> fields,
                                        const PoTemplateFill& fill);

// The header's msgstr lines (`raw_lines`, line ends kept, the first holding the keyword) with
// each line whose text a fill changes written anew as one string line; the others as they
// were. `path` and `first_line` locate a string that does not read.
std::string filled_header_lines(const std::vector<std::string>& raw_lines,
                                const PoTemplateFill& fill, std::string_view path,
                                std::uint64_t first_line);

}  // namespace pavix::regen
