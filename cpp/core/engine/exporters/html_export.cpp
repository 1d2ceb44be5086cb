#include "exporters/html_export.hpp"

#include <algorithm>
#include <utility>

#include "exporters/html_page_serializer.hpp"
#include "exporters/json_i18n_output.hpp"
#include "html/element_units.hpp"
#include "html/page_pass.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::exporters {
namespace {

std::string escape(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += quotes ? "&quot;" : "\"";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Most pages a spool may take so that its file stays below `bytes`.
void cap_spool(io::SqliteSpool& spool, std::uint64_t bytes) {
  io::Statement page_size = spool.prepare("PRAGMA page_size");
  if (!page_size.step()) throw_error(ErrorCode::sqlite_page_size_unknown);
  const std::int64_t size = page_size.column_int(0);
  page_size = io::Statement();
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

std::string minimal_page_tag(std::string_view unit_id) {
  const std::size_t first = unit_id.find(':');
  if (first == std::string_view::npos) return "p";
  std::string_view field = unit_id.substr(first + 1);
  field = field.substr(0, field.find(':'));
  return html::is_block_tag(field) ? std::string(field) : std::string("p");
}

MinimalPage::MinimalPage(CancellationCheck check) : check_(std::move(check)) {
  spool_.execute(
      "CREATE TABLE lines (category INTEGER NOT NULL, sequence INTEGER NOT NULL, "
      "line TEXT NOT NULL, PRIMARY KEY (category, sequence)) WITHOUT ROWID");
  insert_ = spool_.prepare("INSERT INTO lines (category, sequence, line) VALUES (?, ?, ?)");
}

void MinimalPage::add(int category, std::string line) {
  insert_.reset();
  insert_.bind_int(1, category);
  insert_.bind_int(2, sequence_++);
  insert_.bind_text(3, line);
  insert_.step();
  insert_.reset();
}

void MinimalPage::add_meta(std::string_view name, std::string_view content) {
  add(kHeadCategory,
      "<meta name=\"" + escape_html(name) + "\" content=\"" + escape_html(content) + "\">\n");
}

void MinimalPage::add_block(std::string_view tag, std::string_view content) {
  std::string line = "<";
  line.append(tag).append(">").append(content).append("</").append(tag).append(">\n");
  add(kBodyCategory, std::move(line));
}

void MinimalPage::write(int descriptor, std::string_view language) {
  DescriptorSink sink(descriptor);
  sink.write("<!DOCTYPE html>\n<html lang=\"" + escape_html(language) +
             "\">\n<head>\n<meta charset=\"utf-8\">\n");
  io::Statement select =
      spool_.prepare("SELECT line FROM lines WHERE category = ? ORDER BY sequence");
  for (const int category : {kHeadCategory, kBodyCategory}) {
    select.reset();
    select.bind_int(1, category);
    while (select.step()) {
      check_();
      sink.write(select.column_text(0));
    }
    if (category == kHeadCategory) sink.write("</head>\n<body>\n");
  }
  sink.write("</body>\n</html>");
  sink.flush();
}

HtmlExportSpool::HtmlExportSpool(CancellationCheck check) : check_(std::move(check)) {
  cap_spool(spool_, kHtmlExportSpoolBytes);
  spool_.execute(
      "CREATE TABLE replacements (unit_id TEXT PRIMARY KEY, target TEXT NOT NULL, rendered "
      "TEXT, arrival INTEGER NOT NULL) WITHOUT ROWID");
  spool_.execute(
      "CREATE TABLE mappings (ordinal INTEGER PRIMARY KEY, unit_id TEXT NOT NULL, kind INTEGER "
      "NOT NULL, tag TEXT NOT NULL)");
  insert_mapping_ =
      spool_.prepare("INSERT INTO mappings (ordinal, unit_id, kind, tag) VALUES (?, ?, ?, ?)");
  upsert_ = spool_.prepare(
      "INSERT INTO replacements (unit_id, target, rendered, arrival) VALUES (?, ?, ?, ?) ON "
      "CONFLICT(unit_id) DO UPDATE SET target=excluded.target, rendered=excluded.rendered");
  delete_ = spool_.prepare("DELETE FROM replacements WHERE unit_id = ?");
}

bool HtmlExportSpool::index_source(const std::string& source) {
  html::PagePass pass("", std::nullopt);
  pass.set_label(source);
  auto record = [&] {
    while (std::optional<html::NumberedUnit> numbered = pass.next()) {
      const html::PageUnit& unit = numbered->unit;
      insert_mapping_.reset();
      insert_mapping_.bind_int(1, unit.element_ordinal);
      insert_mapping_.bind_text(2, numbered->id);
      insert_mapping_.bind_int(3, static_cast<int>(unit.content_kind));
      const std::string tag = mapping_tag(unit);
      insert_mapping_.bind_text(4, tag);
      insert_mapping_.step();
      insert_mapping_.reset();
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
        pass.feed(buffer.data() + at, std::min(kParserSliceBytes, got - at));
        record();
      }
    }
    pass.finish();
    record();
  } catch (...) {
    pass.close();
    throw;
  }
  pass.close();
  source_encoding_ = pass.encoding();
  return pass.elements_seen() != 0;
}

void HtmlExportSpool::put_replacement(std::string_view unit_id, std::string_view target,
                                      std::optional<std::string_view> rendered) {
  upsert_.reset();
  upsert_.bind_text(1, unit_id);
  upsert_.bind_text(2, target);
  if (rendered) {
    upsert_.bind_text(3, *rendered);
  } else {
    upsert_.bind_null(3);
  }
  upsert_.bind_int(4, arrivals_++);
  upsert_.step();
  upsert_.reset();
}

void HtmlExportSpool::drop_replacement(std::string_view unit_id) {
  delete_.reset();
  delete_.bind_text(1, unit_id);
  delete_.step();
  delete_.reset();
}

std::optional<std::string> HtmlExportSpool::first_unplaced() {
  io::Statement select = spool_.prepare(
      "SELECT unit_id FROM replacements WHERE unit_id NOT IN (SELECT unit_id FROM mappings) "
      "ORDER BY arrival LIMIT 1");
  if (!select.step()) return std::nullopt;
  return std::string(select.column_text(0));
}

void HtmlExportSpool::write_document(const std::string& source, int descriptor,
                                     const std::optional<std::string>& target_locale) {
  io::Statement select = spool_.prepare(
      "SELECT mappings.ordinal, mappings.kind, mappings.tag, replacements.target, "
      "replacements.rendered FROM mappings LEFT JOIN replacements ON replacements.unit_id = "
      "mappings.unit_id ORDER BY mappings.ordinal");
  auto next_mapping = [&select]() -> std::optional<PageMapping> {
    if (!select.step()) return std::nullopt;
    PageMapping mapping;
    mapping.ordinal = select.column_int(0);
    mapping.kind = static_cast<int>(select.column_int(1));
    mapping.tag = std::string(select.column_text(2));
    if (select.column_type(3) != SQLITE_NULL) mapping.target = std::string(select.column_text(3));
    if (select.column_type(4) != SQLITE_NULL) mapping.rendered = std::string(select.column_text(4));
    return mapping;
  };
  DescriptorSink sink(descriptor);
  {
    HtmlPageSerializer serializer(sink, next_mapping, check_, target_locale, source_encoding_,
                                  source);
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
    check_();
    serializer.finish();
  }
  sink.flush();
}

void HtmlExportSpool::close() {
  for (io::Statement* statement : {&insert_mapping_, &upsert_, &delete_}) {
    *statement = io::Statement();
  }
  spool_.close();
}

}  // namespace pavix::exporters
