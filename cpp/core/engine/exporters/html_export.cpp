/*
 * Writes translated HTML pages, either as a minimal page built from single lines or as the source
 * page with its translations put in. Both keep their data in an SQLite spool instead of in memory.
 * For the source page, index_source first parses the file and records which element each unit
 * belongs to. Replacements then arrive by unit id, in whatever order, and may be overwritten or
 * dropped. write_document finally reads the source again and hands the serializer the joined
 * mappings in element order, so index_source must have run before it.
 */
#include "exporters/html_export.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "exporters/html_page_serializer.hpp"
#include "exporters/json_i18n_output.hpp"
#include "html/element_units.hpp"
#include "html/page_pass.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/text/xml_escape.hpp"

namespace pavix::exporters {
namespace {

// The escapes are template arguments, so the run-time choice has to pick between two
// instantiations. Double quotes matter only inside attribute values.
std::string escape(std::string_view text, bool quotes) {
  return quotes ? text::xml_escaped<text::kEscapeGreaterThan | text::kEscapeDoubleQuote>(text)
                : text::xml_escaped<text::kEscapeGreaterThan>(text);
}

// Most pages a spool may take so that its file stays below `bytes`.
void cap_spool(io::SqliteSpool& spool, std::uint64_t bytes) {
  io::Statement page_size = spool.prepare("PRAGMA page_size");
  if (!page_size.step()) throw_error(ErrorCode::sqlite_page_size_unknown);
  const std::int64_t size = page_size.column_int(0);
  page_size = io::Statement();
  // The division rounds down to stay within the limit: 1000000 bytes at 4096 a page give 244
  // pages, or 999424 bytes. At least one page is allowed, even for a tiny limit.
  const std::int64_t pages =
      size > 0 ? std::max<std::int64_t>(1, static_cast<std::int64_t>(bytes) / size) : 1;
  spool.execute("PRAGMA max_page_count=" + std::to_string(pages));
}

std::string mapping_tag(const html::PageUnit& unit) {
  switch (unit.content_kind) {
    case html::ContentKind::meta:
      return "meta";
    case html::ContentKind::image:
      return "img";
    default:
      // The tag is what follows the first colon of the key, so "a:h2" gives "h2". Without a colon,
      // npos + 1 wraps to 0 and the whole key is taken.
      return unit.key.substr(unit.key.find(':') + 1);
  }
}

constexpr int kHeadCategory = 0, kBodyCategory = 1;
constexpr std::size_t kParserSliceBytes = 65536;

}  // namespace

std::string escape_html(std::string_view text) {
  return escape(text, true);
}
std::string escape_html_text(std::string_view text) {
  return escape(text, false);
}

// Takes the field between the first and second colon: "x:h2:7" gives "h2" if that is a block tag.
// An id without a colon, or with another field there, falls back to "p".
std::string minimal_page_tag(std::string_view unit_id) {
  const std::size_t first = unit_id.find(':');
  if (first == std::string_view::npos) return "p";
  std::string_view field = unit_id.substr(first + 1);
  field = field.substr(0, field.find(':'));
  return html::is_block_tag(field) ? std::string(field) : std::string("p");
}

MinimalPage::MinimalPage(CancellationCheck check) : check_(std::move(check)) {
  // The primary key stores the lines in the order write() reads them, by category and then
  // sequence.
  spool_.execute(
      "CREATE TABLE lines (category INTEGER NOT NULL, sequence INTEGER NOT NULL, "
      "line TEXT NOT NULL, PRIMARY KEY (category, sequence)) WITHOUT ROWID");
  insert_ = spool_.prepare("INSERT INTO lines (category, sequence, line) VALUES (?, ?, ?)");
}

void MinimalPage::add(int category, std::string line) {
  insert_.reset();
  insert_.bind_int(1, category);
  // Head and body lines share one counter. The gaps this leaves within a category do no harm,
  // since only the order counts.
  insert_.bind_int(2, sequence_++);
  insert_.bind_text(3, line);
  insert_.step();
  insert_.reset();
}

void MinimalPage::add_meta(std::string_view name, std::string_view content) {
  add(kHeadCategory,
      "<meta name=\"" + escape_html(name) + "\" content=\"" + escape_html(content) + "\">\n");
}

// Writes tag and content as they are, unlike add_meta, so the content must already be markup with
// its text escaped.
void MinimalPage::add_block(std::string_view tag, std::string_view content) {
  std::string line = "<";
  line.append(tag).append(">").append(content).append("</").append(tag).append(">\n");
  add(kBodyCategory, std::move(line));
}

void MinimalPage::write(int descriptor, std::string_view language) {
  DescriptorSink sink(descriptor, "HTML page");
  sink.write("<!DOCTYPE html>\n<html lang=\"" + escape_html(language) +
             "\">\n<head>\n<meta charset=\"utf-8\">\n");
  io::Statement select =
      spool_.prepare("SELECT line FROM lines WHERE category = ? ORDER BY sequence");
  // Meta lines and blocks may have been added in mixed order; reading one category after the other
  // puts the head first.
  for (const int category : {kHeadCategory, kBodyCategory}) {
    select.reset();
    select.bind_int(1, category);
    while (select.step()) {
      check_();
      sink.write(select.column_text(0));
    }
    // Runs even when there are no head lines, so the head is closed and the body opened on every
    // page.
    if (category == kHeadCategory) sink.write("</head>\n<body>\n");
  }
  sink.write("</body>\n</html>");
  sink.flush();
}

HtmlExportSpool::HtmlExportSpool(CancellationCheck check) : check_(std::move(check)) {
  // The limit is set before the first table exists, so it covers everything the spool stores.
  cap_spool(spool_, kHtmlExportSpoolBytes);
  // One transaction for the spool's life: a write that is its own transaction costs more
  // than the write (the spool is never committed, only thrown away).
  spool_.execute("BEGIN");
  spool_.execute(
      "CREATE TABLE replacements (unit_id TEXT PRIMARY KEY, target TEXT NOT NULL, rendered "
      "TEXT, keeps_source INTEGER NOT NULL, has_alt_spans INTEGER NOT NULL, arrival INTEGER NOT "
      "NULL) WITHOUT ROWID");
  spool_.execute(
      "CREATE TABLE mappings (ordinal INTEGER PRIMARY KEY, unit_id TEXT NOT NULL, kind INTEGER "
      "NOT NULL, tag TEXT NOT NULL)");
  // The images of a block that are codes of its unit and have alt units of their own.
  spool_.execute(
      "CREATE TABLE block_images (unit_id TEXT NOT NULL, code_id TEXT NOT NULL, image_ordinal "
      "INTEGER NOT NULL, PRIMARY KEY (unit_id, code_id)) WITHOUT ROWID");
  // The comments and instructions a block's translation writes beside its codes.
  spool_.execute(
      "CREATE TABLE kept_markup (unit_id TEXT NOT NULL, sequence INTEGER NOT NULL, markup TEXT "
      "NOT NULL, code_id TEXT NOT NULL, after_code INTEGER NOT NULL, space INTEGER NOT NULL, "
      "PRIMARY KEY (unit_id, sequence)) WITHOUT ROWID");
  // Where the alt texts of those images stand in the block's rendered translation.
  spool_.execute(
      "CREATE TABLE alt_spans (unit_id TEXT NOT NULL, code_id TEXT NOT NULL, start INTEGER NOT "
      "NULL, length INTEGER NOT NULL, whole_attribute INTEGER NOT NULL, PRIMARY KEY (unit_id, "
      "code_id)) WITHOUT ROWID");
  // Statements are prepared only after the tables are created, because SQLite compiles them
  // against the existing schema.
  insert_mapping_ =
      spool_.prepare("INSERT INTO mappings (ordinal, unit_id, kind, tag) VALUES (?, ?, ?, ?)");
  // If a unit names the same code twice, the later image replaces the earlier one instead of
  // failing on the primary key.
  insert_image_ = spool_.prepare(
      "INSERT OR REPLACE INTO block_images (unit_id, code_id, image_ordinal) VALUES (?, ?, ?)");
  select_images_ = spool_.prepare("SELECT code_id FROM block_images WHERE unit_id = ?");
  insert_kept_ = spool_.prepare(
      "INSERT INTO kept_markup (unit_id, sequence, markup, code_id, after_code, space) VALUES "
      "(?, ?, ?, ?, ?, ?)");
  select_kept_ = spool_.prepare(
      "SELECT markup, code_id, after_code, space FROM kept_markup WHERE unit_id = ? ORDER BY "
      "sequence");
  // The arrival returned tells a unit id met before, whose alt ranges must go.
  upsert_ = spool_.prepare(
      "INSERT INTO replacements (unit_id, target, rendered, keeps_source, has_alt_spans, arrival) "
      "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(unit_id) DO UPDATE SET target=excluded.target, "
      "rendered=excluded.rendered, keeps_source=excluded.keeps_source, "
      "has_alt_spans=excluded.has_alt_spans RETURNING arrival");
  delete_ = spool_.prepare("DELETE FROM replacements WHERE unit_id = ? RETURNING has_alt_spans");
  insert_span_ = spool_.prepare(
      "INSERT INTO alt_spans (unit_id, code_id, start, length, whole_attribute) VALUES (?, ?, ?, "
      "?, ?)");
  delete_spans_ = spool_.prepare("DELETE FROM alt_spans WHERE unit_id = ?");
}

// Parses the source slice by slice and stores each unit's element ordinal, kind and tag, along
// with its image codes and kept markup. Returns false when the parser met no element at all; a
// page with elements but no units still gives true.
bool HtmlExportSpool::index_source(const std::string& source) {
  html::PagePass pass("", std::nullopt);
  pass.set_label(source);
  // Takes every unit the parser has ready, so it can be called after each slice and once more at
  // the end.
  auto record = [&] {
    while (std::optional<html::NumberedUnit> numbered = pass.next()) {
      const html::PageUnit& unit = numbered->unit;
      insert_mapping_.reset();
      insert_mapping_.bind_int(1, unit.element_ordinal);
      insert_mapping_.bind_text(2, numbered->id);
      insert_mapping_.bind_int(3, static_cast<int>(unit.content_kind));
      // Held in a local so that the bound text lives until the step has run.
      const std::string tag = mapping_tag(unit);
      insert_mapping_.bind_text(4, tag);
      insert_mapping_.step();
      insert_mapping_.reset();
      for (const html::ImageCode& image : unit.image_codes) {
        insert_image_.reset();
        insert_image_.bind_text(1, numbered->id);
        insert_image_.bind_text(2, image.code_id);
        insert_image_.bind_int(3, image.element_ordinal);
        insert_image_.step();
        insert_image_.reset();
      }
      for (std::size_t at = 0; at < unit.kept_markup.size(); ++at) {
        const html::KeptMarkup& kept = unit.kept_markup[at];
        insert_kept_.reset();
        insert_kept_.bind_text(1, numbered->id);
        // The position in the list becomes the sequence, by which kept_markup() returns the pieces
        // in their first order.
        insert_kept_.bind_int(2, static_cast<std::int64_t>(at));
        insert_kept_.bind_text(3, kept.markup);
        insert_kept_.bind_text(4, kept.code_id);
        insert_kept_.bind_int(5, kept.after_code ? 1 : 0);
        insert_kept_.bind_int(6, static_cast<std::int64_t>(kept.space));
        insert_kept_.step();
        insert_kept_.reset();
      }
    }
  };
  try {
    io::FileByteSource file(source);
    std::string buffer(kHtmlReadChunkBytes, '\0');
    for (;;) {
      check_();
      const std::size_t got = file.read(buffer.data(), buffer.size());
      if (got == 0) break;
      // The parser is fed in slices: the units of one slice are taken before the next is
      // parsed, so that no more than a slice's worth of them waits at a time.
      for (std::size_t at = 0; at < got; at += kParserSliceBytes) {
        // The last slice takes what is left: a read of 150000 bytes is fed as 65536, 65536 and
        // 18928.
        pass.feed(buffer.data() + at, std::min(kParserSliceBytes, got - at));
        record();
      }
    }
    pass.finish();
    // Collects the units that became ready only when finish() ended the document.
    record();
  } catch (...) {
    // A cancellation thrown by check_() also lands here, so the pass is closed before the error
    // goes on.
    pass.close();
    throw;
  }
  pass.close();
  // Kept for write_document, whose serializer needs the encoding found in this pass.
  source_encoding_ = pass.encoding();
  return pass.elements_seen() != 0;
}

std::vector<std::string> HtmlExportSpool::image_codes(std::string_view unit_id) {
  std::vector<std::string> codes;
  select_images_.reset();
  select_images_.bind_text(1, unit_id);
  while (select_images_.step()) codes.emplace_back(select_images_.column_text(0));
  select_images_.reset();
  return codes;
}

// Gives an empty list for a unit without kept markup, and equally for an unknown unit id.
std::vector<html::KeptMarkup> HtmlExportSpool::kept_markup(std::string_view unit_id) {
  std::vector<html::KeptMarkup> kept;
  select_kept_.reset();
  select_kept_.bind_text(1, unit_id);
  while (select_kept_.step()) {
    kept.push_back({std::string(select_kept_.column_text(0)),
                    std::string(select_kept_.column_text(1)), select_kept_.column_int(2) != 0,
                    static_cast<std::size_t>(select_kept_.column_int(3))});
  }
  select_kept_.reset();
  return kept;
}

// Stores or overwrites the translation of one unit. The table keeps the arrival number of the
// first call for an id, so a different number coming back reveals a repeat: if "u" was stored as 7
// and comes again as 9, the upsert returns 7. first_unplaced() therefore orders a repeated unit by
// its first arrival.
void HtmlExportSpool::put_replacement(std::string_view unit_id, std::string_view target,
                                      const std::optional<BlockMarkup>& rendered,
                                      bool keeps_source) {
  const bool has_alt_spans = rendered && !rendered->alt_spans.empty();
  const std::int64_t arrival = arrivals_++;
  upsert_.reset();
  upsert_.bind_text(1, unit_id);
  upsert_.bind_text(2, target);
  if (rendered) {
    upsert_.bind_text(3, rendered->markup);
  } else {
    // NULL records that there is no block markup, in which case write_document passes on the
    // target alone.
    upsert_.bind_null(3);
  }
  upsert_.bind_int(4, keeps_source ? 1 : 0);
  upsert_.bind_int(5, has_alt_spans ? 1 : 0);
  upsert_.bind_int(6, arrival);
  // The returned column has to be read before the reset below ends the row.
  const bool met_before = upsert_.step() && upsert_.column_int(0) != arrival;
  upsert_.reset();
  // The old ranges point into markup that was just overwritten, and their primary keys would clash
  // with new ranges for the same codes.
  if (met_before) drop_alt_spans(unit_id);
  if (!has_alt_spans) return;
  for (const AltSpan& span : rendered->alt_spans) {
    insert_span_.reset();
    insert_span_.bind_text(1, unit_id);
    insert_span_.bind_text(2, span.code_id);
    insert_span_.bind_int(3, static_cast<std::int64_t>(span.start));
    insert_span_.bind_int(4, static_cast<std::int64_t>(span.length));
    insert_span_.bind_int(5, span.whole_attribute ? 1 : 0);
    insert_span_.step();
    insert_span_.reset();
  }
}

void HtmlExportSpool::drop_replacement(std::string_view unit_id) {
  delete_.reset();
  delete_.bind_text(1, unit_id);
  // An unknown id returns no row and the call does nothing more. The flag spares a second delete
  // for units that never had ranges.
  const bool had_alt_spans = delete_.step() && delete_.column_int(0) != 0;
  delete_.reset();
  if (had_alt_spans) drop_alt_spans(unit_id);
}

void HtmlExportSpool::drop_alt_spans(std::string_view unit_id) {
  delete_spans_.reset();
  delete_spans_.bind_text(1, unit_id);
  delete_spans_.step();
  delete_spans_.reset();
}

// Also reports a replacement whose unit id the page does not contain at all, even one that keeps
// the source's text. Of several, the one that arrived first is returned.
std::optional<std::string> HtmlExportSpool::first_unplaced() {
  // An image's alt translation has no place when its block is translated (and changed) and
  // the block's markup writes no such image: the translation left the code out, or wrote it
  // as text.
  io::Statement select = spool_.prepare(
      "SELECT unit_id, arrival FROM replacements WHERE unit_id NOT IN (SELECT unit_id FROM "
      "mappings) UNION ALL SELECT image.unit_id, image.arrival FROM block_images JOIN mappings "
      "ON mappings.ordinal = block_images.image_ordinal JOIN replacements AS image ON "
      "image.unit_id = mappings.unit_id JOIN replacements AS block ON block.unit_id = "
      "block_images.unit_id WHERE image.keeps_source = 0 AND block.keeps_source = 0 AND NOT "
      "EXISTS (SELECT 1 FROM alt_spans WHERE alt_spans.unit_id = block_images.unit_id AND "
      "alt_spans.code_id = block_images.code_id) ORDER BY arrival LIMIT 1");
  if (!select.step()) return std::nullopt;
  return std::string(select.column_text(0));
}

void HtmlExportSpool::write_document(const std::string& source, int descriptor,
                                     const std::optional<std::string>& target_locale) {
  // A translation that keeps the source's text leaves its element as it is.
  io::Statement select = spool_.prepare(
      "SELECT mappings.ordinal, mappings.kind, mappings.tag, replacements.target, "
      "replacements.rendered, mappings.unit_id, replacements.has_alt_spans FROM mappings LEFT "
      "JOIN replacements ON "
      "replacements.unit_id = mappings.unit_id AND replacements.keeps_source = 0 ORDER BY "
      "mappings.ordinal");
  // The alt translations of a block's images, last range first so that earlier ones stay put.
  io::Statement alts = spool_.prepare(
      "SELECT alt_spans.code_id, alt_spans.start, alt_spans.length, alt_spans.whole_attribute, "
      "image.target, block_images.image_ordinal FROM alt_spans JOIN block_images ON "
      "block_images.unit_id = alt_spans.unit_id "
      "AND block_images.code_id = alt_spans.code_id JOIN mappings ON mappings.ordinal = "
      "block_images.image_ordinal JOIN replacements AS image ON image.unit_id = "
      "mappings.unit_id AND image.keeps_source = 0 WHERE alt_spans.unit_id = ? ORDER BY "
      "alt_spans.start DESC");
  // The images whose alt translations a block's markup took, until their mappings come.
  std::unordered_set<std::int64_t> written_by_blocks;
  // Delivers one mapping per call. The join keeps units without a usable replacement, so their
  // elements still get a mapping, only without a target. For a block with images, the alt
  // translations are put into its markup before it is handed over.
  auto next_mapping = [&select, &alts, &written_by_blocks]() -> std::optional<PageMapping> {
    if (!select.step()) return std::nullopt;
    PageMapping mapping;
    mapping.ordinal = select.column_int(0);
    mapping.kind = static_cast<int>(select.column_int(1));
    mapping.tag = std::string(select.column_text(2));
    mapping.unit_id = std::string(select.column_text(5));
    // Erasing tells whether an earlier block already wrote this image's alt text, and keeps the
    // set small. It relies on the block's mapping coming before the image's in ordinal order.
    mapping.written_by_block = written_by_blocks.erase(mapping.ordinal) != 0;
    if (select.column_type(3) != SQLITE_NULL) mapping.target = std::string(select.column_text(3));
    if (select.column_type(4) == SQLITE_NULL) return mapping;
    std::string rendered(select.column_text(4));
    // Without alt ranges the markup is final, which saves a query for the block.
    if (select.column_int(6) == 0) {
      mapping.rendered = std::move(rendered);
      return mapping;
    }
    alts.reset();
    alts.bind_text(1, select.column_text(5));
    while (alts.step()) {
      const AltSpan span{std::string(alts.column_text(0)),
                         static_cast<std::size_t>(alts.column_int(1)),
                         static_cast<std::size_t>(alts.column_int(2)), alts.column_int(3) != 0};
      // With ranges starting at 40 and 10, the one at 40 is filled first; a longer text there
      // leaves offset 10 correct.
      put_alt_text(rendered, span, alts.column_text(4));
      written_by_blocks.insert(alts.column_int(5));
    }
    // Ends the query before the next block binds its own unit id.
    alts.reset();
    mapping.rendered = std::move(rendered);
    return mapping;
  };
  DescriptorSink sink(descriptor, "HTML page");
  {
    // The serializer calls back into next_mapping, which refers to local variables of this
    // function, so it must not outlive them; the inner scope ends it before the sink is flushed.
    HtmlPageSerializer serializer(sink, next_mapping, check_, target_locale, source_encoding_,
                                  source);
    // The ordinals come from the reading in index_source, so the file must still hold the same
    // bytes for them to name the same elements.
    io::FileByteSource file(source);
    std::string buffer(kHtmlReadChunkBytes, '\0');
    for (;;) {
      const std::size_t got = file.read(buffer.data(), buffer.size());
      if (got == 0) break;
      check_();
      for (std::size_t at = 0; at < got; at += kParserSliceBytes) {
        serializer.feed(buffer.data() + at, std::min(kParserSliceBytes, got - at));
      }
    }
    // Asks once more after the last read, so a cancellation in the final chunk is noticed before
    // the page is completed.
    check_();
    serializer.finish();
  }
  sink.flush();
}

// Finalizes the statements before closing, as SQLite does not fully close a connection that still
// has open ones. A statement member added to the class belongs in this list too. The open
// transaction is never committed, so the spooled data is discarded.
void HtmlExportSpool::close() {
  for (io::Statement* statement :
       {&insert_mapping_, &insert_image_, &select_images_, &insert_kept_, &select_kept_, &upsert_,
        &delete_, &insert_span_, &delete_spans_}) {
    *statement = io::Statement();
  }
  spool_.close();
}

}  // namespace pavix::exporters
