/*
 * Streams the shared-string part once into an SQLite table keyed by entry position, then answers
 * lookups from that table through a small cache. The first lookup of a non-negative index triggers
 * the load, which checks the length of each entry, commits, and only then prepares the lookup
 * statement. For a package without the part that statement stays unset, and lookups give the empty
 * text.
 */
#include "regen/xlsx_shared_strings.hpp"

#include <libxml/xmlreader.h>

#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "regen/xlsx_xml_reader.hpp"

namespace pavix::regen::xlsx {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, where C3 counts
// and A9 does not, giving 1.
std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

}  // namespace

void validate_cell_text(std::string_view text, std::string_view label) {
  // A text never has more code points than bytes, so the byte size alone settles the short ones.
  // 20,000 "é" take 40,000 bytes, are therefore counted, and pass.
  if (text.size() > kMaxCellCharacters && code_points(text) > kMaxCellCharacters)
    throw_error(ErrorCode::excel_character_limit, label, kMaxCellCharacters);
}

SharedStringStore::SharedStringStore(const zip::Archive& archive, std::optional<zip::Entry> entry,
                                     Poll poll)
    : archive_(archive), entry_(std::move(entry)), poll_(std::move(poll)) {}

SharedStringStore::~SharedStringStore() {
  try {
    close();
  } catch (...) {
  }
}

void SharedStringStore::close() {
  recent_.clear();
  cached_.clear();
  // SQLite wants statements gone before their connection closes. The spool is moved out first, so
  // `spool_` is already null should its close throw.
  lookup_.reset();
  if (std::unique_ptr<io::SqliteSpool> spool = std::move(spool_)) spool->close();
}

std::string SharedStringStore::get(std::int64_t index) {
  if (index < 0) return std::string();
  load();
  if (const auto hit = cached_.find(index); hit != cached_.end()) {
    // Splicing moves the list node without invalidating the iterator that `cached_` holds for it.
    recent_.splice(recent_.end(), recent_, hit->second);
    return hit->second->second;
  }
  if (!lookup_) return std::string();
  lookup_->reset();
  lookup_->bind_int(1, index);
  if (!lookup_->step()) return std::string();
  std::string text(lookup_->column_text(0));
  recent_.emplace_back(index, text);
  cached_[index] = std::prev(recent_.end());
  if (recent_.size() > kSharedStringCacheEntries) {
    cached_.erase(recent_.front().first);
    recent_.pop_front();
  }
  return text;
}

void SharedStringStore::load() {
  if (loaded_) return;
  // Set before the work begins, so a failed load is not tried again.
  loaded_ = true;
  if (!entry_) return;
  spool_ = std::make_unique<io::SqliteSpool>();
  try {
    // Private to this run: one exclusive lock for its whole life instead of one per statement.
    spool_->execute("PRAGMA locking_mode=EXCLUSIVE");
    spool_->execute("CREATE TABLE strings (position INTEGER PRIMARY KEY, value TEXT NOT NULL)");
    spool_->execute("BEGIN");
    io::Statement insert = spool_->prepare("INSERT INTO strings(position, value) VALUES (?, ?)");
    BoundedMember member(archive_, *entry_, std::min(entry_->size, kMaxSharedStringsXmlBytes),
                         "XLSX sharedStrings.xml", ErrorCode::member_size_mismatch,
                         "XLSX sharedStrings.xml", poll_);
    XmlPullReader reader(member, ErrorCode::xml_part_not_well_formed, "XLSX sharedStrings.xml");
    std::int64_t position = 0;
    // Taken from the reader's events, without building the entries' trees: the text of an
    // entry is the character data of each `t` below it up to that `t`'s first child element.
    std::string text;
    int si_depth = -1;
    int t_depth = -1;
    bool t_closed = false;
    const auto store = [&] {
      validate_cell_text(text, "XLSX shared string");
      insert.reset();
      insert.bind_int(1, position);
      insert.bind_text(2, text);
      insert.step();
      ++position;
    };
    while (reader.read()) {
      switch (reader.type()) {
        case XML_READER_TYPE_ELEMENT:
          if (si_depth < 0) {
            if (!is_sheet_element(reader.node(), "si")) break;
            if (poll_) poll_();
            if (position >= static_cast<std::int64_t>(kMaxSharedStrings))
              throw_error(ErrorCode::xlsx_too_many_shared_strings, kMaxSharedStrings);
            text.clear();
            // The reader gives no end event for an empty element, so the entry is stored here. It
            // still takes a position, which keeps the indexes of later entries right.
            if (reader.empty_element())
              store();
            else
              si_depth = reader.depth();
          } else if (t_depth >= 0) {
            // A child element ends the text of this `t`: "<t>ab<x/>cd</t>" gives "ab".
            t_closed = true;
          } else if (is_sheet_element(reader.node(), "t") && !reader.empty_element()) {
            t_depth = reader.depth();
            t_closed = false;
          }
          break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
          if (t_depth >= 0 && !t_closed && reader.depth() == t_depth + 1) text += reader.value();
          break;
        case XML_READER_TYPE_END_ELEMENT:
          // Leaving a `t` keeps `text`, so the runs of one entry join: "Hel" and "lo" in two `t`
          // elements are stored as "Hello".
          if (t_depth >= 0 && reader.depth() == t_depth) {
            t_depth = -1;
          } else if (si_depth >= 0 && reader.depth() == si_depth) {
            si_depth = -1;
            store();
          }
          break;
        default:
          break;
      }
    }
    if (member.bytes_read() != entry_->size)
      throw_error(ErrorCode::member_size_mismatch, "XLSX sharedStrings.xml");
    insert = io::Statement();
    spool_->execute("COMMIT");
    lookup_ = std::make_unique<io::Statement>(
        spool_->prepare("SELECT value FROM strings WHERE position = ?"));
  } catch (...) {
    // A second failure while closing is dropped, so the caller sees the error that stopped the
    // load.
    try {
      close();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace pavix::regen::xlsx
