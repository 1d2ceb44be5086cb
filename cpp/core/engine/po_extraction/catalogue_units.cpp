/*
 * Turns the entries a tokenizer hands out into translation units, asked for in batches through
 * read(). The header is settled before any unit is made, since read_header() fixes the target
 * locale, the number of plural forms and the category table that add_units() relies on. When the
 * first entry is a message, a second scan over a fresh byte source looks for the header, and its
 * place is kept so that the main pass skips it. Two counters run side by side: one over all
 * entries, to find that place, and one over entries that give units, for ids and metadata.
 */
#include "po_extraction/catalogue_units.hpp"

#include <algorithm>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

#include "po/header.hpp"
#include "po/plural_rule.hpp"
#include "po_extraction/interpreter_text.hpp"
#include "po_extraction/limits.hpp"

namespace pavix::po_extraction {
namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

// The limits are kept beside the tokenizer's own copy because the scan for a late header builds a
// second tokenizer with them.
CatalogueUnits::CatalogueUnits(std::unique_ptr<io::ByteSource> source, std::string path,
                               ReadingMode mode, std::string source_locale,
                               std::optional<std::string> target_locale, TokenizerLimits limits)
    : tokenizer_(std::move(source), std::move(path), limits),
      limits_(limits),
      mode_(mode),
      source_locale_(std::move(source_locale)),
      target_locale_(std::move(target_locale)) {}

void CatalogueUnits::close() {
  // Set first, so that read() reports the end even when one of the closes below throws.
  exhausted_ = true;
  tokenizer_.close();
  ids_.close();
}

// Runs once per catalogue, with a null entry and no fields when there is no header, so that the
// locale, the form count and the category table are set up in that case too.
void CatalogueUnits::read_header(const PoEntry* entry, HeaderFields fields) {
  CatalogueHeader header;
  const std::string* language = header_field(fields, "Language");
  // A locale given by the caller wins over the header's. This has to come before the plural rule,
  // which is chosen by target_locale_.
  if (language && !language->empty() && (!target_locale_ || target_locale_->empty()) &&
      mode_ == ReadingMode::gettext)
    target_locale_ = *language;
  header.target_locale = target_locale_;
  std::optional<std::string> plural_forms;
  if (const std::string* value = po::plural_forms_field(fields)) plural_forms = *value;
  // A template read for a target locale (its header gives no rule: the placeholder, or none
  // in a template) has the locale's forms.
  const bool template_rule =
      plural_forms ? po::is_placeholder_plural_forms(*plural_forms) : mode_ == ReadingMode::source;
  // With a target locale "pl" and the placeholder rule, the forms come from the locale's own rule.
  // In target_as_source mode the catalogue's rule stays in force, whatever the target locale.
  template_forms_ = template_rule && mode_ != ReadingMode::target_as_source && target_locale_ &&
                    !target_locale_->empty();
  if (template_forms_) {
    plural_forms = messages::gettext_plural_forms(*target_locale_);
  } else if (plural_forms && mode_ != ReadingMode::gettext &&
             !po::parse_plural_forms_header(fields)) {
    // A template's placeholder rule ("nplurals=INTEGER") counts no forms and says nothing of
    // its msgids.
    plural_forms.reset();
  }
  if (entry) {
    header.from_entry = true;
    header.translator_comments = entry->tcomment_lines;
    header.extracted_comments = entry->comment_lines;
    header.flags = entry->flags;
    header.previous = entry->previous;
  }
  // The locale's rule is wrapped as a one-field header so that both cases go through the same
  // parser. The fields are still needed here, hence they are moved away just below.
  nplurals_ = template_forms_ ? po::parse_plural_forms_header({{"Plural-Forms", *plural_forms}})
                              : po::parse_plural_forms_header(fields);
  header.fields = std::move(fields);
  // The conditional yields a temporary string, which the reference keeps alive until the function
  // ends.
  const std::string& locale = mode_ == ReadingMode::gettext || template_forms_
                                  ? target_locale_.value_or(std::string())
                                  : source_locale_;
  categories_.emplace(std::move(plural_forms), locale);
  // Stored last: read() takes a filled header_ as the sign that the header step is done and
  // categories_ can be used.
  header_ = std::move(header);
}

bool CatalogueUnits::read_later_header() {
  if (!reopen_) return false;
  try {
    PoEntryTokenizer scan(reopen_(), tokenizer_.path(), limits_);
    // Ordinals count obsolete entries as well, just as entries_read_ does, so that both passes
    // give an entry the same number. A header in third place has ordinal 2. Ordinal 0 is passed
    // over because the caller has already found a msgid there.
    for (std::uint64_t ordinal = 0; auto entry = scan.next(); ++ordinal) {
      if (ordinal > 0 && entry->msgid.empty() && !entry->msgctxt && !entry->obsolete) {
        header_ordinal_ = ordinal;
        read_header(&*entry, metadata_from_header(entry->msgstr));
        return true;
      }
    }
  } catch (const Error&) {
    // The reading of the units meets the same fault where it stands.
  }
  return false;
}

bool CatalogueUnits::read(std::vector<PoUnit>& out, std::size_t max_units) {
  // Units already in `out` count towards max_units, and a plural entry can overshoot it: with a
  // maximum of 10 and 9 units held, an entry of three forms leaves 12.
  while (!exhausted_ && out.size() < max_units) {
    std::optional<PoEntry> entry = tokenizer_.next();
    if (!entry) {
      exhausted_ = true;
      break;
    }
    const std::uint64_t ordinal = entries_read_++;
    if (!header_) {
      // For the first entry an empty msgid is enough; unlike in the later scan, a msgctxt or an
      // obsolete mark does not matter.
      if (entry->msgid.empty()) {
        read_header(&*entry, metadata_from_header(entry->msgstr));
        continue;
      }
      // The message just read is not lost: once the header is settled, control falls through and
      // this entry gives its units below.
      if (!read_later_header()) read_header(nullptr, {});
    }
    if (header_ordinal_ && ordinal == *header_ordinal_) continue;
    if (entry->obsolete) continue;
    add_units(std::move(*entry), out);
    // Advances just for entries that give units. After a header and an obsolete entry, the first
    // message has ordinal 2 but index 0.
    ++entry_index_;
  }
  // A batch that fills up exactly at the last entry still returns true; the next call then adds
  // nothing and returns false.
  return !exhausted_;
}

std::vector<std::pair<std::string, std::string>> CatalogueUnits::extensions(
    const PoEntry& entry) const {
  std::vector<std::pair<std::string, std::string>> map;
  // Room for the seven pairs this method can add and the "gettext_index" that add_units() appends
  // for plural entries.
  map.reserve(8);
  map.emplace_back("po_entry_index", std::to_string(entry_index_));
  map.emplace_back("po_msgid", entry.msgid);
  if (entry.msgctxt) map.emplace_back("po_msgctxt", *entry.msgctxt);
  if (!entry.msgid_plural.empty()) map.emplace_back("po_msgid_plural", entry.msgid_plural);
  if (!entry.occurrences.empty()) {
    std::string references;
    for (const auto& occurrence : entry.occurrences) {
      // The colon is written even without a line number, so "a.c" line "12" and "b.c" with none
      // read "a.c:12, b.c:".
      if (!references.empty()) references += ", ";
      references += occurrence.path;
      references += ':';
      references += occurrence.line;
    }
    map.emplace_back("references", std::move(references));
  }
  std::vector<std::string> flags;
  for (const auto& flag : entry.flags)
    if (flag != "fuzzy") flags.push_back(flag);
  if (!flags.empty()) map.emplace_back("flags", join(flags, ", "));
  if (!entry.previous.empty()) map.emplace_back("po_previous", join(entry.previous, "\n"));
  return map;
}

std::optional<messages::Category> CatalogueUnits::category_of(const PoEntry& entry,
                                                              const std::string& unit_id,
                                                              const std::string& index) {
  try {
    return categories_->category(index);
  } catch (const Error& unusable) {
    // The rule's own failure names neither the catalogue nor the message that needed it.
    throw_error(ErrorCode::po_plural_unit_rule_unusable,
                tokenizer_.path() + ":" + std::to_string(entry.first_line) + ": ", unit_id,
                std::string(unusable.what()));
  }
}

void CatalogueUnits::add_units(PoEntry&& entry, std::vector<PoUnit>& out) {
  // An entry whose msgid_plural is empty is handled as singular, and its msgstr[n] texts are then
  // not used.
  const bool plural = !entry.msgid_plural.empty();
  const std::string* form_zero = nullptr;
  for (const auto& form : entry.msgstr_plural)
    if (form.index == "0") form_zero = &form.text;
  static const std::string kEmpty;
  // For a plural entry this refers into entry.msgstr_plural, which may grow and reallocate further
  // down, so it must not be read after the base unit is filled.
  const std::string& translation = plural ? (form_zero ? *form_zero : kEmpty) : entry.msgstr;
  const bool fuzzy = entry.is_fuzzy();

  PoUnit base;
  const bool use_number = (entry.msgctxt && !entry.msgctxt->empty()) || !is_xml_1_0(entry.msgid);
  // The index starts at 0: the fifth counted entry, if it has a context, asks for the id "po-4".
  base.id = ids_.unique(use_number ? "po-" + std::to_string(entry_index_) : entry.msgid);
  base.source =
      mode_ == ReadingMode::target_as_source && !translation.empty() ? translation : entry.msgid;
  if (mode_ == ReadingMode::gettext && !translation.empty()) base.target = translation;
  if (mode_ == ReadingMode::source) {
    base.status = UnitStatus::new_unit;
  } else if (fuzzy) {
    base.status = UnitStatus::draft;
  } else {
    // In target_as_source mode a translated entry has this status although its unit carries no
    // target.
    base.status = translation.empty() ? UnitStatus::new_unit : UnitStatus::translated;
  }
  for (auto& line : entry.tcomment_lines) base.comments.push_back({std::move(line), false, {}});
  std::optional<std::string> context_key;
  if (entry.msgctxt && !entry.msgctxt->empty()) context_key = entry.msgctxt;
  for (auto& line : entry.comment_lines)
    base.comments.push_back({std::move(line), true, context_key});
  base.extensions = extensions(entry);
  if (!plural) {
    out.push_back(std::move(base));
    return;
  }

  std::vector<PoUnit> units;  // handed out only when every form has its id
  // Must stay the last pair, because each further form copies the list and overwrites back() with
  // its own index.
  base.extensions.emplace_back("gettext_index", "0");
  base.plural = UnitPlural{entry.msgid_plural, category_of(entry, base.id, "0"), "0"};
  // A form gettext expects that the entry does not write reads as an empty one.
  if (nplurals_ && *nplurals_ <= po::kMaxExpectedPluralForms) {
    // Starts at 1 since the base unit stands for form 0 even when it is not written. With nplurals
    // 3 and forms 0 and 1 written, an empty form 2 is added. A count above the bound adds nothing,
    // so a huge nplurals cannot create a flood of units.
    for (std::uint32_t index = 1; index < *nplurals_; ++index) {
      std::string number = std::to_string(index);
      if (std::none_of(entry.msgstr_plural.begin(), entry.msgstr_plural.end(),
                       [&](const PluralTranslation& form) { return form.index == number; }))
        entry.msgstr_plural.push_back({std::move(number), {}});
    }
  }
  // Pointers into entry.msgstr_plural, collected once the list has stopped growing; adding a form
  // after this point would leave them dangling.
  std::vector<const PluralTranslation*> forms;
  for (const auto& form : entry.msgstr_plural) {
    // An empty form a template writes past its language's forms is no form of the language.
    if (template_forms_ && form.text.empty() && nplurals_ &&
        !index_less(form.index, std::to_string(*nplurals_)))
      continue;
    if (form.index != "0") forms.push_back(&form);
  }
  // Indexes are compared as numbers held in text, so "2" comes before "10".
  std::sort(forms.begin(), forms.end(),
            [](auto* a, auto* b) { return index_less(a->index, b->index); });
  for (const PluralTranslation* form : forms) {
    PoUnit unit;
    if (mode_ == ReadingMode::gettext && !form->text.empty()) unit.target = form->text;
    unit.extensions = base.extensions;
    unit.extensions.back().second = form->index;
    unit.source = mode_ == ReadingMode::target_as_source && !form->text.empty()
                      ? form->text
                      : entry.msgid_plural;
    unit.plural =
        UnitPlural{entry.msgid_plural, category_of(entry, base.id, form->index), form->index};
    // Follows the unit's own target, which is set in gettext mode alone; in the other modes a
    // further form is draft or new. These units carry no comments, which stay with the base unit.
    unit.status = fuzzy         ? UnitStatus::draft
                  : unit.target ? UnitStatus::translated
                                : UnitStatus::new_unit;
    unit.id = ids_.unique(base.id + "[" + form->index + "]");
    units.push_back(std::move(unit));
  }
  // Nothing above touches `out`, so a plural rule or id that fails leaves it without a partial
  // message.
  out.push_back(std::move(base));
  for (auto& unit : units) out.push_back(std::move(unit));
}

}  // namespace pavix::po_extraction
