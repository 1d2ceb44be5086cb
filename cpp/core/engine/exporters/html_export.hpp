// The HTML exporter's native half. A page is written either as a minimal page built from the
// units alone, or as a copy of a source page in which every element the HTML reader turned
// into a unit carries its translation. The copy takes two passes over the source bound by
// element ordinals: pass 1 runs the reader's own page pass and records, per unit, the
// ordinal of its element and how its content is replaced; the units' translations are then
// loaded; pass 2 parses the page again and serialises it with the translations put in.
// Everything that survives from pass 1 to pass 2 lives in a private SQLite spool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporters/cancellation_check.hpp"
#include "exporters/html_image_alts.hpp"
#include "pavix/io/sqlite_spool.hpp"

namespace pavix::exporters {

inline constexpr std::uint64_t kHtmlExportSpoolBytes = 4294967296ULL;
// Stands in a block's rendered translation for each element its text runs around (a nested
// block, a list, a division, html/element_units.hpp), in the page's order: pass 2 writes the
// stretch after each one when that element has been written. Private-use characters, which the
// rendering passes through unchanged, around a name no page writes.
inline constexpr std::string_view kNestedElementMark = "\xEE\x80\x81pavix-nested\xEE\x80\x81";
inline constexpr std::size_t kHtmlReadChunkBytes = 1048576;

// "&", "<", ">" and '"' replaced by references (attribute values, whole element contents).
std::string escape_html(std::string_view text);
// "&", "<" and ">" only (character data).
std::string escape_html_text(std::string_view text);
// The element a unit is written as on the minimal page: the second field of its id when that
// is one of the reader's block tags, else "p" (an id never injects markup).
std::string minimal_page_tag(std::string_view unit_id);

// The minimal page: head metadata and body blocks are collected in an unnamed spool in the
// order they come, then written inside the fixed frame.
class MinimalPage {
 public:
  explicit MinimalPage(CancellationCheck check);
  void add_meta(std::string_view name, std::string_view content);
  // `content` is already HTML.
  void add_block(std::string_view tag, std::string_view content);
  void write(int descriptor, std::string_view language);

 private:
  void add(int category, std::string line);
  io::SqliteSpool spool_;
  io::Statement insert_;
  std::int64_t sequence_ = 0;
  CancellationCheck check_;
  std::int64_t arrivals_ = 0;
};

class HtmlExportSpool {
 public:
  explicit HtmlExportSpool(CancellationCheck check);
  HtmlExportSpool(const HtmlExportSpool&) = delete;
  HtmlExportSpool& operator=(const HtmlExportSpool&) = delete;

  // Pass 1: false when the page holds no element at all.
  bool index_source(const std::string& source);
  // The image codes of a block unit (pass 1) whose images have alt units of their own.
  std::vector<std::string> image_codes(std::string_view unit_id);
  // The comments and instructions that the translation of a block unit (pass 1) writes.
  std::vector<html::KeptMarkup> kept_markup(std::string_view unit_id);
  // The translation of a unit; a later one with the same id replaces it. `rendered` is the
  // markup of a unit with inline content, with the alt ranges of its images. A translation
  // that keeps the source's text (and markup) leaves the element as the page has it, so
  // that no run of its text moves.
  void put_replacement(std::string_view unit_id, std::string_view target,
                       const std::optional<BlockMarkup>& rendered, bool keeps_source);
  // A unit without a translation takes back an earlier one of the same id.
  void drop_replacement(std::string_view unit_id);
  // The first translated unit, in the order the units came, that pass 2 would drop: no
  // element of the page holds it, or it is the alt text of an image that the translation of
  // its block no longer writes.
  std::optional<std::string> first_unplaced();
  // Pass 2 into `descriptor`.
  void write_document(const std::string& source, int descriptor,
                      const std::optional<std::string>& target_locale);

  void close();

 private:
  void drop_alt_spans(std::string_view unit_id);
  io::SqliteSpool spool_;
  io::Statement insert_mapping_, insert_image_, select_images_, insert_kept_, select_kept_, upsert_,
      delete_, insert_span_, delete_spans_;
  CancellationCheck check_;
  std::int64_t arrivals_ = 0;
  // The encoding pass 1 read the page in: pass 2 reads it so from the start.
  std::string source_encoding_;
};

}  // namespace pavix::exporters
