#include "conversion/entry_assembly.hpp"

#include "conversion/po_target_text.hpp"
#include "export_unit/unfinished_translation.hpp"
#include "po/header.hpp"
#include "po_output/catalogue_writer.hpp"
#include "po_output/entry_building.hpp"
#include "po_output/entry_format_check.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/entry_unit_id.hpp"
#include "po_output/plural_distribution.hpp"
#include "po_output/po_text.hpp"
#include "po_output/unique_messages.hpp"
#include "unit/unit_id_text.hpp"
#include "xliff/states.hpp"

namespace pavix::conversion {
namespace {

using po_output::PoEntry;

// Where a unit sits: the entry it belongs to and, for a plural form, its index.
struct EntryPlace {
  std::string key;
  std::optional<std::uint32_t> form;
};

EntryPlace place_of(const tmx_xliff::NativeXmlRecord& record, const UnitPoProperties& properties) {
  if (properties.plural_index) {
    return {properties.entry_index ? "po-entry-" + *properties.entry_index : record.unit_id,
            properties.plural_index};
  }
  // Only units that name a PO message or sit in a gettext plural group are forms by an
  // "[N]" id suffix: a plain id that merely ends in "[N]" stays an entry of its own.
  if (properties.carries_po_fields() || record.in_plural_group) {
    auto written = record.extensions.find("unit_id");
    const std::string& id = written != record.extensions.end() && !written->second.empty()
                                ? written->second
                                : record.unit_id;
    if (const std::optional<std::uint32_t> index = po_output::parse_index_suffix(id)) {
      return {id.substr(0, id.rfind('[')), index};
    }
  }
  if (properties.msgid_plural) return {record.unit_id, 0u};
  return {record.unit_id, std::nullopt};
}

// A translator left the unit's translation unfinished (xliff/states.hpp).
bool carries_unfinished_state(const tmx_xliff::NativeXmlRecord& record) {
  const auto state = record.extensions.find(std::string(xliff::kKeptStateExtension));
  return state != record.extensions.end() &&
         export_unit::unfinished_state_stands(record.status, &state->second);
}

void push_all_unique(std::vector<std::string>& list, const std::vector<std::string>& items) {
  for (const std::string& item : items) po_output::push_unique_string(list, item);
}

PoEntry new_entry(const tmx_xliff::NativeXmlRecord& record, const UnitPoProperties& properties,
                  const EntryPlace& place) {
  PoEntry entry;
  entry.msgid = properties.msgid.value_or(record.source);
  if (properties.msgid_plural) {
    entry.msgid_plural = *properties.msgid_plural;
  } else if (place.form && *place.form != 0) {
    entry.msgid_plural = record.source;
  }
  entry.flags = properties.flags;
  entry.extracted_comments = properties.extracted_comments;
  entry.translator_comments = properties.translator_comments;
  entry.references = properties.references;
  entry.previous = properties.previous;
  entry.msgctxt = properties.msgctxt;
  if (properties.unit_id)
    entry.extracted_comments.push_back(unit::encode_unit_id(*properties.unit_id));
  return entry;
}

void merge(PoEntry& entry, const tmx_xliff::NativeXmlRecord& record,
           const UnitPoProperties& properties, const EntryPlace& place, std::string target) {
  if (place.form && *place.form != 0 && entry.msgid_plural.empty()) {
    entry.msgid_plural = properties.msgid_plural.value_or(record.source);
  }
  if (place.form && *place.form == 0) entry.msgid = properties.msgid.value_or(record.source);
  const bool translated = !target.empty();
  if (place.form) {
    entry.plural_forms.insert_or_assign(*place.form, std::move(target));
  } else {
    entry.msgstr = std::move(target);
  }
  if (record.status == "draft" || record.status == "rejected" ||
      (translated && carries_unfinished_state(record))) {
    po_output::push_unique_string(entry.flags, "fuzzy");
  }
  push_all_unique(entry.flags, properties.flags);
  push_all_unique(entry.translator_comments, properties.translator_comments);
  push_all_unique(entry.extracted_comments, properties.extracted_comments);
  if (properties.unit_id) {
    po_output::push_unique_string(entry.extracted_comments,
                                  unit::encode_unit_id(*properties.unit_id));
  }
  push_all_unique(entry.previous, properties.previous);
  for (const po_output::PoReference& reference : properties.references) {
    bool known = false;
    for (const po_output::PoReference& existing : entry.references) known |= existing == reference;
    if (!known) entry.references.push_back(reference);
  }
}

}  // namespace

PoEntryAssembler::PoEntryAssembler(file_output::BufferedFile& file) : file_(file) {}

void PoEntryAssembler::add(const tmx_xliff::NativeXmlRecord& record,
                           const UnitPoProperties& properties,
                           const std::optional<std::string>& target_locale,
                           const po_output::PoHeaderEntry& header) {
  std::string target = select_po_target_text(record, target_locale).value_or("");
  EntryPlace place = place_of(record, properties);
  plural_count_ = po_output::parse_plural_forms_header(header.fields);
  if (!often_known_) {
    // The header is written before the first entry: its plural forms hold for every one.
    often_forms_ = po_output::often_plural_forms(header.fields);
    plural_forms_wanted_ =
        target_locale && !target_locale->empty() && !po::plural_forms_field(header.fields);
    often_known_ = true;
  }
  // A form at or past the header's count joins its entry as any other: the entry's check
  // refuses it where msgfmt would, and an untranslated or fuzzy entry keeps it.
  if (pending_ && pending_key_ != place.key) write_pending();
  if (!pending_) {
    pending_ = new_entry(record, properties, place);
    pending_key_ = std::move(place.key);
    pending_unit_id_ = record.unit_id;
  }
  const std::uint32_t form = place.form.value_or(0);
  merge(*pending_, record, properties, place, std::move(target));
  po_output::keep_po_unit_id(*pending_, form, record.unit_id);
  // The entry is written when a unit of another entry arrives: its registration waits for
  // that, with its place in the registry fetched in the meantime.
  written_messages_.prepare(*pending_);
}

void PoEntryAssembler::finish() {
  if (pending_) write_pending();
}

void PoEntryAssembler::write_pending() {
  PoEntry& entry = *pending_;
  // A singular unit whose entry other units made plural keeps its translation as form 0:
  // written as msgstr it would be dropped, and a plural entry without forms is refused by the
  // gettext tools.
  if (!entry.msgid_plural.empty() && (entry.plural_forms.empty() || !entry.msgstr.empty())) {
    entry.plural_forms.try_emplace(0, std::move(entry.msgstr));
    entry.msgstr.clear();
  }
  written_messages_.make_unique(entry, pending_unit_id_);
  po_output::complete_po_entry(entry, plural_count_);
  const auto unit_of_form = [&](std::uint32_t form) {
    return po_output::po_entry_unit_id(entry, form);
  };
  refusals_.check(entry, unit_of_form);
  if (plural_forms_wanted_ && po_output::is_translated_plural_entry(entry))
    throw PluralFormsWanted{};
  refusals_.check_plural_count(entry, plural_count_, unit_of_form);
  po_output::check_po_entry_formats(entry, often_forms_, unit_of_form, refusals_);
  po_output::write_po_entry(file_, entry);
  ++count_;
  pending_.reset();
}

}  // namespace pavix::conversion
