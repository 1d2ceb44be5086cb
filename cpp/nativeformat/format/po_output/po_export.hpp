// The file operations behind the PO module functions: a document's units as a gettext
// catalogue, and as TMX or XLIFF that keep the catalogue's PO data. The entries are built
// (PoEntryBuilder) and checked before the file is opened, so a failure of the building or
// checking touches no file; the file is written through the atomic output and reaches its
// target only complete. Plain C++: callers run them with the interpreter lock released.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "po_output/entry.hpp"
#include "po_output/entry_building.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/entry_spool.hpp"
#include "po_output/entry_store.hpp"
#include "po_output/plural_rule_placement.hpp"
#include "po_output/po_text.hpp"

namespace pavix::po_output {

enum class PoInterchangeFormat : std::uint8_t { tmx, xliff };

struct PoExportRequest {
  std::string target_path;
  // A descriptor the caller owns and publishes, written instead of the file at target_path
  // (which then only names it in errors); -1 for none.
  int target_descriptor = -1;
  TextMap extensions;  // the document's, after folding a gettext domain header unit
  // The fields of the document's gettext domain header units, merged in their order: they
  // win over the document's stored fields and its target locale's Language.
  std::vector<TextPair> header_unit_fields;
  std::optional<std::string> source_locale;
  std::optional<std::string> target_locale;
  PoMode mode = PoMode::auto_detect;
  // Catalogue header defaults: the target locale's Plural-Forms when the document stores
  // none, and X-Generator when the document stores no header fields.
  std::optional<std::string> default_plural_forms;
  std::optional<std::string> generator;
  // The target locale's gettext index of each plural category. It places the forms of plural
  // units that carry no index of their own, unless the document supplies its own Plural-Forms,
  // whose indexes its units already follow.
  PluralCategoryIndexes category_indexes;
  // Runs before the first entry is written, after every kWriteOutBatchEntries more and before
  // the file is committed; it ends the write by throwing (Ctrl-C, a cancelled run), so that
  // nothing replaces the target. None: the write runs to its end.
  std::function<void()> write_out_check;
};

// The header a catalogue gets: from the request's extensions (with the document's gettext
// domain header units folded in), the target locale's Language, and the request's defaults.
// Its Plural-Forms decide the plural count the entries are built for. Throws
// pavix::ValueError for a bad metadata extension, a line break in a field or a field limit.
PoHeaderEntry build_po_file_header(const PoExportRequest& request);

// Gives `header` the Plural-Forms `plural_rule` chose from the units, when it chose one.
void give_plural_rule(PoHeaderEntry& header, const CataloguePluralRule& plural_rule);

// Writes the catalogue of `header` (given its plural rule by give_plural_rule) and `entries`
// (built with RepeatedMessages::given_context), moving each entry's forms to `plural_rule`,
// completing it for the header's plural count and checking it for msgfmt
// (entry_msgfmt_check.hpp, entry_format_check.hpp) before the file is opened; returns the
// number of entries (the header not counted). Entries whose forms cannot move are refused at
// once naming the file and every unit, then the checks, joined to `refusals` (those gathered
// while the entries were built). Throws pavix::ValueError from completing or checking an
// entry, OutputFailure from the file.
std::uint64_t write_po_file(const PoExportRequest& request, const PoHeaderEntry& header,
                            const PoEntryStore& entries, MsgfmtRefusals& refusals,
                            const CataloguePluralRule& plural_rule);

// Writes the catalogue of the entries spooled from a unit stream, the header built from the
// request's extensions (with the stream's header units folded in). Returns the number of
// entries. Throws as build_po_file_header and write_po_file.
std::uint64_t export_po_streamed(const PoExportRequest& request, StreamedPoEntries& entries);

// Writes `entries` (built with the plural count of `header`, which comes from
// build_po_header_entry) as TMX or XLIFF after checking every text for XML 1.0 (header fields,
// entries, and the locales the head carries); returns the number of tu or trans-unit elements.
// Throws pavix::ValueError for a refused character, OutputFailure from the file.
std::uint64_t write_po_interchange(const PoExportRequest& request, const PoHeaderEntry& header,
                                   const PoEntryStore& entries, PoInterchangeFormat format);

// The same for entries given by `entries`, which calls its argument on each entry in output
// order and may be called twice (the texts are checked before the file is opened).
using PoEntryVisit = std::function<void(PoEntry&)>;
std::uint64_t write_po_interchange_entries(const PoExportRequest& request,
                                           const PoHeaderEntry& header,
                                           const std::function<void(const PoEntryVisit&)>& entries,
                                           PoInterchangeFormat format);

// The same for the entries spooled from a unit stream (StreamedPoEntries made with
// RepeatedMessages::kept, the header units not folded), the header built from the request's
// extensions: the output of write_po_interchange for the same units.
std::uint64_t export_po_interchange_streamed(const PoExportRequest& request,
                                             StreamedPoEntries& entries,
                                             PoInterchangeFormat format);

}  // namespace pavix::po_output
