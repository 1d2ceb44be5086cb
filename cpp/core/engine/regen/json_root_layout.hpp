// What JSON i18n regeneration settles before it writes: the locales it writes, the root
// members of the original that belong to the source locale and to those locales, the locales
// a multilingual original lacks, and the indentation. Locales and root member names are
// compared only through their root keys.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "io/json_pull_reader.hpp"
#include "json_i18n/leaf_walk.hpp"
#include "regen/json_regen_writer.hpp"

namespace pavix::regen::json {

// The canonical language tag of `locale`, or `locale` itself when it is no language tag.
std::string root_key(std::string_view locale);

// One watched root member: its decoded name, how many root members with its root key came
// up to and including it, and whether its value is an object.
struct RootMember {
  std::string name;
  int64_t occurrence = 0;
  bool is_object = false;
  friend bool operator==(const RootMember&, const RootMember&) = default;
};

struct RootLayout {
  std::optional<RootMember> source;
  std::map<std::string, RootMember> members;  // root key -> the last member with that key
};

// The indentation option: above kMaxIndent a pavix::ValueError, negative values become 0.
std::size_t normalize_indent(long long indent);

// The locales a run writes: the selected one, else the document's list, else its single
// target locale; exact duplicates dropped. Fails past kMaxTargetLocales candidates or for a
// locale longer than kMaxLocaleChars characters.
std::vector<std::string> target_locales(const std::optional<std::string>& selected,
                                        const std::vector<std::string>& declared,
                                        const std::optional<std::string>& document_locale);

// The root keys of the source locale and of every target locale; fails for a source locale
// longer than kMaxLocaleChars characters.
std::set<std::string> watched_root_names(std::string_view source_locale,
                                         const std::vector<std::string>& locales);

// One pass over the whole original at the reader: the watched root members, checked against
// the grammar. pavix::TypeError "Expected JSON object at translation root" unless the root
// is an object.
RootLayout inspect_root(io::JsonPullReader& reader, const json_i18n::ReaderLimits& limits,
                        std::string_view source_locale, const std::set<std::string>& watched,
                        const Poll* poll);

// Whether the locale members are written, each a tree of its own: the source locale's member
// holds an object and some target locale stands at the root or is `declared` by the document.
bool is_multilingual(const RootLayout& layout, const std::vector<std::string>& declared,
                     const std::vector<std::string>& locales);

// The target locales (by position) whose root key has no member holding an object.
std::vector<std::size_t> clone_locales(const RootLayout& layout,
                                       const std::vector<std::string>& locales);

// Copies the value of the `selection` root member to `output` in the compact layout, with
// nothing replaced, and stops reading after it. pavix::ValueError "Multilingual JSON source
// root is unavailable for target cloning" when the root ends without it.
void spool_source_root(io::JsonPullReader& reader, const json_i18n::ReaderLimits& limits,
                       const RootMember& selection, ByteSink& output, const Poll* poll);

// After a root member's value: true when another member follows.
bool next_root_member(io::JsonPullReader& reader);

}  // namespace pavix::regen::json
