// One open PO or POT catalogue: the entry reader positioned after the first entry, the
// header entry turned into document metadata, and the first entry kept when it was not a
// header. Opening reads only the first entry when it is the header; otherwise a second
// reading looks for a header further on, so a catalogue without one is read twice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "po/entry_reader.hpp"
#include "po/header.hpp"
#include "po/mode.hpp"
#include "unit_ids/registry.hpp"

namespace pavix::po {

struct PoSource {
  std::string path;               // as the caller gave it; labels every message
  PoMode mode = PoMode::gettext;  // resolved, never auto
  PoHeaderEntryData header;       // empty without a header entry
  PoDocumentHeader document;
  std::optional<std::uint32_t> nplurals;  // of the header's Plural-Forms
  // The Plural-Forms the plural forms of a catalogue read for its translations carry
  // (po/plural_rule.hpp); none in the other modes, whose texts are no translations.
  std::optional<std::string> plural_rule;
  // A template read for a target locale is that locale's catalogue to be: its plural messages
  // have the locale's forms (nplurals and plural_rule are the locale's Plural-Forms, the
  // categories the locale's), not the lines the template happens to write.
  bool template_forms = false;
  std::optional<NativePoEntry> pending;         // the first entry, when it was not the header
  std::optional<std::uint64_t> header_ordinal;  // place of a header after other entries
  std::uint64_t entries_read = 0;               // entries the reader has given so far
  unit_ids::UnitIdRegistry registry;            // the unit ids handed out so far
  PoEntryReader reader;

  PoSource(std::unique_ptr<ByteSource> bytes, std::string source_path, PoReadLimits limits)
      : path(source_path), reader(std::move(bytes), std::move(source_path), limits) {}

  // The next entry: the pending one first, then the file's. None at the end of input.
  // Throws as PoEntryReader::read_po_line.
  std::optional<NativePoEntry> next_entry();
  // No entry waits and the end of the input was reached.
  bool exhausted() const { return !pending && reader.at_end(); }
};

// Opens `path` and reads its first entry. A first entry whose msgid is empty is the header
// (whatever its msgctxt, comments or obsolete mark) and never becomes a unit; when the first
// entry is a message, the first later live entry with an empty msgid and no msgctxt is the
// header, and next_entry() passes over it. `mode` auto is resolved from the file name.
// Throws pavix::OSError ("<description> (os error N)", with the path as its filename when
// the file cannot be opened) when the file cannot be opened or read, and the reader's
// pavix::ValueError when the first entry is malformed. A mode text is parsed first.
// `target_plural_forms`: the target locale's gettext Plural-Forms (CLDR's rule), which a
// template's plural messages take (template_forms) when its header gives no rule of its own:
// the placeholder, or none at all in a template read as one (PoMode::source).
std::unique_ptr<PoSource> open_po_source(
    const std::string& path, const std::optional<std::string>& source_locale,
    const std::optional<std::string>& target_locale, PoMode mode, PoReadLimits limits = {},
    const std::optional<std::string>& target_plural_forms = std::nullopt);

// The same over bytes in memory (tests); `path` only names the catalogue.
std::unique_ptr<PoSource> open_po_source_bytes(
    std::string_view bytes, const std::string& path,
    const std::optional<std::string>& source_locale,
    const std::optional<std::string>& target_locale, PoMode mode, PoReadLimits limits = {},
    const std::optional<std::string>& target_plural_forms = std::nullopt);

}  // namespace pavix::po
