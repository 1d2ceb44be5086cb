// The entries of a catalogue as the PO reader gives them, in file order: the unit ids it
// hands out for each entry and the lines where the entry and its translation fields stand.
// PO regeneration keys every entry through this, so contexts, repeated identifiers, id
// markers, plural forms and line ends are keyed exactly as on import.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "po/entry_reader.hpp"
#include "po/source.hpp"
#include "po/unit_mapping.hpp"

namespace pavix::regen {

struct PoReaderEntry {
  std::uint64_t start_line = 0;
  std::uint64_t end_line = 0;
  bool plural = false;             // a msgid_plural: the forms go to "msgstr[N]" lines
  bool empty_plural = false;       // msgid_plural "": msgfmt takes no translation of it
  bool fuzzy = false;              // msgfmt compiles and checks no fuzzy entry
  std::vector<std::string> flags;  // its "#," words: which format msgfmt checks it as
  po::PoLineSpan msgstr_lines;
  std::vector<std::pair<std::uint32_t, po::PoLineSpan>> plural_form_lines;
  // The translations the entry holds: a form given the same text keeps its lines.
  std::string msgstr;
  std::map<std::uint32_t, std::string> plural_forms;
  // The entry's PO identity: a document whose ids are not the reader's (a catalogue read back
  // from XLIFF or TMX) is asked by it instead.
  std::optional<std::string> msgctxt;
  std::string msgid;
  std::string msgid_plural;
  std::vector<std::string> previous;  // its "#|" lines, as written
  // (plural index, unit id) of each unit of the entry, index 0 first.
  std::vector<std::pair<std::uint32_t, std::string>> ids;
  bool repeated = false;  // its msgctxt and msgid repeat an earlier entry's

  // The lines of the field that holds form `index`, or none when the entry has no such line.
  std::optional<po::PoLineSpan> field_lines(std::uint32_t index) const;
  // The text form `index` holds now, or none when the entry has no such field.
  const std::string* field_text(std::uint32_t index) const;
  // The line after which form `index`, which the entry has no line for, is put: the last line
  // of the highest form below it that the entry writes, else the line before the first form
  // it writes, else the entry's last line.
  std::uint64_t insertion_line(std::uint32_t index) const;
  // The reader's id of the unit of form `index`; empty when it gives none.
  std::string unit_id(std::uint32_t index) const;
};

class PoReaderIds {
 public:
  // Opens `path` as the PO reader does with no source locale, the mode taken from its name
  // and `target_locale` with its gettext `target_plural_forms` (a template read for a locale
  // has the locale's forms, po/source.hpp). Throws as the reader's opening.
  // `limits`: the reader's, with the sizes of a line and of an entry the regeneration
  // bounds in its own terms (characters) as it copies the file.
  PoReaderIds(const std::string& path, const po::PoReadLimits& limits,
              const std::optional<std::string>& target_locale = std::nullopt,
              const std::optional<std::string>& target_plural_forms = std::nullopt);

  // The next entry that becomes units, or none at the end. Throws the reader's errors
  // ("<path>:<line>: ...") where the reader meets them.
  std::optional<PoReaderEntry> next();

  // Shows `observer` each obsolete entry met from here on, as next() reads past it.
  void observe_obsolete_entries(po::PoUnitMapper::ObsoleteObserver observer) {
    mapper_->observe_obsolete_entries(std::move(observer));
  }

  // The catalogue's header entry (its fields and where its msgstr stands).
  const po::PoHeaderEntryData& header() const { return source_->header; }
  // Whether the plural messages have the target locale's forms rather than the lines written.
  bool template_forms() const { return source_->template_forms; }

 private:
  po::PoUnit* next_unit();

  std::unique_ptr<po::PoSource> source_;
  std::unique_ptr<po::PoUnitMapper> mapper_;
  std::deque<PoReaderEntry> observed_;
  std::vector<po::PoUnit> units_;
  std::size_t position_ = 0;
  std::exception_ptr error_;
  bool exhausted_ = false;
};

}  // namespace pavix::regen
