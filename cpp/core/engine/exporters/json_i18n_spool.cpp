#include "exporters/json_i18n_spool.hpp"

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

void validate_json_path(const std::vector<std::string_view>& path) {
  if (path.empty()) throw ValueError("JSON i18n export paths must contain at least one component");
  if (path.size() > kMaxJsonDepth)
    throw ValueError("JSON path exceeds the " + std::to_string(kMaxJsonDepth) +
                     "-level safety limit");
  for (const std::string_view component : path)
    if (component.size() > kMaxPathComponentChars &&
        code_points(component) > kMaxPathComponentChars)
      throw ValueError("JSON path component exceeds the 64-million-character safety limit");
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
    : nested_(nested),
      locales_(std::move(locales)),
      spool_("pavix-json-i18n-export-", "export.sqlite3"),
      memory_budget_(memory_budget) {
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
  spool_.execute(
      "CREATE TABLE nodes (id INTEGER PRIMARY KEY, parent_id INTEGER, name TEXT NOT NULL, kind "
      "INTEGER NOT NULL, created_sequence INTEGER NOT NULL, unit_sequence INTEGER, UNIQUE "
      "(parent_id, name))");
  spool_.execute(
      "INSERT INTO nodes (id, parent_id, name, kind, created_sequence, unit_sequence) VALUES "
      "(1, NULL, '', 0, 0, NULL)");
  insert_unit_ = spool_.prepare(
      "INSERT INTO units (sequence, key, source, legacy_target, default_target) VALUES (?, ?, "
      "?, ?, ?)");
  insert_target_ =
      spool_.prepare("INSERT INTO targets (unit_sequence, locale, text) VALUES (?, ?, ?)");
  find_child_ = spool_.prepare("SELECT id, kind FROM nodes WHERE parent_id = ? AND name = ?");
  insert_node_ = spool_.prepare(
      "INSERT INTO nodes (parent_id, name, kind, created_sequence, unit_sequence) VALUES (?, ?, "
      "?, ?, ?)");
  make_value_ = spool_.prepare("UPDATE nodes SET kind = 1, unit_sequence = ? WHERE id = ?");
  make_branch_ = spool_.prepare("UPDATE nodes SET kind = 0, unit_sequence = NULL WHERE id = ?");
  delete_descendants_ = spool_.prepare(
      "WITH RECURSIVE descendants(id) AS (SELECT id FROM nodes WHERE parent_id = ? UNION ALL "
      "SELECT nodes.id FROM nodes JOIN descendants ON nodes.parent_id = descendants.id) DELETE "
      "FROM nodes WHERE id IN (SELECT id FROM descendants)");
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
  if (nested_) assign_path(path, sequence);
}

void JsonExportSpool::insert_unit_row(std::int64_t sequence, const SpooledUnit& unit) {
  insert_unit_.reset();
  insert_unit_.bind_int(1, sequence);
  insert_unit_.bind_text(2, unit.key);
  insert_unit_.bind_text(3, unit.source);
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
                                  std::int64_t unit_sequence) {
  std::int64_t parent = kRootNode;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const bool last = i + 1 == path.size();
    find_child_.reset();
    find_child_.bind_int(1, parent);
    find_child_.bind_text(2, path[i]);
    if (!find_child_.step()) {
      insert_node_.reset();
      insert_node_.bind_int(1, parent);
      insert_node_.bind_text(2, path[i]);
      insert_node_.bind_int(3, last ? kValue : kBranch);
      insert_node_.bind_int(4, ++node_sequence_);
      if (last)
        insert_node_.bind_int(5, unit_sequence);
      else
        insert_node_.bind_null(5);
      insert_node_.step();
      parent = spool_.last_insert_id();
      continue;
    }
    const std::int64_t child = find_child_.column_int(0);
    const std::int64_t kind = find_child_.column_int(1);
    find_child_.reset();
    if (last) {
      if (kind == kBranch) {
        delete_descendants_.reset();
        delete_descendants_.bind_int(1, child);
        delete_descendants_.step();
      }
      make_value_.reset();
      make_value_.bind_int(1, unit_sequence);
      make_value_.bind_int(2, child);
      make_value_.step();
    } else if (kind == kValue) {
      make_branch_.reset();
      make_branch_.bind_int(1, child);
      make_branch_.step();
    }
    parent = child;
  }
}

void JsonExportSpool::spill() {
  for (std::int64_t sequence = 1; sequence <= memory_->unit_count(); ++sequence)
    insert_unit_row(sequence, memory_->unit(sequence));
  if (nested_) {
    io::Statement insert = spool_.prepare(
        "INSERT INTO nodes (id, parent_id, name, kind, created_sequence, unit_sequence) VALUES "
        "(?, ?, ?, ?, ?, ?)");
    memory_->for_each_node([&](std::int64_t id, std::int64_t parent, std::string_view name,
                               NodeKind kind, std::int64_t created, std::int64_t unit) {
      insert.reset();
      insert.bind_int(1, id);
      insert.bind_int(2, parent);
      insert.bind_text(3, name);
      insert.bind_int(4, kind == NodeKind::value ? kValue : kBranch);
      insert.bind_int(5, created);
      if (unit != 0) {
        insert.bind_int(6, unit);
      } else {
        insert.bind_null(6);
      }
      insert.step();
    });
  }
  memory_.reset();
}

void JsonExportSpool::finish() {
  if (!finished_) spool_.execute("COMMIT");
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
  std::string sql;
  const std::string_view value = locale ? kLocaleValue : kDefaultValue;
  if (!nested) {
    sql = "SELECT units.key, ";
    sql += value;
    sql += " FROM units ";
    if (locale) sql += kTargetJoin;
    sql += "ORDER BY units.sequence";
  } else {
    sql =
        "WITH RECURSIVE tree (id, parent_id, name, kind, unit_sequence, depth, sort_path) AS "
        "(SELECT id, parent_id, name, kind, unit_sequence, 0, '' FROM nodes WHERE id = 1 UNION "
        "ALL SELECT child.id, child.parent_id, child.name, child.kind, child.unit_sequence, "
        "tree.depth + 1, tree.sort_path || '/' || printf('%020d', child.created_sequence) FROM "
        "nodes AS child JOIN tree ON child.parent_id = tree.id) SELECT tree.depth, tree.name, "
        "tree.kind, ";
    sql += value;
    sql += " FROM tree LEFT JOIN units ON units.sequence = tree.unit_sequence ";
    if (locale) sql += kTargetJoin;
    sql += "WHERE tree.depth > 0 ORDER BY tree.sort_path";
  }
  io::Statement rows = spool_.prepare(sql);
  if (locale) rows.bind_text(1, *locale);
  while (rows.step()) {
    if (check) check();
    if (!nested) {
      writer.flat_member(rows.column_text(0), rows.column_text(1));
      continue;
    }
    std::optional<std::string_view> text;
    if (rows.column_type(3) != SQLITE_NULL) text = rows.column_text(3);
    writer.nested_member(rows.column_int(0), rows.column_text(1),
                         static_cast<NodeKind>(rows.column_int(2)), text);
  }
  writer.finish();
}

void JsonExportSpool::close() {
  insert_unit_ = io::Statement();
  insert_target_ = io::Statement();
  find_child_ = io::Statement();
  insert_node_ = io::Statement();
  make_value_ = io::Statement();
  make_branch_ = io::Statement();
  delete_descendants_ = io::Statement();
  spool_.close();
}

}  // namespace pavix::exporters
