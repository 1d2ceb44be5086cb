#include "exporters/json_i18n_spool.hpp"

#include <algorithm>
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::exporters {
namespace {

constexpr std::int64_t kRootNode = 1;
constexpr std::int64_t kBranch = 0;
constexpr std::int64_t kValue = 1;

constexpr std::string_view kLocaleValue =
    "CASE WHEN targets.unit_sequence IS NOT NULL THEN COALESCE(NULLIF(targets.text, ''), "
    "units.source) ELSE COALESCE(NULLIF(units.legacy_target, ''), units.source) END";
constexpr std::string_view kDefaultValue =
    "COALESCE(NULLIF(units.default_target, ''), units.source)";
constexpr std::string_view kTargetJoin =
    "LEFT JOIN targets ON targets.unit_sequence = units.sequence AND targets.locale = ? ";

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text)
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  return count;
}

void bind_optional(io::Statement& statement, int index,
                   const std::optional<std::string_view>& text) {
  if (text)
    statement.bind_text(index, *text);
  else
    statement.bind_null(index);
}

}  // namespace

bool needs_source(const SpooledUnit& unit, std::size_t locale_count) {
  auto empty = [](const std::optional<std::string_view>& text) { return !text || text->empty(); };
  if (empty(unit.default_target) || empty(unit.legacy_target)) return true;
  for (std::size_t i = 0; i < locale_count && i < unit.targets.size(); ++i)
    if (unit.targets[i] && empty(*unit.targets[i])) return true;
  return false;
}

std::string_view member_value(const SpooledUnit& unit, std::optional<std::size_t> locale) {
  std::optional<std::string_view> chosen = unit.default_target;
  if (locale)
    chosen = *locale < unit.targets.size() && unit.targets[*locale] ? *unit.targets[*locale]
                                                                    : std::nullopt;
  return chosen && !chosen->empty() ? *chosen : unit.source;
}

void validate_json_path(const std::vector<std::string_view>& path) {
  if (path.empty()) throw_error(ErrorCode::json_i18n_path_empty);
  if (path.size() > kMaxJsonDepth) throw_error(ErrorCode::json_path_too_deep, kMaxJsonDepth);
  for (const std::string_view component : path)
    if (component.size() > kMaxPathComponentChars &&
        code_points(component) > kMaxPathComponentChars)
      throw_error(ErrorCode::json_path_component_too_long);
}

void refuse_key_clash(std::string_view key, const std::vector<std::string>& other) {
  std::string joined;
  for (const std::string& name : other) {
    if (&name != &other.front()) joined += '.';
    joined += name;
  }
  throw_error(ErrorCode::json_i18n_key_clash, key, joined);
}

void split_unit_key(std::string_view key, std::vector<std::string_view>& parts) {
  parts.clear();
  for (;;) {
    const std::size_t dot = key.find('.');
    parts.push_back(key.substr(0, dot));
    if (dot == std::string_view::npos) return;
    key.remove_prefix(dot + 1);
  }
}

JsonExportSpool::JsonExportSpool(bool nested, std::vector<std::string> locales,
                                 std::size_t memory_budget)
    : nested_(nested), locales_(std::move(locales)), spool_(), memory_budget_(memory_budget) {
  memory_.emplace(locales_.size());
  // The key tree is looked up for every unit: a page cache of 64 MiB keeps the nodes of a
  // large document in memory instead of reading pages back from the file per lookup.
  spool_.execute("PRAGMA cache_size=-65536");
  spool_.execute("PRAGMA locking_mode=EXCLUSIVE");
  // Everything the fill writes is one transaction, committed by finish().
  spool_.execute("BEGIN");
  spool_.execute(
      "CREATE TABLE units (sequence INTEGER PRIMARY KEY, key TEXT NOT NULL, source TEXT NOT "
      "NULL, legacy_target TEXT, default_target TEXT)");
  spool_.execute(
      "CREATE TABLE targets (unit_sequence INTEGER NOT NULL, locale TEXT NOT NULL, text TEXT, "
      "PRIMARY KEY (unit_sequence, locale)) WITHOUT ROWID");
  // A node's id is its creation number plus one (the root, never stored, is 1), so a
  // parent's children in id order are in the order they were created.
  spool_.execute(
      "CREATE TABLE nodes (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL, name TEXT NOT "
      "NULL, kind INTEGER NOT NULL, unit_sequence INTEGER, UNIQUE (parent_id, name))");
  insert_unit_ = spool_.prepare(
      "INSERT INTO units (sequence, key, source, legacy_target, default_target) VALUES (?, ?, "
      "?, ?, ?)");
  insert_target_ =
      spool_.prepare("INSERT INTO targets (unit_sequence, locale, text) VALUES (?, ?, ?)");
  find_child_ = spool_.prepare("SELECT id, kind FROM nodes WHERE parent_id = ? AND name = ?");
  insert_node_ = spool_.prepare(
      "INSERT INTO nodes (parent_id, id, name, kind, unit_sequence) VALUES (?, ?, ?, ?, ?)");
  make_value_ = spool_.prepare("UPDATE nodes SET kind = 1, unit_sequence = ? WHERE id = ?");
}

void JsonExportSpool::add(const SpooledUnit& unit, const std::vector<std::string_view>& path) {
  if (nested_) validate_json_path(path);
  if (memory_ && !(JsonMemoryTree::fits(unit, nested_ ? &path : nullptr) && memory_->has_room()))
    spill();
  if (memory_) {
    memory_->add(unit, nested_ ? &path : nullptr);
    unit_sequence_ = memory_->unit_count();
    node_sequence_ = memory_->node_sequence();
    if (memory_->held_bytes() > memory_budget_) spill();
    return;
  }
  const std::int64_t sequence = ++unit_sequence_;
  insert_unit_row(sequence, unit);
  if (nested_) assign_path(path, sequence, unit.key);
}

void JsonExportSpool::insert_unit_row(std::int64_t sequence, const SpooledUnit& unit) {
  insert_unit_.reset();
  insert_unit_.bind_int(1, sequence);
  // Nested output names members by their path, and a source no member falls back to is never
  // read: neither is stored.
  insert_unit_.bind_text(2, nested_ ? std::string_view("") : unit.key);
  insert_unit_.bind_text(3,
                         needs_source(unit, locales_.size()) ? unit.source : std::string_view(""));
  bind_optional(insert_unit_, 4, unit.legacy_target);
  bind_optional(insert_unit_, 5, unit.default_target);
  insert_unit_.step();
  for (std::size_t i = 0; i < locales_.size() && i < unit.targets.size(); ++i) {
    if (!unit.targets[i]) continue;
    insert_target_.reset();
    insert_target_.bind_int(1, sequence);
    insert_target_.bind_text(2, locales_[i]);
    bind_optional(insert_target_, 3, *unit.targets[i]);
    insert_target_.step();
  }
}

void JsonExportSpool::assign_path(const std::vector<std::string_view>& path,
                                  std::int64_t unit_sequence, std::string_view key) {
  std::int64_t parent = kRootNode;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const bool last = i + 1 == path.size();
    find_child_.reset();
    find_child_.bind_int(1, parent);
    find_child_.bind_text(2, path[i]);
    if (!find_child_.step()) {
      const std::int64_t id = ++node_sequence_ + 1;
      insert_node_.reset();
      insert_node_.bind_int(1, parent);
      insert_node_.bind_int(2, id);
      insert_node_.bind_text(3, path[i]);
      insert_node_.bind_int(4, last ? kValue : kBranch);
      if (last)
        insert_node_.bind_int(5, unit_sequence);
      else
        insert_node_.bind_null(5);
      insert_node_.step();
      parent = id;
      continue;
    }
    const std::int64_t child = find_child_.column_int(0);
    const std::int64_t kind = find_child_.column_int(1);
    find_child_.reset();
    if (last != (kind == kValue)) {
      std::vector<std::string> other(path.begin(),
                                     path.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      // A branch always holds a value somewhere below: name the first one.
      io::Statement first = spool_.prepare(
          "SELECT id, name, kind FROM nodes WHERE parent_id = ? ORDER BY id LIMIT 1");
      for (std::int64_t below = child, below_kind = kind; below_kind == kBranch;) {
        first.reset();
        first.bind_int(1, below);
        if (!first.step()) break;
        below = first.column_int(0);
        other.emplace_back(first.column_text(1));
        below_kind = first.column_int(2);
      }
      refuse_key_clash(key, other);
    }
    if (last) {
      make_value_.reset();
      make_value_.bind_int(1, unit_sequence);
      make_value_.bind_int(2, child);
      make_value_.step();
    }
    parent = child;
  }
}

void JsonExportSpool::spill() {
  // The memory the tree gave back now serves as page cache (half the budget, at least the
  // 64 MiB set at the start): the index of children by name is written at random places, and
  // a cache smaller than it would read and write its pages back and forth for every unit.
  const std::size_t cache_kib = std::max<std::size_t>(memory_budget_ / 2048, 65536);
  spool_.execute("PRAGMA cache_size=-" + std::to_string(cache_kib));
  for (std::int64_t sequence = 1; sequence <= memory_->unit_count(); ++sequence)
    insert_unit_row(sequence, memory_->unit(sequence));
  if (nested_) {
    memory_->for_each_node([&](std::int64_t id, std::int64_t parent, std::string_view name,
                               NodeKind kind, std::int64_t, std::int64_t unit) {
      insert_node_.reset();
      insert_node_.bind_int(1, parent);
      insert_node_.bind_int(2, id);
      insert_node_.bind_text(3, name);
      insert_node_.bind_int(4, kind == NodeKind::value ? kValue : kBranch);
      if (unit != 0) {
        insert_node_.bind_int(5, unit);
      } else {
        insert_node_.bind_null(5);
      }
      insert_node_.step();
    });
  }
  memory_.reset();
}

void JsonExportSpool::finish() {
  if (finished_) return;
  // The children of a node in creation order for the depth-first read, indexed once at the
  // end: kept up to date unit by unit it would cost every insert a second random write.
  if (nested_ && !memory_) spool_.execute("CREATE INDEX nodes_children ON nodes (parent_id, id)");
  spool_.execute("COMMIT");
  finished_ = true;
}

void JsonExportSpool::write(JsonObjectWriter& writer, bool nested,
                            const std::optional<std::string>& locale,
                            const std::function<void()>& check) {
  if (memory_) {
    std::optional<std::size_t> locale_index;
    for (std::size_t i = 0; locale && i < locales_.size() && !locale_index; ++i)
      if (locales_[i] == *locale) locale_index = i;
    memory_->write(writer, nested, locale.has_value(), locale_index, check);
    return;
  }
  const std::string_view value = locale ? kLocaleValue : kDefaultValue;
  if (!nested) {
    std::string sql = "SELECT units.key, ";
    sql += value;
    sql += " FROM units ";
    if (locale) sql += kTargetJoin;
    sql += "ORDER BY units.sequence";
    io::Statement rows = spool_.prepare(sql);
    if (locale) rows.bind_text(1, *locale);
    while (rows.step()) {
      if (check) check();
      writer.flat_member(rows.column_text(0), rows.column_text(1));
    }
    writer.finish();
    return;
  }
  // Depth first: one query for the children of each open branch, in the order they were
  // created, with the value of each value node.
  std::string sql = "SELECT nodes.id, nodes.name, nodes.kind, ";
  sql += value;
  sql += " FROM nodes LEFT JOIN units ON units.sequence = nodes.unit_sequence ";
  if (locale) sql += kTargetJoin;
  sql += "WHERE nodes.parent_id = ? ORDER BY nodes.id";
  std::vector<io::Statement> levels;  // the query of each depth, made once
  std::size_t depth = 0;
  auto open = [&](std::int64_t parent) {
    if (levels.size() == depth) levels.push_back(spool_.prepare(sql));
    io::Statement& children = levels[depth++];
    children.reset();
    int index = 1;
    if (locale) children.bind_text(index++, *locale);
    children.bind_int(index, parent);
  };
  open(kRootNode);
  while (depth > 0) {
    io::Statement& children = levels[depth - 1];
    if (!children.step()) {
      children.reset();
      --depth;
      continue;
    }
    if (check) check();
    const auto kind = static_cast<NodeKind>(children.column_int(2));
    std::optional<std::string_view> text;
    if (children.column_type(3) != SQLITE_NULL) text = children.column_text(3);
    writer.nested_member(static_cast<std::int64_t>(depth), children.column_text(1), kind, text);
    if (kind == NodeKind::branch) open(children.column_int(0));
  }
  writer.finish();
}

void JsonExportSpool::close() {
  insert_unit_ = io::Statement();
  insert_target_ = io::Statement();
  find_child_ = io::Statement();
  insert_node_ = io::Statement();
  make_value_ = io::Statement();
  spool_.close();
}

}  // namespace pavix::exporters
