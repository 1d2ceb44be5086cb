/*
 * Keeps waiting page units either in a map in memory or as rows of a SQLite table, and hands them
 * back in key order. Adding a unit picks the place by its estimated size; a unit that goes to disk
 * is flattened to bytes and rebuilt when read. A pop takes the lower key of the two sources at
 * each step, then deletes its whole selection. Pops share the spool's prepared statements and
 * counters, so with rows on disk one has to end before another of the same kind starts.
 */
#include "html/pending_spool.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::html {
namespace {

void put_size(std::string& out, std::uint64_t value) {
  char bytes[8];
  std::memcpy(bytes, &value, 8);
  out.append(bytes, 8);
}

// The length goes first, so a text may hold any byte, zeros included: "ab" takes 10 bytes, 8 for
// the length and 2 for the letters.
void put_text(std::string& out, std::string_view text) {
  put_size(out, text.size());
  out += text;
}

// Reads from the front and shortens `rest` as it goes. It owns no bytes, so the payload has to
// outlive it.
struct Reader {
  std::string_view rest;

  std::uint64_t size() {
    if (rest.size() < 8) throw_error(ErrorCode::html_pending_spool_invalid);
    std::uint64_t value;
    std::memcpy(&value, rest.data(), 8);
    rest.remove_prefix(8);
    return value;
  }
  std::string text() {
    const std::uint64_t length = size();
    // Checked first because substr would quietly return a shorter text, and remove_prefix past the
    // end is undefined.
    if (rest.size() < length) throw_error(ErrorCode::html_pending_spool_invalid);
    std::string value(rest.substr(0, length));
    rest.remove_prefix(length);
    return value;
  }
};

}  // namespace

// The order of the writes is the whole format: no field carries a name or tag, so a change here
// needs the same change in deserialize_unit. Lists are a count followed by their entries.
std::string serialize_unit(const PageUnit& unit) {
  std::string out;
  put_text(out, unit.key);
  put_text(out, unit.source);
  put_text(out, unit.meta_name);
  put_size(out, static_cast<std::uint64_t>(unit.element_ordinal));
  put_size(out, static_cast<std::uint64_t>(unit.content_kind));
  const auto& content = unit.content;
  put_size(out, content.structured ? 1 : 0);
  put_text(out, content.text);
  put_size(out, content.codes.size());
  for (const auto& code : content.codes) {
    put_text(out, code.id);
    put_text(out, code.type);
    put_size(out, code.position);
    put_size(out, code.order);
    // An optional takes a flag and a text, so that a missing value and an empty one stay apart.
    put_size(out, code.pair_id ? 1 : 0);
    put_text(out, code.pair_id.value_or(""));
    put_text(out, code.original_name);
    put_size(out, code.original_text ? 1 : 0);
    put_text(out, code.original_text.value_or(""));
    put_size(out, code.attributes.size());
    for (const auto& [name, value] : code.attributes) {
      put_text(out, name);
      put_text(out, value);
    }
  }
  put_size(out, content.parts.size());
  for (const auto& part : content.parts) {
    put_size(out, part.is_code ? 1 : 0);
    put_text(out, part.value);
  }
  put_size(out, unit.image_codes.size());
  for (const auto& image : unit.image_codes) {
    put_text(out, image.code_id);
    put_size(out, static_cast<std::uint64_t>(image.element_ordinal));
  }
  put_size(out, unit.kept_markup.size());
  for (const auto& kept : unit.kept_markup) {
    put_text(out, kept.markup);
    put_text(out, kept.code_id);
    put_size(out, kept.after_code ? 1 : 0);
    put_size(out, kept.space);
  }
  return out;
}

PageUnit deserialize_unit(std::string_view payload) {
  Reader in{payload};
  PageUnit unit;
  unit.key = in.text();
  unit.source = in.text();
  unit.meta_name = in.text();
  unit.element_ordinal = static_cast<std::int64_t>(in.size());
  unit.content_kind = static_cast<ContentKind>(in.size());
  auto& content = unit.content;
  content.structured = in.size() != 0;
  content.text = in.text();
  // A count that is too high needs no check of its own: each entry takes at least eight bytes, so
  // the loop runs into the Reader's checks and throws.
  for (std::uint64_t n = in.size(); n > 0; --n) {
    inline_codes::InlineCode code;
    code.id = in.text();
    code.type = in.text();
    code.position = in.size();
    code.order = in.size();
    const bool has_pair = in.size() != 0;
    std::string pair = in.text();
    if (has_pair) code.pair_id = std::move(pair);
    code.original_name = in.text();
    const bool has_text = in.size() != 0;
    std::string original_text = in.text();
    if (has_text) code.original_text = std::move(original_text);
    for (std::uint64_t a = in.size(); a > 0; --a) {
      // Read into a variable first: the order in which call arguments are evaluated is not fixed,
      // and the name precedes its value in the payload.
      std::string name = in.text();
      code.attributes.emplace_back(std::move(name), in.text());
    }
    content.codes.push_back(std::move(code));
  }
  for (std::uint64_t n = in.size(); n > 0; --n) {
    const bool is_code = in.size() != 0;
    content.parts.push_back({is_code, in.text()});
  }
  for (std::uint64_t n = in.size(); n > 0; --n) {
    std::string code_id = in.text();
    unit.image_codes.push_back({std::move(code_id), static_cast<std::int64_t>(in.size())});
  }
  for (std::uint64_t n = in.size(); n > 0; --n) {
    std::string markup = in.text();
    std::string code_id = in.text();
    const bool after_code = in.size() != 0;
    unit.kept_markup.push_back({std::move(markup), std::move(code_id), after_code, in.size()});
  }
  if (!in.rest.empty()) throw_error(ErrorCode::html_pending_spool_invalid);
  return unit;
}

// Capacities are counted, not lengths, as that is what a string has allocated. Spare room in the
// lists is left out.
std::size_t held_bytes(const PageUnit& unit) {
  // The map node and the records themselves, then every text they own.
  std::size_t bytes = 64 + sizeof(PageUnit) + unit.key.capacity() + unit.source.capacity() +
                      unit.meta_name.capacity() + unit.content.text.capacity();
  for (const auto& code : unit.content.codes) {
    bytes += sizeof(code) + code.id.capacity() + code.type.capacity() +
             code.original_name.capacity() + (code.pair_id ? code.pair_id->capacity() : 0) +
             (code.original_text ? code.original_text->capacity() : 0);
    for (const auto& [name, value] : code.attributes) {
      bytes += sizeof(name) * 2 + name.capacity() + value.capacity();
    }
  }
  for (const auto& part : unit.content.parts) bytes += sizeof(part) + part.value.capacity();
  for (const auto& image : unit.image_codes) bytes += sizeof(image) + image.code_id.capacity();
  for (const auto& kept : unit.kept_markup) {
    bytes += sizeof(kept) + kept.markup.capacity() + kept.code_id.capacity();
  }
  return bytes;
}

PendingSpool::PendingSpool(std::size_t memory_budget) : memory_budget_(memory_budget), spool_() {
  io::Statement page_size = spool_.prepare("PRAGMA page_size");
  if (!page_size.step()) throw_error(ErrorCode::sqlite_page_size_unknown);
  const std::int64_t bytes = page_size.column_int(0);
  page_size = io::Statement();
  // The byte limit in whole pages, rounded down but at least one: with pages of 4096 bytes, a
  // limit of 10000 would give 2. SQLite refuses to grow the database past it.
  const std::int64_t pages =
      bytes > 0 ? std::max<std::int64_t>(1, static_cast<std::int64_t>(kMaxSpoolBytes) / bytes) : 1;
  spool_.execute("PRAGMA max_page_count=" + std::to_string(pages));
  spool_.execute(
      "CREATE TABLE items (ordinal INTEGER PRIMARY KEY, category INTEGER NOT NULL, payload BLOB "
      "NOT NULL)");
  spool_.execute("CREATE INDEX items_category_ordinal ON items(category, ordinal)");
  // One transaction stays open over all inserts and deletes; without it SQLite would commit after
  // each of them.
  spool_.execute("BEGIN");
  insert_ = spool_.prepare("INSERT INTO items (ordinal, category, payload) VALUES (?, ?, ?)");
  select_body_ = spool_.prepare(
      "SELECT payload FROM items WHERE category = ? AND ordinal >= ? AND ordinal < ? ORDER BY "
      "ordinal");
  // Sorted as Key is, category before ordinal: the merge in Pop::next needs both sources in the
  // same order.
  select_head_ = spool_.prepare(
      "SELECT payload FROM items WHERE category IN (?, ?) ORDER BY category, ordinal");
  delete_body_ =
      spool_.prepare("DELETE FROM items WHERE category = ? AND ordinal >= ? AND ordinal < ?");
  delete_head_ = spool_.prepare("DELETE FROM items WHERE category IN (?, ?)");
}

// The selection as a half-open key range. For the head it runs from the lowest key of category 1
// up to, but not including, the lowest of category 3, which covers both head categories. A body
// range whose stop is not above its start selects nothing.
std::pair<PendingSpool::Key, PendingSpool::Key> PendingSpool::bounds(bool head, std::int64_t start,
                                                                     std::int64_t stop) const {
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  if (head) {
    return {{static_cast<int>(SpoolCategory::head_metadata), lowest},
            {static_cast<int>(SpoolCategory::head_item) + 1, lowest}};
  }
  return {{static_cast<int>(SpoolCategory::body), start},
          {static_cast<int>(SpoolCategory::body), stop}};
}

void PendingSpool::add(std::int64_t ordinal, SpoolCategory category, PageUnit unit) {
  const Key key{static_cast<int>(category), ordinal};
  // Measured before the unit is moved away and stored beside it, so that exactly this amount is
  // given back later.
  const std::size_t bytes = held_bytes(unit);
  // Decided for each unit alone, so ordinals in memory and on disk can interleave: with a budget
  // of 100 and 90 held, a unit of 20 goes to disk and a following one of 10 still stays in memory.
  if (memory_bytes_ + bytes <= memory_budget_) {
    if (!memory_.try_emplace(key, Held{std::move(unit), bytes}).second) {
      throw_error(ErrorCode::html_pending_ordinal_twice);
    }
    memory_bytes_ += bytes;
  } else {
    // The row carries its key, so that a pop can merge it with the units held in memory.
    std::string payload;
    put_size(payload, static_cast<std::uint64_t>(key.first));
    put_size(payload, static_cast<std::uint64_t>(key.second));
    payload += serialize_unit(unit);
    // SQLite takes new bindings only on a statement that has been reset since its last step.
    insert_.reset();
    insert_.bind_int(1, ordinal);
    insert_.bind_int(2, static_cast<int>(category));
    insert_.bind_text(3, payload);
    insert_.step();
    insert_.reset();
    ++disk_rows_;
  }
  if (category == SpoolCategory::body) ++size_;
}

PendingSpool::Pop::Pop(PendingSpool& spool, bool head, std::int64_t start, std::int64_t stop)
    : spool_(&spool), head_(head), start_(start), stop_(stop) {}

// Reads one row ahead. Rebuilding the unit copies its texts, so it stays valid when the statement
// moves on. With no query started, there is simply no next row.
void PendingSpool::Pop::step_disk() {
  disk_next_.reset();
  if (!select_ || !select_->step()) return;
  Reader in{select_->column_text(0)};
  Key key;
  key.first = static_cast<int>(in.size());
  key.second = static_cast<std::int64_t>(in.size());
  disk_next_.emplace(key, deserialize_unit(in.rest));
}

// Merges the two sources: with ordinals 1 and 4 in memory and 2 and 3 on disk, the calls give 1,
// 2, 3, 4 and then nothing. The query starts at the first call, not when the pop is made.
std::optional<PageUnit> PendingSpool::Pop::next() {
  if (done_) return std::nullopt;
  try {
    if (!started_) {
      started_ = true;
      // With no rows on disk select_ stays null, and finish then skips the delete as well.
      if (spool_->disk_rows_ > 0) {
        select_ = head_ ? &spool_->select_head_ : &spool_->select_body_;
        select_->reset();
        if (head_) {
          select_->bind_int(1, static_cast<int>(SpoolCategory::head_metadata));
          select_->bind_int(2, static_cast<int>(SpoolCategory::head_item));
        } else {
          select_->bind_int(1, static_cast<int>(SpoolCategory::body));
          select_->bind_int(2, start_);
          select_->bind_int(3, stop_);
        }
        step_disk();
      }
    }
    // The lowest key of the selection still held in memory: units handed out are gone.
    const auto [low, high] = spool_->bounds(head_, start_, stop_);
    auto& memory = spool_->memory_;
    const auto held = memory.lower_bound(low);
    const bool from_memory = held != memory.end() && held->first < high &&
                             (!disk_next_ || held->first < disk_next_->first);
    if (from_memory) {
      PageUnit unit = std::move(held->second.unit);
      spool_->memory_bytes_ -= held->second.bytes;
      memory.erase(held);
      ++handed_out_;
      return unit;
    }
    if (disk_next_) {
      // Moved out before step_disk, which clears disk_next_ to read the following row.
      PageUnit unit = std::move(disk_next_->second);
      ++handed_out_;
      ++handed_from_disk_;
      step_disk();
      return unit;
    }
  } catch (...) {
    // A failed pop ends for good: its selection is deleted and later calls return nothing.
    finish();
    throw;
  }
  finish();
  return std::nullopt;
}

// Reached only from next(), at the end of the selection or on an exception, so a caller has to
// read until nothing comes back for the selection to be deleted.
void PendingSpool::Pop::finish() {
  if (done_) return;
  done_ = true;
  disk_next_.reset();
  // The whole selection goes, also what a consumer that stopped early never received.
  const auto [low, high] = spool_->bounds(head_, start_, stop_);
  auto& memory = spool_->memory_;
  for (auto held = memory.lower_bound(low); held != memory.end() && held->first < high;) {
    spool_->memory_bytes_ -= held->second.bytes;
    held = memory.erase(held);
  }
  if (select_) {
    // Ends the read before the rows it walks over are deleted.
    select_->reset();
    io::Statement& erase = head_ ? spool_->delete_head_ : spool_->delete_body_;
    erase.reset();
    if (head_) {
      erase.bind_int(1, static_cast<int>(SpoolCategory::head_metadata));
      erase.bind_int(2, static_cast<int>(SpoolCategory::head_item));
    } else {
      erase.bind_int(1, static_cast<int>(SpoolCategory::body));
      erase.bind_int(2, start_);
      erase.bind_int(3, stop_);
    }
    erase.step();
    erase.reset();
    // The row and body counts fall here and not in next(), so body_size() still includes units
    // already handed out until the pop ends.
    spool_->disk_rows_ -= handed_from_disk_;
  }
  // Every unit of a body selection was handed out before it ended (or the pass is ending).
  if (!head_) spool_->size_ -= handed_out_;
}

}  // namespace pavix::html
