#include "po_output/entry_building.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string_view>
#include <unordered_set>

#include "export_unit/unfinished_translation.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/same_locale.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "po/plural_rule.hpp"
#include "po_output/entry_index.hpp"
#include "po_output/entry_limits.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/entry_unit_id.hpp"
#include "po_output/previous_strings.hpp"
#include "po_output/reference_list.hpp"
#include "po_output/unique_messages.hpp"
#include "unit/unit_id_text.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::po_output {
namespace {

const std::string* first_pair(const unit::StringPairs& pairs, std::string_view key) {
  for (const auto& pair : pairs) {
    if (pair.first == key) return &pair.second;
  }
  return nullptr;
}

// The last value of `key`, as a hash map of the pairs would hold it.
const std::string* last_pair(const unit::StringPairs& pairs, std::string_view key) {
  const std::string* found = nullptr;
  for (const auto& pair : pairs) {
    if (pair.first == key) found = &pair.second;
  }
  return found;
}

// The keys the PO reader stores on a unit; a unit holding any of them came from a catalogue.
bool has_po_fields(const unit::StringPairs& pairs) {
  for (const auto& [key, value] : pairs) {
    if (key == "po_msgid" || key == "po_msgctxt" || key == "po_msgid_plural" ||
        key == "po_entry_index" || key == "pavix_unit_id" || key == "gettext_index" ||
        key == "po_previous") {
      return true;
    }
  }
  return false;
}

bool is_translator_comment(const unit::CommentRecord& comment) {
  const std::string* kind = last_pair(comment.extensions, "po_comment_kind");
  return kind && *kind == "translator";
}

// Taken out of the record, which is not read again: the record's target, the translation
// the writers' one rule selected for the catalogue's locale before the record got here.
std::string take_target_text(unit::UnitRecord& record) {
  return record.target ? std::move(*record.target) : std::string();
}

// The record's source may be moved into the entry: the caller reads it no more.
// An extension read as a switch: "1", "on", "true" or "yes" in any case, blanks around.
bool extension_switch(std::string_view value) {
  while (!value.empty() &&
         (value.front() == ' ' || (value.front() >= '\t' && value.front() <= '\r')))
    value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || (value.back() >= '\t' && value.back() <= '\r')))
    value.remove_suffix(1);
  std::string folded(value);
  for (char& c : folded) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return folded == "1" || folded == "on" || folded == "true" || folded == "yes";
}

// "po_obsolete", else "obsolete"; an empty value decides too.
bool is_obsolete_unit(const unit::StringPairs& ext) {
  const std::string* value = last_pair(ext, "po_obsolete");
  if (!value) value = last_pair(ext, "obsolete");
  return value && extension_switch(*value);
}

}  // namespace

PoEntry new_po_entry(std::string_view unit_id, unit::UnitRecord& record, PoMode mode,
                     bool grouped_by_suffix, UniqueMessages* unique_messages) {
  check_po_repeated_count(record.comments.size(), "comment");
  PoEntry entry;
  const unit::StringPairs& ext = record.extensions;
  std::optional<std::string_view> context_part;
  std::optional<std::string_view> message_part;
  if (const std::size_t eot = unit_id.find('\x04'); eot != std::string_view::npos) {
    context_part = unit_id.substr(0, eot);
    message_part = unit_id.substr(eot + 1);
  }
  const std::string* po_msgid = last_pair(ext, "po_msgid");
  if (po_msgid) {
    entry.msgid = *po_msgid;
  } else if (message_part) {
    entry.msgid = *message_part;
  } else if (mode == PoMode::target_as_source) {
    entry.msgid = unit_id;
  } else {
    entry.msgid = std::move(record.source);
  }
  if (const std::string* msgctxt = last_pair(ext, "po_msgctxt")) {
    entry.msgctxt = *msgctxt;
  } else if (context_part) {
    entry.msgctxt = std::string(*context_part);
  } else {
    for (const unit::CommentRecord& comment : record.comments) {
      if (comment.context_key) {
        entry.msgctxt = *comment.context_key;
        break;
      }
    }
  }
  if (const std::string* plural = last_pair(ext, "po_msgid_plural")) {
    entry.msgid_plural = *plural;
  } else if (record.plural) {
    entry.msgid_plural = record.plural->variant;
  }
  if (const std::string* flags = last_pair(ext, "flags")) entry.flags = split_po_flags(*flags);
  if (const std::string* references = last_pair(ext, "references"))
    entry.references = parse_reference_list(*references);
  if (const std::string* previous = last_pair(ext, "po_previous"))
    entry.previous = previous_string_lines(parse_previous_strings(*previous));
  entry.obsolete = is_obsolete_unit(ext);
  for (const unit::CommentRecord& comment : record.comments) {
    (is_translator_comment(comment) ? entry.translator_comments : entry.extracted_comments)
        .push_back(comment.context);
  }
  const std::string* kept_id = last_pair(ext, "pavix_unit_id");
  std::string id_to_keep;
  if (kept_id) {
    id_to_keep = *kept_id;
  } else if (grouped_by_suffix) {
    id_to_keep = std::string(unit_id.substr(0, unit_id.rfind('[')));
  } else {
    id_to_keep = unit_id;
  }
  // A msgctxt made for a repeated message means the msgid no longer names the entry, so the
  // marker carries its id even where the reader would find it again without one.
  const bool context_made = unique_messages && unique_messages->make_unique(entry, unit_id);
  const bool msgid_says_it = !entry.msgctxt && !entry.msgid.empty() &&
                             xml_output::is_xml10_text(entry.msgid) && entry.msgid == id_to_keep;
  const bool reader_dropped_it = !kept_id && po_msgid;
  if (!msgid_says_it && (!reader_dropped_it || context_made)) {
    if (id_to_keep.size() > kMaxMarkedUnitIdBytes)
      throw_error(ErrorCode::po_unit_id_marker_limit, kMaxMarkedUnitIdBytes);
    entry.extracted_comments.push_back(unit::encode_unit_id(id_to_keep));
  }
  check_po_entry_limits(entry);
  return entry;
}

namespace {

using UnitPlace = PoEntryBuilder::UnitPlace;

// Index keys made up for "po_entry_index" are kept in `index_keys`.
UnitPlace place_unit(std::string_view unit_id, const unit::UnitRecord& record,
                     const EntryIndex& index, std::deque<std::string>& index_keys,
                     const unit_ids::HashKey& key_hash) {
  UnitPlace place;
  const PoUnitGrouping grouping = po_unit_grouping(unit_id, record);
  place.grouped_by_suffix = grouping.grouped_by_suffix;
  place.plural_index = grouping.plural_index;
  place.key = unit_id;
  if (grouping.entry_index) {
    place.key =
        index_keys.emplace_back(po_entry_index_key(*grouping.entry_index, record, key_hash));
  } else if (place.grouped_by_suffix) {
    place.key = place.key.substr(0, unit_id.rfind('['));
  }
  place.hash = index.hash_of(place.key);
  return place;
}

}  // namespace

PoUnitGrouping po_unit_grouping(std::string_view unit_id, const unit::UnitRecord& record) {
  PoUnitGrouping grouping;
  const unit::StringPairs& ext = record.extensions;
  const bool plural_unit = static_cast<bool>(record.plural);
  // A plural form's id index past the gettext range is refused, not taken for part of a key.
  if (plural_unit) plural_id_suffix(unit_id);
  const std::optional<std::uint32_t> suffix = parse_index_suffix(unit_id);
  // Only units that say they are plural forms or PO entries are grouped by an id suffix.
  grouping.grouped_by_suffix = suffix && (plural_unit || has_po_fields(ext));
  grouping.entry_index = first_pair(ext, "po_entry_index");
  const std::string* index_text = nullptr;
  if (record.plural) index_text = first_pair(record.plural->extensions, "gettext_index");
  if (!index_text) index_text = first_pair(ext, "gettext_index");
  if (grouping.grouped_by_suffix) grouping.suffix_index = *suffix;
  if (index_text) {
    grouping.explicit_index = parse_explicit_gettext_index(*index_text);
    grouping.plural_index = *grouping.explicit_index;
  } else if (grouping.grouped_by_suffix) {
    grouping.plural_index = *suffix;
  }
  return grouping;
}

std::string po_entry_index_key(const std::string& entry_index, const unit::UnitRecord& record,
                               const unit_ids::HashKey& hash_key) {
  std::string key = "po-entry-" + entry_index;
  const std::string* msgid = last_pair(record.extensions, "po_msgid");
  if (!msgid) return key;
  const std::string* msgctxt = last_pair(record.extensions, "po_msgctxt");
  std::string message = msgctxt ? "\x01" + *msgctxt : std::string("\x00", 1);
  message += '\x04';
  message += *msgid;
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t hash = unit_ids::keyed_hash(hash_key, message);
  key += '\x1f';
  for (int shift = 60; shift >= 0; shift -= 4) key += kHex[(hash >> shift) & 0xf];
  return key;
}

void CarriedPluralRules::note(const unit::UnitRecord& record) {
  if (!record.plural) return;
  const std::string* rule = first_pair(record.plural->extensions, po::kPluralRuleExtension);
  if (!rule) return;
  std::vector<std::string>& rules =
      record.target && !record.target->empty() ? translated_ : untranslated_;
  if (std::find(rules.begin(), rules.end(), *rule) == rules.end()) rules.push_back(*rule);
}

namespace {

// The Plural-Forms a plural unit carries becomes its entry's, where the entry has none yet.
void take_plural_rule(PoEntry& entry, const unit::UnitRecord& record) {
  if (entry.plural_rule || !record.plural) return;
  if (const std::string* rule = first_pair(record.plural->extensions, po::kPluralRuleExtension))
    entry.plural_rule = *rule;
}

// What a unit adds to its entry besides its translation: comments the entry does not hold
// yet (a unit that made the entry gave its own already) and an unfinished translation (a
// draft, a translator's unfinished XLIFF state) as "fuzzy".
void add_unit_notes(PoEntry& entry, const unit::UnitRecord& record, bool fresh, bool translated) {
  if (!fresh) {
    for (const unit::CommentRecord& comment : record.comments) {
      push_unique_string(
          is_translator_comment(comment) ? entry.translator_comments : entry.extracted_comments,
          comment.context);
    }
  }
  if (export_unit::is_unfinished(record, translated) &&
      std::find(entry.flags.begin(), entry.flags.end(), "fuzzy") == entry.flags.end()) {
    entry.flags.insert(entry.flags.begin(), "fuzzy");
  }
}

}  // namespace

void add_unit_to_po_entry(PoEntry& entry, unit::UnitRecord& record, bool fresh,
                          std::uint32_t plural_index, std::string_view unit_id) {
  const bool plural_unit = static_cast<bool>(record.plural);
  std::string text = take_target_text(record);
  const bool translated = !text.empty();
  const bool singular = !plural_unit && entry.msgid_plural.empty();
  if (singular) {
    entry.msgstr = std::move(text);
  } else {
    if (entry.msgid_plural.empty()) entry.msgid_plural = record.plural->variant;
    entry.plural_forms.insert_or_assign(plural_index, std::move(text));
    take_plural_rule(entry, record);
  }
  keep_po_unit_id(entry, singular ? 0 : plural_index, unit_id);
  add_unit_notes(entry, record, fresh, translated);
}

void add_unit_to_po_entry_as_row(PoEntry& entry, unit::UnitRecord& record, bool fresh,
                                 const PoUnitGrouping& grouping, std::string_view unit_id) {
  const bool plural_unit = static_cast<bool>(record.plural);
  if (!plural_unit && entry.msgid_plural.empty()) {
    add_unit_to_po_entry(entry, record, fresh, grouping.plural_index, unit_id);
    return;
  }
  PoFormRow row;
  row.explicit_index = grouping.explicit_index;
  if (plural_unit && record.plural->category)
    row.category = static_cast<std::uint8_t>(*record.plural->category);
  row.suffix_index = grouping.suffix_index;
  row.target = take_target_text(record);
  check_po_field_size(row.target, "plural target");
  row.made_entry = fresh;
  row.unit_id = unit_id;
  if (entry.msgid_plural.empty()) entry.msgid_plural = record.plural->variant;
  take_plural_rule(entry, record);
  const bool translated = !row.target.empty();
  entry.form_rows.push_back(std::move(row));
  add_unit_notes(entry, record, fresh, translated);
}

void resolve_po_plural_forms(PoEntry& entry, std::optional<std::uint32_t> plural_count,
                             const PluralCategoryIndexes& category_indexes) {
  if (entry.form_rows.empty()) return;
  const auto below_count = [&](std::uint32_t index) {
    return !plural_count || index < *plural_count;
  };
  std::map<std::uint32_t, std::string> forms;
  for (const std::optional<std::uint32_t>& index : category_indexes) {
    if (index && below_count(*index)) forms.try_emplace(*index);
  }
  std::size_t total = 0;  // bytes of the translations held, bounded before each is taken
  std::map<std::uint32_t, std::string_view> units;  // the unit that set each form
  if (!plural_count || *plural_count > 0) {
    // A unit without a form of its own still carries the translation of the message it made.
    const PoFormRow& first = entry.form_rows.front();
    forms[0] = first.made_entry ? first.target : entry.msgstr;
    total = forms[0].size();
    if (first.made_entry) units[0] = first.unit_id;
  }
  for (PoFormRow& row : entry.form_rows) {
    std::optional<std::uint32_t> index = row.explicit_index;
    if (!index && row.category && *row.category < category_indexes.size())
      index = category_indexes[*row.category];
    if (!index) index = row.suffix_index;
    if (!index) continue;
    if (!forms.contains(*index) && forms.size() >= kMaxPluralOutputForms)
      throw_error(ErrorCode::po_plural_forms_limit, kMaxPluralOutputForms);
    const auto held = forms.find(*index);
    total = total - (held == forms.end() ? 0 : held->second.size()) + row.target.size();
    if (total > kMaxPoEntryBytes)
      throw_error(ErrorCode::po_plural_translations_limit, kMaxPoEntryBytes);
    forms.insert_or_assign(*index, std::move(row.target));
    units.insert_or_assign(*index, row.unit_id);
  }
  entry.plural_forms = std::move(forms);
  for (const auto& [index, unit_id] : units) keep_po_unit_id(entry, index, unit_id);
  entry.form_rows.clear();
  entry.msgstr.clear();
}

void complete_po_entry(PoEntry& entry, std::optional<std::uint32_t> plural_count) {
  if (!entry.plural_forms.empty()) {
    if (plural_count) {
      std::erase_if(entry.plural_forms, [&](const auto& form) {
        return form.first >= *plural_count && form.second.empty();
      });
    }
    // A plural entry none of whose units named a plural source takes its msgid for it.
    if (entry.msgid_plural.empty()) entry.msgid_plural = entry.msgid;
  }
  if (!entry.msgid_plural.empty() && !entry.plural_forms.empty()) {
    // gettext wants msgstr[0] up to the highest index without gaps: missing forms are
    // written empty.
    const std::uint32_t highest = entry.plural_forms.rbegin()->first;
    if (highest >= kMaxPluralOutputForms)
      throw_error(ErrorCode::po_plural_forms_limit, kMaxPluralOutputForms);
    for (std::uint32_t index = 0; index < highest; ++index) entry.plural_forms.try_emplace(index);
    if (plural_count && *plural_count <= kMaxPluralOutputForms) {
      for (std::uint32_t index = 0; index < *plural_count; ++index)
        entry.plural_forms.try_emplace(index);
    }
  }
  check_po_entry_limits(entry);
}

PoHeaderEntry build_po_header_entry(const TextMap& extensions,
                                    const std::optional<std::string>& language,
                                    const std::vector<TextPair>& unit_fields) {
  PoHeaderEntry header;
  if (const std::string* json =
          map_get_either(extensions, "po_metadata_json", "property.x_po_metadata_json")) {
    if (json->size() > kMaxMetadataBytes)
      throw_error(ErrorCode::po_metadata_bytes_limit, kMaxMetadataBytes);
    header.fields = po::read_json_text_members(*json);
  }
  header.stored_fields = !header.fields.empty();
  pairs_set(header.fields, "Content-Type", "text/plain; charset=UTF-8");
  pairs_set(header.fields, "Content-Transfer-Encoding", "8bit");
  // An empty locale names no language: no "Language: " line. A stored Language naming the
  // same locale keeps the catalogue's own spelling ("pt_BR" read back through XLIFF as
  // "pt-BR").
  if (language && !language->empty()) {
    const auto stored =
        std::find_if(header.fields.begin(), header.fields.end(),
                     [](const TextPair& field) { return field.first == "Language"; });
    if (stored == header.fields.end() || !text::same_locale(stored->second, *language))
      pairs_set(header.fields, "Language", *language);
    // A template's placeholder rule counts no forms: a catalogue written for a language takes
    // that language's rule instead.
    const std::string* rule = po::plural_forms_field(header.fields);
    if (rule && po::is_placeholder_plural_forms(*rule)) {
      std::erase_if(header.fields,
                    [](const TextPair& field) { return field.first == "Plural-Forms"; });
    }
  }
  // A header unit's own fields win, its Language too, but the catalogue is written in UTF-8
  // whatever it says.
  for (const auto& [key, value] : unit_fields) {
    if (key != "Content-Type" && key != "Content-Transfer-Encoding")
      pairs_set(header.fields, key, value);
  }
  auto lines = [&](const char* key) {
    return header_value_lines(extensions, key, std::string("property.x_") + key);
  };
  header.translator_comments = lines("po_header_translator_comments");
  header.extracted_comments = lines("po_header_extracted_comments");
  // A flag says what it says once: a draft header unit whose flags say fuzzy too.
  std::unordered_set<std::string_view> seen_flags;
  for (const std::string& line : lines("po_header_flags")) {
    const std::string_view flag = text::trim_unicode_white_space(line);
    if (flag.empty() || !seen_flags.insert(flag).second) continue;
    if (header.flags.size() == kMaxRepeatedFields)
      throw_error(ErrorCode::po_header_flags_limit, kMaxRepeatedFields);
    header.flags.emplace_back(flag);
  }
  if (const std::string* previous =
          map_get_either(extensions, "po_header_previous", "property.x_po_header_previous"))
    header.previous = previous_string_lines(parse_previous_strings(*previous));
  return header;
}

PoEntryBuilder::PoEntryBuilder(std::optional<std::string> target_locale, PoMode mode,
                               RepeatedMessages repeated, std::size_t expected_units)
    : target_locale_(std::move(target_locale)), mode_(mode), entry_of_key_(expected_units) {
  // Every entry is held until written, so the written pairs are held in memory too.
  if (repeated == RepeatedMessages::given_context) {
    unique_messages_ =
        std::make_unique<UniqueMessages>(UniqueMessages::Storage::in_memory, expected_units);
  }
}

PoEntryBuilder::~PoEntryBuilder() = default;

void PoEntryBuilder::add(std::string_view unit_id, unit::UnitRecord&& record) {
  WaitingUnit& unit = waiting_[added_ % waiting_.size()];
  unit.place = place_unit(unit_id, record, entry_of_key_, index_keys_, key_hash_);
  plural_rules_.note(record);
  unit.unit_id = unit_id;
  unit.record = std::move(record);
  entry_of_key_.prefetch(unit.place.hash);
  ++added_;
  if (added_ - joined_ > kAhead) join_entry(waiting_[joined_++ % waiting_.size()]);
}

PoEntryStore PoEntryBuilder::finish() {
  while (joined_ < added_) join_entry(waiting_[joined_++ % waiting_.size()]);
  entries_.close();
  return std::move(entries_);
}

void PoEntryBuilder::join_entry(WaitingUnit& unit) {
  const auto [number, fresh] = entry_of_key_.find_or_add(unit.place.key, unit.place.hash);
  PoEntry& entry =
      fresh ? entries_.add(new_po_entry(unit.unit_id, unit.record, mode_,
                                        unit.place.grouped_by_suffix && unit.record.plural,
                                        unique_messages_.get()))
            : entries_.open(number);
  add_unit_to_po_entry(entry, unit.record, fresh, unit.place.plural_index, unit.unit_id);
  if (msgfmt_checked_) refusals_.check(entry, unit.unit_id);
  // Done with the record: its memory goes back to the allocator while entries are still
  // being made, which reuse it instead of touching fresh pages.
  unit.record = unit::UnitRecord{};
}

std::vector<PoEntry> build_po_entries(UnitList& units,
                                      const std::optional<std::string>& target_locale, PoMode mode,
                                      RepeatedMessages repeated) {
  PoEntryBuilder builder(target_locale, mode, repeated, units.size());
  for (auto& [unit_id, record] : units) builder.add(unit_id, std::move(record));
  std::vector<PoEntry> entries;
  builder.finish().for_each([&](PoEntry& entry) { entries.push_back(std::move(entry)); });
  return entries;
}

}  // namespace pavix::po_output
