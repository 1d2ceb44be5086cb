/*
 * Prepares the writing pass by finding out which locales to write and where they stand in the
 * document root. target_locales and watched_root_names fix the names, inspect_root reads the root
 * once and records the watched members, and is_multilingual and clone_locales draw their answers
 * from that layout. If clones are needed, spool_source_root reads the document again to copy out
 * the source member. Names are compared through root_key throughout, so different spellings of one
 * language tag can meet.
 */
#include "regen/json_root_layout.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/text/utf8.hpp"
#include "regen/limits.hpp"
#include "tabular/language_tags.hpp"

namespace pavix::regen::json {

namespace {

void poll_now(const Poll* poll) {
  if (poll && *poll) (*poll)();
}

bool too_long(std::string_view locale) {
  return locale.size() > kMaxLocaleChars && text::code_point_count(locale) > kMaxLocaleChars;
}

// Checks the root, takes its "{" and the white space after it.
void open_root(io::JsonPullReader& reader) {
  json_i18n::expect_object_root(reader);
  reader.take();
  reader.skip_whitespace();
}

}  // namespace

std::string root_key(std::string_view locale) {
  // A name the normalizer returns nothing for stands for itself, so it still matches an identical
  // name.
  std::string key = tabular::normalize_language_header(locale);
  return key.empty() ? std::string(locale) : key;
}

std::size_t normalize_indent(long long indent) {
  if (indent > kMaxIndent) throw_error(ErrorCode::json_indentation_too_wide, kMaxIndent);
  // A negative indent becomes 0, which means line breaks without spaces and not the compact
  // layout. 32 is accepted and 33 fails above.
  return indent < 0 ? 0 : static_cast<std::size_t>(indent);
}

std::vector<std::string> target_locales(const std::optional<std::string>& selected,
                                        const std::vector<std::string>& declared,
                                        const std::optional<std::string>& document_locale) {
  std::vector<std::string> candidates;
  // The first source that has anything wins and the lists are never merged. With none of them the
  // result is empty.
  if (selected) {
    candidates.push_back(*selected);
  } else if (!declared.empty()) {
    candidates = declared;
  } else if (document_locale) {
    candidates.push_back(*document_locale);
  }
  // The limit applies before duplicates are removed, so 257 copies of one locale are refused as
  // well.
  if (candidates.size() > kMaxTargetLocales)
    throw_error(ErrorCode::json_regen_too_many_locales, kMaxTargetLocales);
  std::vector<std::string> locales;
  std::set<std::string> seen;
  for (std::string& candidate : candidates) {
    // Duplicates are judged by exact text. Two spellings with the same root key both stay and keep
    // their own slots.
    if (seen.insert(candidate).second) locales.push_back(std::move(candidate));
  }
  for (const std::string& locale : locales) {
    if (too_long(locale)) throw_error(ErrorCode::json_i18n_locale_too_long);
  }
  return locales;
}

std::set<std::string> watched_root_names(std::string_view source_locale,
                                         const std::vector<std::string>& locales) {
  if (too_long(source_locale)) throw_error(ErrorCode::json_i18n_source_locale_too_long);
  std::set<std::string> watched{root_key(source_locale)};
  for (const std::string& locale : locales) watched.insert(root_key(locale));
  return watched;
}

// Call this directly after a member's value: it takes the separator and leaves the reader at the
// next name, or past the closing brace when it returns false.
bool next_root_member(io::JsonPullReader& reader) {
  reader.skip_whitespace();
  const char32_t separator = reader.take();
  if (separator == U'}') return false;
  if (separator != U',') reader.fail(ErrorCode::json_top_level_separator_expected);
  reader.skip_whitespace();
  return true;
}

RootLayout inspect_root(io::JsonPullReader& reader, const json_i18n::ReaderLimits& limits,
                        std::string_view source_locale, const std::set<std::string>& watched,
                        const Poll* poll) {
  RootLayout layout;
  std::map<std::string, int64_t> counts;
  open_root(reader);
  bool more = reader.peek() != U'}';
  // An empty root has its brace taken here, because next_root_member, which takes it otherwise, is
  // not called.
  if (!more) reader.take();
  while (more) {
    poll_now(poll);
    std::string name = json_i18n::read_member_name(reader, limits);
    reader.expect(U":");
    reader.skip_whitespace();
    std::string key = root_key(name);
    if (watched.contains(key)) {
      const int64_t occurrence = ++counts[key];
      const bool is_object = reader.peek() == U'{';
      // A repeated key overwrites the earlier entry, so the last one stands. For "de" given first
      // as an object and then as a string, the layout holds occurrence 2 and is_object false.
      layout.members[key] = RootMember{std::move(name), occurrence, is_object};
    }
    reader.skip_value(0, limits.skip_max_depth);
    more = next_root_member(reader);
  }
  reader.ensure_finished();
  if (auto found = layout.members.find(root_key(source_locale)); found != layout.members.end())
    layout.source = found->second;
  return layout;
}

bool is_multilingual(const RootLayout& layout, const std::vector<std::string>& declared,
                     const std::vector<std::string>& locales) {
  if (!layout.source || !layout.source->is_object) return false;
  std::set<std::string> declared_keys;
  for (const std::string& locale : declared) declared_keys.insert(root_key(locale));
  for (const std::string& locale : locales) {
    const std::string key = root_key(locale);
    // Being declared is enough: with a source object "en" and a declared target "fr" that the root
    // lacks, the file is multilingual and clone_locales then lists "fr".
    if (layout.members.contains(key) || declared_keys.contains(key)) return true;
  }
  return false;
}

std::vector<std::size_t> clone_locales(const RootLayout& layout,
                                       const std::vector<std::string>& locales) {
  std::vector<std::size_t> clones;
  for (std::size_t at = 0; at < locales.size(); ++at) {
    auto member = layout.members.find(root_key(locales[at]));
    // A member that is there but holds, say, null is cloned too. Positions are returned instead of
    // names because they double as the index slots.
    if (member == layout.members.end() || !member->second.is_object) clones.push_back(at);
  }
  return clones;
}

void spool_source_root(io::JsonPullReader& reader, const json_i18n::ReaderLimits& limits,
                       const RootMember& selection, ByteSink& output, const Poll* poll) {
  const std::string wanted = root_key(selection.name);
  // The reader must stand at the start of the document, so the one inspect_root has read to its
  // end cannot be reused.
  open_root(reader);
  if (reader.peek() == U'}') throw_error(ErrorCode::json_source_root_unavailable);
  int64_t count = 0;
  bool more = true;
  while (more) {
    poll_now(poll);
    std::string name = json_i18n::read_member_name(reader, limits);
    reader.expect(U":");
    // The count rises only for matching names. For occurrence 2 the first match is skipped as a
    // value and the second is written.
    if (root_key(name) == wanted && ++count == selection.occurrence) {
      // The copy is compact and untranslated: write_cloned_root applies the indent and the
      // replacements of each locale when it reads it back.
      ValueWriter writer(reader, output, WriterOptions{std::nullopt, limits, poll});
      std::vector<std::string> path;
      writer.write_value(path, std::nullopt, nullptr, 0);
      // The rest of the root stays unread, so this pass does not check what follows the member.
      return;
    }
    reader.skip_value(0, limits.skip_max_depth);
    more = next_root_member(reader);
  }
  throw_error(ErrorCode::json_source_root_unavailable);
}

}  // namespace pavix::regen::json
