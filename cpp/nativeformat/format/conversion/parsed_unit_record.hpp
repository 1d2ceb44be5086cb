// Unit records of the TMX and XLIFF units the full unit parser reads (inline codes, notes,
// properties, PO fields): the same values the core extension's unit readers hand out, as
// records, so a whole-file load builds them with the simple units. Gettext plural links are
// the caller's: they join units across batches.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inline_codes/segment_codes.hpp"
#include "tmx/unit.hpp"
#include "tmx_xliff/record_reader.hpp"
#include "unit/document_header.hpp"
#include "unit/unit_record.hpp"
#include "xliff/unit_parse.hpp"

namespace pavix::conversion {

// A segment's codes as a tag map keyed by code id, and its parts. Throws ValueError for a
// code type that is no TieType value.
unit::TagMap tag_map_of(const inline_codes::SegmentContent& content);
unit::SegmentParts parts_of(const inline_codes::SegmentContent& content);

// A TMX unit: source and legacy target with their codes, targets (status unknown), status,
// the properties' metadata, comments and adjacent contexts, and the extensions with "domain"
// set when `domain` is not empty. Nothing is linked for the PO plural data (unit.gettext).
// Returns nothing for a usage count beyond the record's 64 bits.
std::optional<unit::UnitRecord> tmx_unit_record(tmx::UnitValues&& unit, const std::string& domain);

// An XLIFF unit as a document with at most one target language holds it: its target is the
// unit's target (a file with several target languages is no such document). XLIFF 2 units
// take `record_notes` as further comments and `record_extensions` over their own. Nothing is
// linked for the plural form (unit.plural).
unit::UnitRecord xliff_unit_record(
    xliff::ParsedUnit&& unit, bool version_1, std::vector<std::string>&& record_notes,
    std::vector<std::pair<std::string, std::string>>&& record_extensions);

// The PO header properties of a catalogue-made TMX file also stored under their PO names
// ("po_metadata_json", "po_header_flags", ...), as the TMX unit reader gives them.
void add_po_header_aliases(unit::DocumentHeader& header);

// `extensions` in order (a later value of a key wins) added to the header's where it has no
// value of its own.
void add_absent_extensions(unit::DocumentHeader& header,
                           const std::vector<std::pair<std::string, std::string>>& extensions);

// What links a unit to the other forms of its gettext plural message.
struct PluralLink {
  enum class Kind { kNone, kMarkupForm, kPoEntry };
  Kind kind = Kind::kNone;
  std::string base;          // the message's root id or entry key
  std::string index;         // the form's index ("0" when none is given)
  std::string msgid;         // kMarkupForm: all character data of the source; kPoEntry: own msgid
  std::string msgid_plural;  // kPoEntry only
};

struct ComplexUnit {
  unit::UnitRecord unit;
  PluralLink plural;
};

// Reads the complex records of one TMX or XLIFF file in order, with the languages the reader
// knew when it was opened, as the core extension's unit readers read them; keeps the state
// that runs through the file (generated ids, target locales found).
class ComplexUnitReader {
 public:
  ComplexUnitReader(const tmx_xliff::ReaderOptions& options, const unit::ReaderHeader& opened,
                    std::string domain);

  // The unit of a complex record; nothing when its values do not fit a record. Throws the
  // errors of a malformed fragment.
  std::optional<ComplexUnit> read(tmx_xliff::NativeXmlRecord&& record);

 private:
  std::optional<ComplexUnit> read_tmx(tmx_xliff::NativeXmlRecord&& record);
  std::optional<ComplexUnit> read_xliff(tmx_xliff::NativeXmlRecord&& record);

  bool xliff_;
  std::string domain_;
  tmx::UnitSettings settings_;
  tmx::UnitState state_;
  std::string version_;
};

}  // namespace pavix::conversion
