/*
 * Builds unit records from TMX and XLIFF units whose markup is parsed in full, inline codes
 * included. ComplexUnitReader is set up once from the opened file's header, then takes one record
 * at a time, parses its fragment and passes the parsed values to the builder for its format. The
 * result pairs the unit with a link to its plural message, if it has one. An empty result means
 * that a number written as text could not be read; an inline code of unknown type throws instead.
 */
#include "conversion/parsed_unit_record.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "tmx/locale.hpp"
#include "tmx_xliff/vocabulary.hpp"
#include "xliff/unit_fragment.hpp"
#include "xml/fragment_tree.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "unit/status.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::conversion {
namespace {

// Decimal digits as a number; nothing for any other text.
template <class Number>
std::optional<Number> number_of(std::string_view digits) {
  // from_chars stops at the first character that does not fit, so "12a" reads as 12 with text left
  // over; comparing stop with end refuses it. A value too large for Number sets the error and also
  // gives nothing. A signed Number accepts a leading minus.
  Number value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A code at or past kStatusCount means that the word names no status, so the cast below stays
// within the enum.
std::optional<unit::NativeStatus> status_of_word(std::string_view word) {
  const std::uint8_t status = unit::parse_translation_status(word);
  if (status >= unit::kStatusCount) return std::nullopt;
  return static_cast<unit::NativeStatus>(status);
}

// The status classifier's codes: 1 approved, 2 reviewed, 3 translated, 4 new, 5 draft,
// 6 rejected; anything else is no status.
std::optional<unit::NativeStatus> status_of_code(int code) {
  switch (code) {
    case 1:
      return unit::NativeStatus::Approved;
    case 2:
      return unit::NativeStatus::Reviewed;
    case 3:
      return unit::NativeStatus::Translated;
    case 4:
      return unit::NativeStatus::New;
    case 5:
      return unit::NativeStatus::Draft;
    case 6:
      return unit::NativeStatus::Rejected;
    default:
      return std::nullopt;
  }
}

// Goes through the status word, so the two enums need not share an order. kStatusValues, however,
// must list its words in the order of xliff::Status, whose value is the index.
std::optional<unit::NativeStatus> status_of(xliff::Status status) {
  return status_of_word(xliff::kStatusValues[static_cast<std::size_t>(status)]);
}

unit::TagsRecord tags_of(const inline_codes::SegmentContent& source,
                         const inline_codes::SegmentContent& target) {
  unit::TagsRecord tags;
  tags.source_tag_map = tag_map_of(source);
  tags.target_tag_map = tag_map_of(target);
  tags.source_parts = parts_of(source);
  tags.target_parts = parts_of(target);
  return tags;
}

// The comment's own values say only whether it has an origin; the details come from the unit's
// properties. They are copied, not moved, because one origin serves every comment of the unit.
unit::CommentRecord comment_of(tmx::CommentValues&& value, const tmx::OriginValues* origin) {
  unit::CommentRecord comment;
  comment.context = std::move(value.context);
  comment.timestamp = std::move(value.timestamp);
  comment.context_key = std::move(value.context_key);
  comment.extensions = std::move(value.extensions);
  if (value.has_origin) {
    // Without unit properties the origin is still recorded, with none of its fields filled in, so
    // the comment keeps the fact that it had one.
    unit::OriginRecord record;
    if (origin) {
      record.system = origin->system;
      record.project = origin->project;
      record.creator_id = origin->creator_id;
    }
    comment.origin = std::move(record);
  }
  return comment;
}

unit::AdjacentContextRecord context_of(tmx::ContextValues&& values) {
  unit::AdjacentContextRecord context;
  context.unit_id = std::move(values.unit_id);
  context.source = std::move(values.source);
  context.target = std::move(values.target);
  return context;
}

std::string text_or_empty(const tmx_xliff::StringMap& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? std::string() : found->second;
}

}  // namespace

// Entries are appended in the order of content.codes, each under its code's id, which the entry
// also holds. The content is copied and left intact, so callers can take the parts from it
// afterwards.
unit::TagMap tag_map_of(const inline_codes::SegmentContent& content) {
  unit::TagMap map;
  map.reserve(content.codes.size());
  for (const inline_codes::InlineCode& code : content.codes) {
    unit::TagMapEntry entry;
    entry.id = code.id;
    entry.kind = unit::parse_tag_kind(code.type);
    if (entry.kind == unit::kInvalidTagKind) throw_error(ErrorCode::tie_type_invalid, code.type);
    entry.attributes = code.attributes;
    entry.attribute_data = code.attribute_data;
    entry.position = static_cast<std::int64_t>(code.position);
    entry.order = static_cast<std::int64_t>(code.order);
    entry.pair_id = code.pair_id;
    entry.original_name = code.original_name;
    entry.original_text = code.original_text;
    map.emplace_back(code.id, std::move(entry));
  }
  return map;
}

unit::SegmentParts parts_of(const inline_codes::SegmentContent& content) {
  unit::SegmentParts parts;
  parts.reserve(content.parts.size());
  for (const inline_codes::SegmentPart& part : content.parts) {
    // A code part becomes a reference holding the part's value, and other parts become literal
    // text; order is kept.
    parts.push_back(part.is_code ? unit::SegmentPart::reference(part.value)
                                 : unit::SegmentPart::text(part.value));
  }
  return parts;
}

// Consumes the parsed values. Returns nothing when the usage count is present but is not a number.
std::optional<unit::UnitRecord> tmx_unit_record(tmx::UnitValues&& unit, const std::string& domain) {
  unit::UnitRecord record;
  record.source = std::move(unit.source);
  record.target = std::move(unit.target);
  // Tags are recorded as soon as one side has them; the other side then gets an empty map and no
  // parts. With neither, the record has no tags at all.
  if (unit.source_tags || unit.target_tags) {
    const inline_codes::SegmentContent empty;
    record.tags = tags_of(unit.source_tags ? *unit.source_tags : empty,
                          unit.target_tags ? *unit.target_tags : empty);
  }
  record.targets.reserve(unit.targets.size());
  for (tmx::TargetValues& values : unit.targets) {
    unit::TargetRecord target;
    target.locale = std::move(values.locale);
    target.text = std::move(values.text);
    if (values.tags) {
      unit::TargetTagsRecord tags;
      tags.tag_map = tag_map_of(*values.tags);
      tags.parts = parts_of(*values.tags);
      target.tags = std::move(tags);
    }
    record.targets.push_back(std::move(target));
  }
  record.status = status_of_code(unit.status_code);
  // Points into the unit's properties, which must stay in place until the comments are built; only
  // other members of the properties are moved out after that.
  const tmx::OriginValues* origin = unit.has_properties ? &unit.properties.origin : nullptr;
  record.comments.reserve(unit.comments.size());
  for (tmx::CommentValues& comment : unit.comments)
    record.comments.push_back(comment_of(std::move(comment), origin));
  if (unit.has_properties && !unit.properties.empty) {
    tmx::MetaValues& meta = unit.properties.meta;
    if (meta.usage_count) {
      record.meta.usage_count = number_of<std::int64_t>(*meta.usage_count);
      // A usage count such as "12x" gives up the whole unit instead of dropping the count, so the
      // caller learns that this unit was not converted.
      if (!record.meta.usage_count) return std::nullopt;
    }
    record.meta.last_used = std::move(meta.last_used);
    record.meta.created = std::move(meta.created);
    record.meta.updated = std::move(meta.updated);
    record.meta.extensions = std::move(meta.extensions);
  }
  // The neighbouring contexts are taken even when the properties are marked empty; that mark
  // governs only the metadata above.
  if (unit.has_properties) {
    if (unit.properties.previous)
      record.previous_context = context_of(std::move(*unit.properties.previous));
    if (unit.properties.next) record.next_context = context_of(std::move(*unit.properties.next));
  }
  record.extensions = std::move(unit.extensions);
  // Must follow the move above, which replaces the whole list and would discard a domain set
  // earlier.
  if (!domain.empty()) tmx::set_text(record.extensions, "domain", domain);
  return record;
}

// For version 1 the comments and extensions come from the parsed unit alone, and the two record
// lists are ignored. For other versions they are added after the parsed unit's own, so its notes
// come first.
unit::UnitRecord xliff_unit_record(
    xliff::ParsedUnit&& unit, bool version_1, std::vector<std::string>&& record_notes,
    std::vector<std::pair<std::string, std::string>>&& record_extensions) {
  unit::UnitRecord record;
  if (!unit.source.codes.empty() || !unit.target.codes.empty())
    record.tags = tags_of(unit.source, unit.target);
  record.status = status_of(unit.status);
  // A unit without a target leaves the field unset, which stays distinct from a target with empty
  // text.
  if (unit.has_target) record.target = std::move(unit.target.text);
  record.source = std::move(unit.source.text);
  record.comments.reserve(unit.notes.size() + record_notes.size());
  for (xliff::Note& note : unit.notes) {
    unit::CommentRecord comment;
    comment.context = std::move(note.text);
    // Marks where the note belongs in a PO entry. The record notes added further down carry no
    // such mark.
    comment.extensions.emplace_back("po_comment_kind",
                                    note.translator ? "translator" : "extracted");
    record.comments.push_back(std::move(comment));
  }
  record.extensions = unit.extensions.entries();
  if (version_1) return record;
  for (std::string& note : record_notes) {
    unit::CommentRecord comment;
    comment.context = std::move(note);
    record.comments.push_back(std::move(comment));
  }
  for (auto& [key, value] : record_extensions)
    tmx::set_text(record.extensions, key, std::move(value));
  return record;
}

// Copies each listed property to its shorter key and leaves the original in place. Keys the header
// lacks are skipped.
void add_po_header_aliases(unit::DocumentHeader& header) {
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"property.x_po_metadata_json", "po_metadata_json"},
      {"property.x_po_header_translator_comments", "po_header_translator_comments"},
      {"property.x_po_header_extracted_comments", "po_header_extracted_comments"},
      {"property.x_po_header_flags", "po_header_flags"},
      {"property.x_po_header_previous", "po_header_previous"},
  };
  for (const auto& [key, alias] : kAliases) {
    const auto found = std::find_if(header.extensions.begin(), header.extensions.end(),
                                    [&](const auto& pair) { return pair.first == key; });
    if (found != header.extensions.end()) tmx::set_text(header.extensions, alias, found->second);
  }
}

void add_absent_extensions(unit::DocumentHeader& header,
                           const std::vector<std::pair<std::string, std::string>>& extensions) {
  // Only the entries present on entry count as the header's own. With header key a and extensions
  // a, b, b, the a is skipped and both b pairs reach set_text, since the first b lies past this
  // limit.
  const std::size_t own = header.extensions.size();
  for (const auto& [key, value] : extensions) {
    // Computed anew in each pass because set_text can grow the list, which may invalidate
    // iterators.
    const auto end = header.extensions.begin() + static_cast<std::ptrdiff_t>(own);
    if (std::find_if(header.extensions.begin(), end,
                     [&](const auto& pair) { return pair.first == key; }) == end)
      tmx::set_text(header.extensions, key, value);
  }
}

ComplexUnitReader::ComplexUnitReader(const tmx_xliff::ReaderOptions& options,
                                     const unit::ReaderHeader& opened, std::string domain)
    : xliff_(options.format == tmx_xliff::Format::kXliff),
      domain_(std::move(domain)),
      version_(opened.version) {
  // The settings and state filled below serve the TMX path; XLIFF units are parsed with the
  // version alone.
  if (xliff_) return;
  switch (options.mode) {
    case tmx_xliff::Mode::kFull:
      settings_.mode = tmx::ParseMode::kFull;
      break;
    case tmx_xliff::Mode::kText:
      settings_.mode = tmx::ParseMode::kText;
      break;
    case tmx_xliff::Mode::kTextStatus:
      settings_.mode = tmx::ParseMode::kTextWithStatus;
      break;
  }
  // The reader's locales already hold the languages the caller named.
  settings_.requested_target = options.target_language.has_value();
  settings_.source_locale = opened.source_locale;
  settings_.target_locale = opened.target_locale;
  const std::string source = opened.source_locale.value_or("");
  const std::string target = opened.target_locale.value_or("");
  // A missing locale and an empty one are treated alike: the base stays empty and base_language is
  // not called.
  settings_.source_base = source.empty() ? std::string() : tmx::base_language(source);
  settings_.target_base = target.empty() ? std::string() : tmx::base_language(target);
  // Starts the state from the header's targets. The same state object is then passed to read_unit
  // for every TMX unit, so it lasts as long as this reader.
  state_.target_locales = opened.target_locales;
  state_.target_languages = opened.target_languages;
}

std::optional<ComplexUnit> ComplexUnitReader::read(tmx_xliff::NativeXmlRecord&& record) {
  return xliff_ ? read_xliff(std::move(record)) : read_tmx(std::move(record));
}

std::optional<ComplexUnit> ComplexUnitReader::read_tmx(tmx_xliff::NativeXmlRecord&& record) {
  const xml::FragmentTree tree = xml::FragmentTree::parse(record.fragment.value_or(""));
  tmx::UnitValues values = tmx::read_unit(tree, tmx::unit_element(tree), settings_, state_);
  // Runs only when the caller named no target language and the record itself came with a target;
  // otherwise the values stay as read_unit gave them.
  if (!settings_.requested_target && record.target) tmx::adopt_only_target(values);
  ComplexUnit complex;
  // The plural link has to be taken before the values are moved into tmx_unit_record below.
  if (values.gettext.plural) {
    complex.plural.kind = PluralLink::Kind::kPoEntry;
    complex.plural.base = std::move(values.gettext.root_key);
    complex.plural.index = std::move(values.gettext.index);
    complex.plural.msgid = std::move(values.gettext.msgid);
    complex.plural.msgid_plural = std::move(values.gettext.msgid_plural);
  }
  std::optional<unit::UnitRecord> unit = tmx_unit_record(std::move(values), domain_);
  if (!unit) return std::nullopt;
  complex.unit = std::move(*unit);
  return complex;
}

// Takes the reader's bookkeeping keys, the numbered notes and the plural group, out of the
// extensions so that they do not end up as extensions of the unit. The resource keys are only read
// and stay in the map.
std::optional<ComplexUnit> ComplexUnitReader::read_xliff(tmx_xliff::NativeXmlRecord&& record) {
  tmx_xliff::StringMap& extensions = record.extensions;
  // The unit notes the reader numbered, in the order of their numbers.
  std::vector<std::pair<std::uint64_t, std::string>> numbered;
  const std::string_view prefix = tmx_xliff::kUnitNotePrefix;
  for (auto it = extensions.begin(); it != extensions.end();) {
    if (!it->first.starts_with(prefix)) {
      ++it;
      continue;
    }
    const auto number = number_of<std::uint64_t>(std::string_view(it->first).substr(prefix.size()));
    if (!number) return std::nullopt;
    numbered.emplace_back(*number, std::move(it->second));
    // erase returns the following element, so the iterator advances here or in the branch above,
    // never twice in one pass.
    it = extensions.erase(it);
  }
  // Sorts by number and not by key text, so note 2 comes before note 10. Equal numbers, such as
  // "1" and "01", keep the order in which they were met.
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> notes;
  notes.reserve(numbered.size());
  for (auto& [number, text] : numbered) notes.push_back(std::move(text));
  xliff::PluralGroupHint hint;
  if (const auto group = extensions.find(std::string(tmx_xliff::kPluralGroupKey));
      group != extensions.end()) {
    // The text is moved out first, because erasing the element destroys it.
    hint.group_id = std::move(group->second);
    extensions.erase(group);
  }
  xliff::FileContext context;
  if (const auto index = extensions.find("resource_index"); index != extensions.end()) {
    const auto number = number_of<std::int64_t>(index->second);
    // An index that is present but unreadable gives up the unit; an absent one leaves the
    // context's initial index.
    if (!number) return std::nullopt;
    context.index = *number;
  }
  context.original = text_or_empty(extensions, "resource");
  context.data_type = text_or_empty(extensions, "data_type");
  xliff::ParsedUnit parsed =
      xliff::parse_unit_fragment(record.fragment.value_or(""), version_, context, hint);
  ComplexUnit complex;
  const bool version_1 = xliff::is_version_1(version_);
  // Only version 1 units get a markup plural link. msgid_plural is not set here, unlike on the TMX
  // path.
  if (version_1 && parsed.plural) {
    complex.plural.kind = PluralLink::Kind::kMarkupForm;
    complex.plural.base = std::move(parsed.plural->base_id);
    complex.plural.index = std::move(parsed.plural->index);
    complex.plural.msgid = std::move(parsed.plural->source);
  }
  std::vector<std::pair<std::string, std::string>> remaining;
  // Skipped for version 1, where xliff_unit_record returns before it looks at these pairs. The
  // keys are copied and the values moved.
  if (!version_1) {
    remaining.reserve(extensions.size());
    for (auto& [key, value] : extensions) remaining.emplace_back(key, std::move(value));
  }
  complex.unit =
      xliff_unit_record(std::move(parsed), version_1, std::move(notes), std::move(remaining));
  return complex;
}

}  // namespace pavix::conversion
