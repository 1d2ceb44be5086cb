/*
 * Turns the entries of an open catalogue into units, a bounded batch at a time. A batch takes the
 * plural forms still queued before it asks the source for another entry; a message is then
 * numbered, given a registered id and mapped to one unit, or to one per plural form. Only the
 * first unit of an entry goes straight into the batch, the others wait in the queue. The entry's
 * strings are moved out along the way, so the order of the steps in map_entry matters.
 */
#include "po/unit_mapping.hpp"

#include <algorithm>

#include "pavix/common/errors.hpp"
#include "po/limits.hpp"
#include "po/plural_rule.hpp"
#include "unit/unit_id_text.hpp"
#include "unit_ids/temp_file.hpp"

namespace pavix::po {
namespace {

// Whether every character of the UTF-8 `text` may stand in an XML 1.0 document, so that the
// msgid can serve as the unit id in TMX and XLIFF too.
bool is_xml10_text(std::string_view text) {
  // Walks by lead byte and reads the following bytes without a bounds check, so the text must be
  // valid UTF-8. The bytes are read as unsigned, since a signed char would make those from 0x80 up
  // compare as negative.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
      ++i;
    } else if (b < 0xE0) {
      i += 2;  // U+0080 to U+07FF are all allowed
    } else if (b < 0xF0) {
      // The bytes EF BF BE give 0xF000 + 0xFC0 + 0x3E = 0xFFFE, which is refused.
      const char32_t c =
          (char32_t(b & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | char32_t(p[i + 2] & 0x3F);
      if (c == 0xFFFE || c == 0xFFFF) return false;  // surrogates cannot occur in valid UTF-8
      i += 3;
    } else {
      i += 4;  // U+10000 and above are allowed
    }
  }
  return true;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// The flags but "fuzzy" (the status carries it) joined by ", "; none when no other is left.
std::optional<std::string> join_kept_flags(const std::vector<std::string>& flags) {
  // Stays empty until a flag is kept, so an entry marked only "fuzzy" gets no flags extension at
  // all. "fuzzy" and "c-format" give "c-format" without a leading separator.
  std::optional<std::string> out;
  for (const auto& flag : flags) {
    if (flag == "fuzzy") continue;
    if (out) {
      *out += ", ";
      *out += flag;
    } else {
      out.emplace(flag);
    }
  }
  return out;
}

// The references as "path:line" (or the path alone) joined by ", ".
std::string join_references(const std::vector<PoReference>& references) {
  std::string out;
  for (std::size_t i = 0; i < references.size(); ++i) {
    if (i) out += ", ";
    out += references[i].path;
    if (!references[i].line.empty()) {
      out += ':';
      out += references[i].line;
    }
  }
  return out;
}

}  // namespace

std::string register_po_unit_id(unit_ids::UnitIdRegistry& registry, std::string candidate,
                                std::string_view source_path,
                                const unit_ids::PreparedKey& prepared) {
  // The prepared key, when one is given, must come from this same candidate text.
  auto id = unit_ids::unique_unit_id(registry, std::move(candidate), prepared);
  if (!id.ok()) unit_ids::throw_temporary_file_failure(id.error(), source_path);
  return std::move(id.value());
}

std::vector<std::uint32_t> collect_plural_indexes(const NativePoEntry& entry,
                                                  std::optional<std::uint32_t> nplurals,
                                                  bool template_forms) {
  std::vector<std::uint32_t> indexes{0};
  if (entry.msgid_plural.empty()) return indexes;
  // A missing count, or one above the limit, counts as 1, so a huge number in a header cannot
  // produce that many units. With nplurals 3 and written forms 0, 1 and 5 the result is 0, 1, 2,
  // 5.
  const std::uint32_t expected = nplurals && *nplurals <= kMaxExpectedPluralForms ? *nplurals : 1;
  for (std::uint32_t index = 1; index < expected; ++index) indexes.push_back(index);
  // The forms are held in index order: the written ones past the expected follow in order.
  for (const auto& [index, text] : entry.plural_forms)
    if (index >= expected && !(template_forms && text.empty())) indexes.push_back(index);
  return indexes;
}

PoFormTexts select_po_plural_texts(const NativePoEntry& entry, std::uint32_t index, PoMode mode) {
  // Index 0 is the singular and takes msgid; every other index takes msgid_plural.
  const std::string& default_source = index == 0 ? entry.msgid : entry.msgid_plural;
  // Stays empty for an index the entry does not write, which makes a missing form and an empty one
  // read alike below.
  std::string_view form;
  if (entry.msgid_plural.empty()) {
    form = entry.msgstr;
  } else if (auto found = entry.plural_forms.find(index); found != entry.plural_forms.end()) {
    form = found->second;
  }
  switch (mode) {
    case PoMode::target_as_source:
      return {form.empty() ? default_source : std::string(form), std::nullopt};
    case PoMode::source:
      return {default_source, std::nullopt};
    case PoMode::auto_detect:
    case PoMode::gettext:
      break;
  }
  return {default_source, form.empty() ? std::nullopt : std::optional<std::string>(form)};
}

PoBatch PoUnitMapper::read_po_entry(std::size_t max_units) {
  PoBatch batch;
  // With zero the loop would not run, and a caller reading until the end would get no further.
  if (max_units == 0) max_units = 1;
  // Clearing drops the old units but keeps the array's capacity for this batch.
  batch.units = std::move(spare_);
  batch.units.clear();
  spare_ = {};
  // Room for the whole batch at once: a unit record is large, and moving records to a larger
  // array as the batch grows cost more than the array itself.
  batch.units.reserve(std::min<std::size_t>(max_units, kMaxReserveUnits));
  try {
    while (batch.units.size() < max_units) {
      // Forms left from an earlier entry go out before another entry is read, which keeps them
      // together when a batch ends in the middle of them.
      if (!queue_.empty()) {
        batch.units.push_back(std::move(queue_.front()));
        queue_.pop_front();
        continue;
      }
      std::optional<NativePoEntry> entry = source_.next_entry();
      if (!entry) break;
      if (!entry->is_message()) {
        if (obsolete_observer_) obsolete_observer_(*entry);
        continue;
      }
      // Adds exactly one unit to the batch, so the size limit holds however many plural forms the
      // entry has.
      map_entry(std::move(*entry), batch.units);
    }
  } catch (...) {
    // The failure is handed over with the batch instead of thrown, so the units already made are
    // not lost.
    batch.error = std::current_exception();
  }
  batch.exhausted = !batch.error && queue_.empty() && source_.exhausted();
  return batch;
}

namespace {

unit::CommentRecord comment_record(std::string text, const char* kind,
                                   std::optional<std::string> context_key) {
  unit::CommentRecord comment;
  comment.context = std::move(text);
  comment.context_key = std::move(context_key);
  comment.extensions.emplace_back("po_comment_kind", kind);
  return comment;
}

}  // namespace

void PoUnitMapper::map_entry(NativePoEntry&& entry, std::vector<PoUnit>& out) {
  // Counted for messages only, so obsolete entries leave no gap in the numbers. The number is used
  // up even when the mapping fails further down.
  const std::uint64_t entry_index = entry_counter_++;
  // Has to run before the comments and texts are moved out, so that the observer sees the entry
  // whole.
  if (observer_) observer_(entry_index, entry);
  const PoMode mode = source_.mode;

  std::optional<std::string> marked_id;
  unit::CommentRecords comments;
  comments.reserve(entry.translator_comments.size() + entry.extracted_comments.size());
  for (auto& text : entry.translator_comments)
    comments.push_back(comment_record(std::move(text), "translator", std::nullopt));
  for (auto& text : entry.extracted_comments) {
    if (auto id = unit::decode_unit_id(text)) {
      if (!marked_id) marked_id = std::move(id);
      continue;  // every marker comment is left out, not only the first
    }
    // The context is copied for each extracted comment, because msgctxt itself is moved into the
    // extensions only later.
    comments.push_back(comment_record(std::move(text), "extracted", entry.msgctxt));
  }

  // An id carried in a marker comment wins, then a msgid that can stand as an id. An entry with a
  // msgctxt is numbered, as the same msgid may occur under several contexts: entry 4 becomes
  // "po-4".
  std::string candidate;
  if (marked_id) {
    candidate = *marked_id;
  } else if (!entry.msgctxt && !entry.msgid.empty() && is_xml10_text(entry.msgid)) {
    candidate = entry.msgid;  // an empty msgid names nothing: such an entry is numbered
  } else {
    candidate = "po-" + std::to_string(entry_index);
  }
  // The id's place in the registry is fetched while the extensions are built.
  const unit_ids::PreparedKey prepared = source_.registry.prepare_unit_id(candidate);

  std::optional<std::string> kept_flags = join_kept_flags(entry.flags);
  unit::StringPairs extensions;
  // Room for exactly the keys below, and "gettext_index" of a plural form.
  extensions.reserve(2 + (entry.msgctxt ? 1 : 0) + (entry.msgid_plural.empty() ? 0 : 2) +
                     (kept_flags ? 1 : 0) + (entry.references.empty() ? 0 : 1) +
                     (entry.previous.empty() ? 0 : 1) + (marked_id ? 1 : 0));
  // Copied, not moved, since the msgid is still needed as the source text.
  extensions.emplace_back("po_msgid", entry.msgid);
  extensions.emplace_back("po_entry_index", std::to_string(entry_index));
  if (entry.msgctxt) extensions.emplace_back("po_msgctxt", std::move(*entry.msgctxt));
  if (!entry.msgid_plural.empty()) extensions.emplace_back("po_msgid_plural", entry.msgid_plural);
  if (kept_flags) extensions.emplace_back("flags", std::move(*kept_flags));
  if (!entry.references.empty())
    extensions.emplace_back("references", join_references(entry.references));
  if (!entry.previous.empty()) extensions.emplace_back("po_previous", join(entry.previous, "\n"));
  // Keeps the id as the marker gave it, even when the registry adds a suffix: a second "greet" is
  // registered as "greet#2" while this value stays "greet".
  if (marked_id) extensions.emplace_back("pavix_unit_id", std::move(*marked_id));
  std::string id =
      register_po_unit_id(source_.registry, std::move(candidate), source_.path, prepared);

  const bool fuzzy = entry.is_fuzzy();
  // Null stands for a plural form the entry does not write. Fuzzy is asked before the text, so a
  // fuzzy entry is a draft even when its translation is empty.
  auto status_of = [&](const std::string* translation) {
    if (mode != PoMode::gettext) return unit::NativeStatus::New;
    if (fuzzy) return unit::NativeStatus::Draft;
    return translation && !translation->empty() ? unit::NativeStatus::Translated
                                                : unit::NativeStatus::New;
  };

  if (entry.msgid_plural.empty()) {
    PoUnit unit{std::move(id), {}};
    unit.record.status = status_of(&entry.msgstr);
    // The texts of select_po_plural_texts(entry, 0, mode), moved out of the entry.
    std::string& msgid = entry.msgid;
    std::string& msgstr = entry.msgstr;
    switch (mode) {
      case PoMode::target_as_source:
        // Both choices are lvalues of the same type, so the chosen string is moved without a copy.
        unit.record.source = std::move(msgstr.empty() ? msgid : msgstr);
        break;
      case PoMode::source:
        unit.record.source = std::move(msgid);
        break;
      case PoMode::auto_detect:
      case PoMode::gettext:
        unit.record.source = std::move(msgid);
        if (!msgstr.empty()) unit.record.target = std::move(msgstr);
        break;
    }
    unit.record.comments = std::move(comments);
    unit.record.extensions = std::move(extensions);
    out.push_back(std::move(unit));
    return;
  }

  // The plural categories belong to the language whose forms are listed: the target's for
  // translations and for a template that took the target's forms, otherwise the source's.
  const std::string& locale = mode == PoMode::gettext || source_.template_forms
                                  ? source_.document.target_locale.value_or(std::string())
                                  : source_.document.source_locale.value_or(std::string());
  // If registering a later form throws, neither the batch nor the queue holds a part of this
  // entry.
  std::vector<PoUnit> units;  // committed only when every form has its id
  for (std::uint32_t index :
       collect_plural_indexes(entry, source_.nplurals, source_.template_forms)) {
    const std::string number = std::to_string(index);
    PoFormTexts texts = select_po_plural_texts(entry, index, mode);
    // Further forms build on the id already made unique: "file#2" is followed by "file#2[1]". They
    // are registered too, because another message may already have that very text as its id.
    PoUnit unit{index == 0
                    ? id
                    : register_po_unit_id(source_.registry, id + "[" + number + "]", source_.path),
                {}};
    unit::UnitRecord& record = unit.record;
    record.source = std::move(texts.source);
    record.target = std::move(texts.target);
    auto form = entry.plural_forms.find(index);
    record.status = status_of(form == entry.plural_forms.end() ? nullptr : &form->second);
    unit::PluralRecord plural;
    plural.variant = entry.msgid_plural;
    plural.category = po_plural_category(locale, source_.nplurals, index);
    plural.extensions.emplace_back("gettext_index", number);
    if (source_.plural_rule)
      plural.extensions.emplace_back(kPluralRuleExtension, *source_.plural_rule);
    record.plural = std::move(plural);
    // Moved into the first form only, so the entry's comments are not repeated on each form.
    if (index == 0) record.comments = std::move(comments);
    // Copied, as every form carries the full set and then adds its own index.
    record.extensions = extensions;
    record.extensions.emplace_back("gettext_index", number);
    units.push_back(std::move(unit));
  }
  // There is a first unit because the index list starts with 0 for every entry.
  out.push_back(std::move(units.front()));
  for (std::size_t i = 1; i < units.size(); ++i) queue_.push_back(std::move(units[i]));
}

}  // namespace pavix::po
