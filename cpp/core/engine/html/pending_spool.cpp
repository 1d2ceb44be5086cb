#include "html/pending_spool.hpp"

#include <cstring>
#include <stdexcept>

#include "pavix/common/errors.hpp"

namespace pavix::html {
namespace {

void put_size(std::string& out, std::uint64_t value) {
  char bytes[8];
  std::memcpy(bytes, &value, 8);
  out.append(bytes, 8);
}

void put_text(std::string& out, std::string_view text) {
  put_size(out, text.size());
  out += text;
}

struct Reader {
  std::string_view rest;

  std::uint64_t size() {
    if (rest.size() < 8) throw RuntimeError("HTML pending spool returned an invalid item");
    std::uint64_t value;
    std::memcpy(&value, rest.data(), 8);
    rest.remove_prefix(8);
    return value;
  }
  std::string text() {
    const std::uint64_t length = size();
    if (rest.size() < length) throw RuntimeError("HTML pending spool returned an invalid item");
    std::string value(rest.substr(0, length));
    rest.remove_prefix(length);
    return value;
  }
};

}  // namespace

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
    put_size(out, code.pair_id ? 1 : 0);
    put_text(out, code.pair_id.value_or(""));
    put_text(out, code.original_name);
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
    for (std::uint64_t a = in.size(); a > 0; --a) {
      std::string name = in.text();
      code.attributes.emplace_back(std::move(name), in.text());
    }
    content.codes.push_back(std::move(code));
  }
  for (std::uint64_t n = in.size(); n > 0; --n) {
    const bool is_code = in.size() != 0;
    content.parts.push_back({is_code, in.text()});
  }
  if (!in.rest.empty()) throw RuntimeError("HTML pending spool returned an invalid item");
  return unit;
}

PendingSpool::PendingSpool() : spool_("pavix-html-import-", "pending.sqlite3") {
  io::Statement page_size = spool_.prepare("PRAGMA page_size");
  if (!page_size.step()) throw RuntimeError("could not determine SQLite page size");
  const std::int64_t bytes = page_size.column_int(0);
  page_size = io::Statement();
  const std::int64_t pages =
      bytes > 0 ? std::max<std::int64_t>(1, static_cast<std::int64_t>(kMaxSpoolBytes) / bytes) : 1;
  spool_.execute("PRAGMA max_page_count=" + std::to_string(pages));
  spool_.execute(
      "CREATE TABLE items (ordinal INTEGER PRIMARY KEY, category INTEGER NOT NULL, payload BLOB "
      "NOT NULL)");
  spool_.execute("CREATE INDEX items_category_ordinal ON items(category, ordinal)");
  spool_.execute("BEGIN");
  insert_ = spool_.prepare("INSERT INTO items (ordinal, category, payload) VALUES (?, ?, ?)");
  select_body_ = spool_.prepare(
      "SELECT payload FROM items WHERE category = ? AND ordinal >= ? AND ordinal < ? ORDER BY "
      "ordinal");
  select_head_ = spool_.prepare(
      "SELECT payload FROM items WHERE category IN (?, ?) ORDER BY category, ordinal");
  delete_body_ =
      spool_.prepare("DELETE FROM items WHERE category = ? AND ordinal >= ? AND ordinal < ?");
  delete_head_ = spool_.prepare("DELETE FROM items WHERE category IN (?, ?)");
}

void PendingSpool::add(std::int64_t ordinal, SpoolCategory category, const PageUnit& unit) {
  const std::string payload = serialize_unit(unit);
  insert_.reset();
  insert_.bind_int(1, ordinal);
  insert_.bind_int(2, static_cast<int>(category));
  insert_.bind_text(3, payload);
  insert_.step();
  insert_.reset();
  if (category == SpoolCategory::body) ++size_;
}

PendingSpool::Pop::Pop(PendingSpool& spool, bool head, std::int64_t start, std::int64_t stop)
    : spool_(&spool), head_(head), start_(start), stop_(stop) {}

std::optional<PageUnit> PendingSpool::Pop::next() {
  if (done_) return std::nullopt;
  if (!started_) {
    started_ = true;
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
  }
  try {
    if (select_->step()) {
      PageUnit unit = deserialize_unit(select_->column_text(0));
      ++handed_out_;
      return unit;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return std::nullopt;
}

void PendingSpool::Pop::finish() {
  if (done_) return;
  done_ = true;
  if (select_) select_->reset();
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
  // Every row of a body selection was handed out before it ended (or the pass is ending).
  if (!head_) spool_->size_ -= handed_out_;
}

}  // namespace pavix::html
