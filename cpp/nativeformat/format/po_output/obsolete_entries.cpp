/*
 * Turns entries read from PO text into writer entries marked obsolete, and carries them to and
 * from the text of one document extension. Writing and reading share one conversion, so both
 * directions keep the same fields.
 */
#include "po_output/obsolete_entries.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "po/byte_source.hpp"
#include "po/entry_reader.hpp"
#include "po_output/catalogue_writer.hpp"

namespace pavix::po_output {

PoEntry obsolete_po_entry(po::NativePoEntry entry) {
  PoEntry out;
  out.msgctxt = std::move(entry.msgctxt);
  out.msgid = std::move(entry.msgid);
  out.msgid_plural = std::move(entry.msgid_plural);
  // Tests the moved-to field, since the source's msgid_plural has been moved from by now; only one
  // of msgstr and plural_forms is carried over.
  if (out.msgid_plural.empty()) {
    out.msgstr = std::move(entry.msgstr);
  } else {
    out.plural_forms = std::move(entry.plural_forms);
  }
  out.translator_comments = std::move(entry.translator_comments);
  out.extracted_comments = std::move(entry.extracted_comments);
  out.references.reserve(entry.references.size());
  for (po::PoReference& reference : entry.references)
    out.references.push_back({std::move(reference.path), std::move(reference.line)});
  out.flags = std::move(entry.flags);
  out.previous = std::move(entry.previous);
  out.obsolete = true;
  return out;
}

void append_obsolete_po_entry(std::string& out, const po::NativePoEntry& entry) {
  append_po_entry_text(out, obsolete_po_entry(entry));
}

std::vector<PoEntry> read_obsolete_po_entries(std::string_view text) {
  const std::string label(kObsoleteEntriesExtension);
  po::PoEntryReader reader(std::make_unique<po::MemoryByteSource>(text), label + " extension");
  std::vector<PoEntry> entries;
  while (std::optional<po::NativePoEntry> entry = reader.read_po_line()) {
    // Must come before the conversion, which marks every entry obsolete and would hide a live one.
    // A single live entry rejects the whole text.
    if (!entry->obsolete)
      pavix::throw_error(pavix::ErrorCode::po_extension_entry_not_obsolete, label);
    entries.push_back(obsolete_po_entry(std::move(*entry)));
  }
  return entries;
}

}  // namespace pavix::po_output
