/*
 * Keeps translations in a capped SQLite spool and merges them into Story XML while a package is
 * copied. write_idml_package opens a Cursor for a Story with plans; rewrite_story then parses the
 * member into a tree, walks its paragraphs, asks the Cursor for each number and has apply_plan
 * edit the character ranges before the tree goes to a scratch file. A Cursor steps the store's own
 * select_ statement, so one Cursor at a time can be in use. Plans for a locale must be put before
 * its package is written, and first_untaken has meaning only afterwards, since taking a plan is
 * what records it.
 */
#include "exporters/idml_export.hpp"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "idml/package_units.hpp"
#include "idml/preflight.hpp"
#include "idml/story_units.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/temporary_file.hpp"
#include "pavix/zip/writer.hpp"

namespace pavix::exporters {
namespace {

// plain_style turns this name into "", so a range with this style compares equal to a run outside
// every styled range.
constexpr std::string_view kNoCharacterStyle = "CharacterStyle/$ID/[No character style]";
constexpr std::size_t kStoryChunkBytes = 1048576;

// Compares the local name and ignores the namespace prefix. The type test comes first because
// other node types also use the name field.
bool named(const xmlNode* node, const char* local_name) {
  return node->type == XML_ELEMENT_NODE && node->name &&
         std::strcmp(reinterpret_cast<const char*>(node->name), local_name) == 0;
}

std::string plain_style(std::string style) {
  return style == kNoCharacterStyle ? std::string() : style;
}

std::string range_style(const xmlNode* range) {
  for (const xmlAttr* attr = range->properties; attr; attr = attr->next) {
    // An attribute with a namespace is passed over even when its local name matches.
    if (attr->ns ||
        std::strcmp(reinterpret_cast<const char*>(attr->name), "AppliedCharacterStyle") != 0) {
      continue;
    }
    // Returns a newly allocated string that xmlFree must release, or null for an empty value,
    // which counts as no style.
    xmlChar* value = xmlNodeListGetString(range->doc, attr->children, 1);
    std::string style = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return plain_style(std::move(style));
  }
  return {};
}

void put_size(std::string& out, std::uint64_t value) {
  char bytes[8];
  std::memcpy(bytes, &value, 8);
  out.append(bytes, 8);
}

// Each run becomes style size, style, text size, text. A run with style "" and text "Hi" takes 18
// bytes: eight for 0, eight for 2, then the two letters. The size prefixes let the text hold any
// byte without escaping. Sizes are in host byte order, so decode_runs must read them on the same
// kind of machine.
std::string encode_runs(const std::vector<TargetRun>& runs) {
  std::string out;
  for (const TargetRun& run : runs) {
    put_size(out, run.style.size());
    out += run.style;
    put_size(out, run.text.size());
    out += run.text;
  }
  return out;
}

std::vector<TargetRun> decode_runs(std::string_view bytes) {
  std::vector<TargetRun> runs;
  // Reads one size and the bytes it announces, and shortens the view past them. Both lengths are
  // checked before they are used, so a cut-off record throws instead of reading past its end.
  auto take = [&bytes]() {
    std::uint64_t size = 0;
    if (bytes.size() < 8) throw_error(ErrorCode::idml_spool_invalid);
    std::memcpy(&size, bytes.data(), 8);
    bytes.remove_prefix(8);
    if (bytes.size() < size) throw_error(ErrorCode::idml_spool_invalid);
    std::string value(bytes.substr(0, size));
    bytes.remove_prefix(size);
    return value;
  };
  while (!bytes.empty()) {
    // The style is taken in a statement of its own because each call consumes bytes: it has to run
    // before the take that reads the text.
    std::string style = take();
    runs.push_back({std::move(style), take()});
  }
  return runs;
}

// The text children of a Content element become `text` (none when it is empty); its other
// children stay.
void replace_content_text(xmlNode* content, std::string_view text) {
  for (xmlNode* child = content->children; child;) {
    // Saved before the child may be freed, since its next pointer is gone afterwards.
    xmlNode* next = child->next;
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    }
    child = next;
  }
  if (text.empty()) return;
  xmlNode* node = xmlNewDocTextLen(content->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                   static_cast<int>(text.size()));
  // The text goes before the children that stayed, such as processing instructions, so it always
  // leads the element.
  if (content->children) {
    xmlAddPrevSibling(content->children, node);
  } else {
    xmlAddChild(content, node);
  }
}

// The first Content of the range takes the text, every later one is emptied. Nested
// paragraphs (a table's cells, a footnote) are units of their own and stay as they are.
void set_range_text(xmlNode* range, std::string_view text) {
  bool first = true;
  auto visit = [&](auto& self, xmlNode* node) -> void {
    for (xmlNode* child = node->children; child; child = child->next) {
      // Not descending here is what protects nested paragraphs: the walk in rewrite_story has
      // already visited them, and their translations would otherwise be wiped by the outer
      // paragraph.
      if (child->type != XML_ELEMENT_NODE || named(child, "ParagraphStyleRange")) continue;
      if (named(child, "Content")) {
        replace_content_text(child, first ? text : std::string_view());
        first = false;
      }
      self(self, child);
    }
  };
  visit(visit, range);
}

// The target's runs put back into the ranges that gave the source its runs, position by
// position; false when they do not line up (another count, or another style at a place).
bool map_runs(const std::vector<xmlNode*>& ranges, const std::vector<TargetRun>& runs) {
  // Ranges with no text are left out of the matching, as they have no run to line up with.
  std::vector<xmlNode*> texted;
  for (xmlNode* range : ranges) {
    if (!idml::collect_content_text(range).empty()) texted.push_back(range);
  }
  if (texted.size() != runs.size()) return false;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Both sides go through plain_style, so the explicit "no style" name and "" match. All checks
    // finish before the first edit, so a false result leaves the tree untouched for the caller's
    // fallback.
    if (range_style(texted[i]) != plain_style(runs[i].style)) return false;
  }
  // With ranges A (text), B (no text) and C (text) and two runs, texted is A, C: A gets run 0, B
  // is set to empty, and C, at position 1 of texted, gets run 1.
  for (xmlNode* range : ranges) {
    const auto at = std::find(texted.begin(), texted.end(), range);
    set_range_text(range, at == texted.end() ? std::string_view()
                                             : std::string_view(runs[at - texted.begin()].text));
  }
  return true;
}

// Tries to keep the target's styling by mapping its runs. Without runs, or when they do not line
// up, the complete text goes to the first range and the others are emptied, so no source text
// stays beside the translation. Only direct children count as ranges.
void apply_plan(xmlNode* paragraph, const ReplacementPlan& plan) {
  std::vector<xmlNode*> ranges;
  for (xmlNode* child = paragraph->children; child; child = child->next) {
    if (named(child, "CharacterStyleRange")) ranges.push_back(child);
  }
  if (ranges.empty()) return;
  if (plan.runs && map_runs(ranges, *plan.runs)) return;
  // The whole text in the first range.
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    set_range_text(ranges[i], i == 0 ? std::string_view(plan.target_text) : std::string_view());
  }
}

// A file that takes at most `limit` bytes: the write that would pass it fails instead.
struct BoundedFile {
  // Opens without O_CREAT, so the file must already exist; earlier content is cut off.
  BoundedFile(const std::string& path, std::uint64_t bytes)
      : descriptor(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)), limit(bytes) {
    if (descriptor < 0) throw OSError(errno, std::strerror(errno));
  }
  ~BoundedFile() { ::close(descriptor); }
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;

  // The write callback for libxml2. It reports failure as -1 and leaves the reason in `over` or
  // `error`, which rewrite_story turns into exceptions once the C code has returned.
  static int write(void* context, const char* bytes, int length) {
    auto* self = static_cast<BoundedFile*>(context);
    const auto size = static_cast<std::uint64_t>(length);
    // Tested before any byte of the block is written. With a limit of 10 and 8 written, a block of
    // 2 fits, while a block of 3 is refused whole.
    if (self->written + size > self->limit) {
      self->over = true;
      return -1;
    }
    // write may take fewer bytes than asked, so the rest is offered again; an interrupted call is
    // simply repeated.
    for (std::size_t done = 0; done < size;) {
      const ssize_t wrote = ::write(self->descriptor, bytes + done, size - done);
      if (wrote < 0) {
        if (errno == EINTR) continue;
        self->error = errno;
        return -1;
      }
      done += static_cast<std::size_t>(wrote);
    }
    self->written += size;
    return length;
  }

  int descriptor;
  std::uint64_t limit, written = 0;
  bool over = false;
  int error = 0;
};

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::unique_ptr<xmlDoc, DocFree> parse_story(std::string_view entry_name, zip::MemberReader& member,
                                             std::uint64_t limit, const CancellationCheck& check) {
  idml::BoundedStoryReader reader(member, limit, std::string(entry_name));
  xmlSAXHandler sax{};
  // Fills in the default handlers that build the tree, so the error callbacks can be cleared only
  // after it.
  xmlSAXVersion(&sax, 2);
  sax.error = nullptr;
  sax.warning = nullptr;
  sax.serror = nullptr;
  xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  if (!parser) throw std::bad_alloc();
  struct ParserFree {
    void operator()(xmlParserCtxt* parser) const {
      // xmlFreeParserCtxt does not free the document, so a tree left half built by an exception is
      // released here.
      if (parser->myDoc) xmlFreeDoc(parser->myDoc);
      xmlFreeParserCtxt(parser);
    }
  };
  std::unique_ptr<xmlParserCtxt, ParserFree> owned(parser);
  xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Run after each chunk, so a malformed Story stops at the chunk that shows it. The message's
  // trailing newline is removed because the line number is appended to it.
  auto verify = [&] {
    if (parser->wellFormed) return;
    const xmlError* error = xmlCtxtGetLastError(parser);
    std::string message = error && error->message ? error->message : "XML syntax error";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (error) message += ", line " + std::to_string(error->line);
    throw_error(ErrorCode::idml_story_malformed, entry_name, message);
  };
  std::string buffer(kStoryChunkBytes, '\0');
  for (;;) {
    check();
    const std::size_t got = reader.read(buffer.data(), buffer.size());
    if (got == 0) break;
    xmlParseChunk(parser, buffer.data(), static_cast<int>(got), 0);
    verify();
  }
  // The terminating call tells the parser that no more input comes; only then does a Story that
  // ends inside an open element count as malformed.
  xmlParseChunk(parser, nullptr, 0, 1);
  verify();
  // Ownership moves to `doc`. The context's pointer is cleared so that ParserFree does not free
  // the same tree again.
  std::unique_ptr<xmlDoc, DocFree> doc(parser->myDoc);
  parser->myDoc = nullptr;
  return doc;
}

}  // namespace

// If the story name is "u1e", the id "u1e:p12" gives 12, while "u1e:p" and "u1e:p1x" give none.
// Leading zeros are accepted, so "p01" and "p1" name the same paragraph.
std::optional<std::int64_t> paragraph_index(std::string_view unit_id, std::string_view story) {
  const std::string prefix = idml::story_name(story) + ":p";
  if (!unit_id.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = unit_id.substr(prefix.size());
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so a long row of digits is rejected before the value can overflow.
    if (value >= kMaxTranslationUnits) return std::nullopt;
  }
  return static_cast<std::int64_t>(value);
}

ReplacementStore::ReplacementStore() {
  io::Statement page_size = spool_.prepare("PRAGMA page_size");
  if (!page_size.step()) throw_error(ErrorCode::sqlite_page_size_unknown);
  const std::int64_t bytes = page_size.column_int(0);
  page_size = io::Statement();
  // SQLite limits a database in pages, so the byte limit is divided by the page size: 4294967296
  // bytes at 4096 per page give 1048576 pages. A page size that is not positive skips the
  // division.
  const std::int64_t pages =
      bytes > 0 ? std::max<std::int64_t>(1, static_cast<std::int64_t>(kIdmlSpoolBytes) / bytes) : 1;
  spool_.execute("PRAGMA max_page_count=" + std::to_string(pages));
  // The primary key allows one plan per paragraph and, without a rowid, also orders the stored
  // rows, so a Story is read in paragraph order. `arrival` keeps the order of the put calls, which
  // that key order loses.
  spool_.execute(
      "CREATE TABLE replacements (locale TEXT NOT NULL, story TEXT NOT NULL, paragraph_index "
      "INTEGER NOT NULL, target_text TEXT NOT NULL, runs BLOB, unit_id TEXT NOT NULL, arrival "
      "INTEGER NOT NULL, PRIMARY KEY (locale, story, paragraph_index)) WITHOUT ROWID");
  // Marks live in a table of their own, so setting one does not change the rows that select_ is
  // reading at that moment.
  spool_.execute(
      "CREATE TABLE taken (locale TEXT NOT NULL, story TEXT NOT NULL, paragraph_index INTEGER "
      "NOT NULL, PRIMARY KEY (locale, story, paragraph_index)) WITHOUT ROWID");
  insert_ = spool_.prepare("INSERT INTO replacements VALUES (?, ?, ?, ?, ?, ?, ?)");
  existing_ = spool_.prepare(
      "SELECT target_text, unit_id FROM replacements WHERE locale = ? AND story = ? AND "
      "paragraph_index = ?");
  // Ignoring duplicates lets a Story be written again for the same locale without failing on the
  // key.
  mark_ = spool_.prepare("INSERT OR IGNORE INTO taken VALUES (?, ?, ?)");
  probe_ = spool_.prepare("SELECT 1 FROM replacements WHERE locale = ? AND story = ? LIMIT 1");
  select_ = spool_.prepare(
      "SELECT paragraph_index, target_text, runs FROM replacements WHERE locale = ? AND story = ? "
      "ORDER BY paragraph_index");
}

std::optional<std::string> ReplacementStore::put(std::string_view locale, std::string_view story,
                                                 const ReplacementPlan& plan,
                                                 std::string_view unit_id) {
  existing_.reset();
  existing_.bind_text(1, locale);
  existing_.bind_text(2, story);
  existing_.bind_int(3, plan.paragraph);
  if (existing_.step()) {
    // Two units aimed at one paragraph (a repeated id in a stream, "p1" beside "p01"): the
    // paragraph holds one translation, so a different second one would be lost.
    // The same text twice loses nothing (the first unit's runs stay).
    const bool same = existing_.column_text(0) == plan.target_text;
    // Copied before the reset, which ends the life of the row's column data.
    std::string earlier(existing_.column_text(1));
    existing_.reset();
    if (same) return std::nullopt;
    return earlier;
  }
  existing_.reset();
  const std::string runs = plan.runs ? encode_runs(*plan.runs) : std::string();
  insert_.reset();
  insert_.bind_text(1, locale);
  insert_.bind_text(2, story);
  insert_.bind_int(3, plan.paragraph);
  insert_.bind_text(4, plan.target_text);
  // A missing run list is stored as NULL and thereby stays distinct from a list with no runs;
  // advance tests for it.
  if (plan.runs) {
    insert_.bind_text(5, runs);
  } else {
    insert_.bind_null(5);
  }
  insert_.bind_text(6, unit_id);
  insert_.bind_int(7, arrivals_++);
  insert_.step();
  insert_.reset();
  return std::nullopt;
}

bool ReplacementStore::has_story(std::string_view locale, std::string_view story) {
  probe_.reset();
  probe_.bind_text(1, locale);
  probe_.bind_text(2, story);
  const bool found = probe_.step();
  probe_.reset();
  return found;
}

// Rebinds the shared select_, so a Cursor opened earlier would go on with this Story's rows. The
// new Cursor loads its first plan at once.
ReplacementStore::Cursor ReplacementStore::open_story(std::string_view locale,
                                                      std::string_view story) {
  select_.reset();
  select_.bind_text(1, locale);
  select_.bind_text(2, story);
  return Cursor(*this, locale, story);
}

// Looks for plans without a matching mark, so it also finds those whose Story is not in the
// package at all. The one bound value serves all three uses of ?1.
std::optional<std::string> ReplacementStore::first_untaken(std::string_view locale) {
  io::Statement select = spool_.prepare(
      "SELECT unit_id FROM replacements WHERE locale = ?1 AND NOT EXISTS (SELECT 1 FROM taken "
      "WHERE taken.locale = ?1 AND taken.story = replacements.story AND taken.paragraph_index = "
      "replacements.paragraph_index) ORDER BY arrival LIMIT 1");
  select.bind_text(1, locale);
  if (!select.step()) return std::nullopt;
  return std::string(select.column_text(0));
}

ReplacementStore::Cursor::Cursor(ReplacementStore& store, std::string_view locale,
                                 std::string_view story)
    : store_(&store), locale_(locale), story_(story) {
  advance();
}

void ReplacementStore::Cursor::advance() {
  io::Statement& select = store_->select_;
  // At the end the statement is reset, and another step would start again at the first row. take
  // therefore advances only while current_ holds a plan.
  if (!select.step()) {
    current_.reset();
    select.reset();
    return;
  }
  ReplacementPlan plan;
  plan.paragraph = select.column_int(0);
  plan.target_text = std::string(select.column_text(1));
  if (select.column_type(2) != SQLITE_NULL) plan.runs = decode_runs(select.column_text(2));
  current_ = std::move(plan);
}

// Plans below the number asked for are dropped without a mark, so first_untaken can report them.
// With plans 2 and 5, asking for 3 drops 2, keeps 5 waiting and returns none; asking for 2
// afterwards finds nothing.
std::optional<ReplacementPlan> ReplacementStore::Cursor::take(std::int64_t paragraph) {
  while (current_ && current_->paragraph < paragraph) advance();
  if (!current_ || current_->paragraph != paragraph) return std::nullopt;
  std::optional<ReplacementPlan> plan = std::move(current_);
  io::Statement& mark = store_->mark_;
  mark.reset();
  mark.bind_text(1, locale_);
  mark.bind_text(2, story_);
  mark.bind_int(3, paragraph);
  mark.step();
  mark.reset();
  // Moving out of current_ leaves it engaged with emptied content, so the next row must replace it
  // before another take.
  advance();
  return plan;
}

// The prepared statements are let go before the database they belong to is closed.
void ReplacementStore::close() {
  for (io::Statement* statement : {&insert_, &existing_, &probe_, &select_, &mark_})
    *statement = io::Statement();
  spool_.close();
}

void rewrite_story(std::string_view entry_name, zip::MemberReader& member, std::uint64_t limit,
                   ReplacementStore::Cursor& plans, const CancellationCheck& check,
                   const std::string& output_path) {
  const std::unique_ptr<xmlDoc, DocFree> doc = parse_story(entry_name, member, limit, check);
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root) throw_error(ErrorCode::idml_story_without_document_element);

  // Paragraphs in the order of their end tags, numbered like the reader numbers them.
  const std::string entry(entry_name), story = idml::story_name(entry_name);
  std::size_t number = 0;
  // Children are visited before their parent is tested, which gives end-tag order. If a paragraph
  // contains a footnote paragraph and both give a unit, the inner one is 0 and the outer one is 1.
  auto walk = [&](auto& self, xmlNode* node) -> void {
    for (xmlNode* child = node->children; child; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) self(self, child);
    }
    if (!named(node, "ParagraphStyleRange")) return;
    // A paragraph that gives no unit returns before the increment and uses up no number. The test
    // runs before this paragraph's own plan is applied, so its own text is still the source's.
    if (!idml::extract_paragraph(node, story, entry, number)) return;
    check();
    if (std::optional<ReplacementPlan> plan = plans.take(static_cast<std::int64_t>(number))) {
      apply_plan(node, *plan);
    }
    ++number;
  };
  walk(walk, root);

  BoundedFile file(output_path, kMaxOutputStoryBytes);
  // There is no close callback: BoundedFile closes the descriptor itself, and it must outlive this
  // buffer.
  xmlOutputBufferPtr out = xmlOutputBufferCreateIO(&BoundedFile::write, nullptr, &file, nullptr);
  if (!out) throw std::bad_alloc();
  // Written by hand because the dump below covers the root element only, not the XML declaration.
  xmlOutputBufferWriteString(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  // The format argument 0 adds no indentation, which would put new white space into the Story.
  xmlNodeDumpOutput(out, doc.get(), root, 0, 0, "UTF-8");
  // Closing flushes what is still buffered, so the callback can fail even here and its flags are
  // read only afterwards. They are tested before `closed` because they name the cause more
  // exactly.
  const int closed = xmlOutputBufferClose(out);
  if (file.over) throw_error(ErrorCode::output_limit_exceeded, entry);
  if (file.error != 0) throw OSError(file.error, std::strerror(file.error));
  if (closed < 0) throw_error(ErrorCode::idml_story_unwritable, entry);
}

void write_idml_package(const zip::Archive& source, const std::vector<zip::Entry>& entries,
                        int descriptor, ReplacementStore& store, std::string_view locale,
                        const CancellationCheck& check) {
  // Rewritten Stories wait in unnamed scratch files until the package is written.
  std::vector<io::ScratchFile> staged;
  const std::string folder = io::temporary_directory();
  zip::Writer writer(descriptor);
  writer.set_comment(source.comment());
  writer.set_poll([&check] { check(); });
  for (const zip::Entry& entry : entries) {
    check();
    if (idml::is_story(entry.name) && store.has_story(locale, entry.name)) {
      const std::unique_ptr<zip::MemberReader> member = source.open(entry.index);
      ReplacementStore::Cursor plans = store.open_story(locale, entry.name);
      // This reference points into an element of `staged`, which the next emplace_back may move,
      // so it is used within this pass only.
      const std::string& path = staged.emplace_back(folder).path();
      io::writing_in_folder(folder, [&] {
        rewrite_story(entry.name, *member, idml::kMaxStoryBytes, plans, check, path);
      });
      writer.replace_from_file(source, entry.index, path);
    } else {
      writer.copy_raw(source, entry.index);
    }
  }
  writer.finish();
}

}  // namespace pavix::exporters
