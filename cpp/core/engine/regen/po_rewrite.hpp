// PO regeneration: the original catalogue copied line by line, only the translation lines of
// the units the document translates replaced; every other line keeps its bytes. The entries
// and their units come from the PO reader itself (PoReaderIds), which also says on which
// lines each translation field stands, so the rewrite keys and places every translation as
// the reader will read it back. Entries go in batches: a batch is read, its translations
// asked for at once, then its lines are written, so the caller can take the interpreter lock
// once per batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "po/line_reader.hpp"
#include "po_output/entry.hpp"
#include "regen/po_reader_ids.hpp"
#include "regen/po_template_header.hpp"

namespace pavix::regen {

// One unit a batch asks for: the reader's id, and the PO identity of its entry and form.
struct PoUnitLookup {
  std::string id;
  const std::optional<std::string>* msgctxt = nullptr;
  const std::string* msgid = nullptr;
  std::uint32_t form = 0;
};

// What the document gives one unit asked for: its text (none leaves the line as it was) and
// whether that translation is unfinished (export_unit/unfinished_translation.hpp).
struct PoUnitTranslation {
  std::optional<std::string> text;
  bool unfinished = false;
};

// The translations of one batch: one per unit asked for, in the order given, empty on entry.
// Also the place to stop the run (by throwing).
using PoBatchTargets = std::function<void(const std::vector<PoUnitLookup>& units,
                                          std::vector<PoUnitTranslation>& found)>;

inline constexpr std::size_t kPoBatchEntries = 256;

// `text` between double quotes, escaped as a translation line writes it.
std::string po_quoted(std::string_view text);

// "<directive> <text as a JSON string>\n": the line that carries a translation.
std::string po_directive_line(std::string_view directive, std::string_view text);

// The lines that carry a translation, ending in `line_end`: wrapped as gettext wraps at 79
// columns (`directive ""` and one string per piece, broken after "\n" and at spaces) when
// `wrapped`, else one line.
std::string po_directive_lines(std::string_view directive, std::string_view text, bool wrapped,
                               std::string_view line_end);

class PoRegeneration {
 public:
  // Opens the original twice: for its lines and through the PO reader for its entries.
  // `max_entry_characters`: the most characters of one entry, line ends included
  // (kMaxPoBlockCharacters).
  // `target`: the locale the catalogue is written for and its gettext Plural-Forms, if any: a
  // template's header takes them (po_template_header.hpp), and its plural messages have the
  // locale's forms (PoReaderIds), so an entry's empty lines past them go once it is changed.
  PoRegeneration(const std::string& original, std::size_t max_entry_characters,
                 std::optional<PoTargetLocale> target = std::nullopt);

  // Writes the regenerated catalogue into `output` (a descriptor the caller commits).
  // An entry that is not fuzzy and takes an unfinished translation becomes fuzzy, also where
  // the text stands as it was (msgfmt compiles none): "fuzzy" goes first on its "#," line, or
  // on a line of its own before its "#|", msgctxt or msgid line.
  // A template's header (po_template_header.hpp) takes the target locale's Language, plural
  // rule and charset in place of its placeholders once a translation changes.
  // A plural message whose translations change and that msgfmt then compiles gets a line for
  // each form below the header's nplurals it lacks (empty when the document has no text for
  // it); a header without Plural-Forms gets the target locale's as a field of its own once
  // such a message is written, which is known only then: the catalogue is written into a
  // scratch file first and copied with the field put in. Throws
  // pavix::ValueError naming `output_name` and every unit, as the PO writer does, when a
  // translation would make an entry msgfmt -c refuses (MsgfmtRefusals, entry_format_check.hpp),
  // a plural form past nplurals and a translated plural message under a header that gives none
  // included, once the whole catalogue has been judged; once any translation changes, also for
  // what msgfmt refuses of the catalogue as a whole (a byte-order mark, no header, an obsolete
  // entry holding U+0004, named by its msgid as the writers name it).
  void write(int output, const PoBatchTargets& targets, std::string_view output_name);

 private:
  struct Edit {
    std::uint64_t first;  // the lines replaced, or for an insertion the line it follows
    std::uint64_t last;
    bool insert;
    std::string directive;
    std::string text;
    std::uint32_t form = 0;  // of a plural form's line: inserted after one line, they go in order
    bool remove = false;     // the lines replaced by nothing
  };
  // The lines of `edit`, laid out as the lines it replaces (and the catalogue's) are.
  std::string edited_lines(const Edit& edit, std::string_view first_raw_line) const;
  // Follows the layout and line ends of the lines copied.
  void observe_copied(std::string_view raw_line);
  // The line that adds "Name: value" `field` to the header's msgstr, after the header is
  // copied (`text_ends_line`: the header's text ends in a line feed; `after_line_end`: a line
  // end stands before it), as the catalogue ends its lines.
  std::string added_header_field(std::string_view field, bool text_ends_line,
                                 bool after_line_end) const;
  // What the output holds in place of the header's msgstr lines copied, when its template is
  // filled, or after them: the filled lines, then the fields added (`plural_forms`, where
  // given).
  std::string header_written(const std::string* plural_forms) const;

  // Copies the original's lines up to `last_line` (all of them for none), applying `edits`
  // (sorted by line) from `next_edit` on and marking fuzzy the entries of `fuzzy_marks_`.
  void copy_lines(std::optional<std::uint64_t> last_line, const std::vector<Edit>& edits,
                  std::size_t& next_edit, class DescriptorOutput& out);
  // The copy of `raw_line`, a line of an entry being marked fuzzy, with the mark where it
  // goes; the marking ends there.
  std::string marked_fuzzy(std::string_view raw_line);
  // Reads the next line of the original, counting it into its entry's size.
  bool next_line();

  std::string path_;
  std::size_t max_entry_characters_;
  std::optional<PoTargetLocale> target_;
  po::PoLineReader lines_;
  PoReaderIds entries_;
  std::vector<po_output::PoEntry> refused_obsolete_;  // see the constructor
  std::size_t entry_characters_ = 0;
  bool output_ends_line_ = true;
  bool unwrapped_ = false;  // a copied line showed a catalogue written without wrapping
  std::string line_end_ = "\n";
  std::uint64_t written_ = 0;  // bytes put out so far
  // Where the header's msgstr ends in the output once it is copied, and whether a line end
  // stands there.
  std::optional<std::pair<std::uint64_t, bool>> header_end_;
  std::uint64_t header_start_ = 0;  // where the header's msgstr begins in the output
  // What a template's header takes for the target locale, and its msgstr lines as copied.
  std::optional<PoTemplateFill> template_fill_;
  std::vector<std::string> header_raw_lines_;
  bool begins_with_byte_order_mark_ = false;
  // The first lines of the batch's entries to mark fuzzy, ascending; the next one; whether
  // the entry being copied waits for its mark.
  std::vector<std::uint64_t> fuzzy_marks_;
  std::size_t next_mark_ = 0;
  bool marking_ = false;
};

}  // namespace pavix::regen
