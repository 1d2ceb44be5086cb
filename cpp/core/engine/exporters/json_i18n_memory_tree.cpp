/*
 * Copies units into an arena and later renders them as flat or nested JSON, choosing each member's
 * text by fallback. A unit's texts are stored before its path is placed, because placing reads
 * them. Paths are first recorded as differences from the path before; when one does not fit that
 * form, the records are replayed into linked nodes with a hash table over them, and the object
 * stays in that form. Both forms give the writer depths and names in document order. Views handed
 * out point into the arena, so they last no longer than this object.
 */
#include "exporters/json_i18n_memory_tree.hpp"

#include "exporters/json_i18n_spool.hpp"

#include <algorithm>
#include <cstring>

namespace pavix::exporters {

JsonMemoryTree::JsonMemoryTree(std::size_t locale_count) : locale_count_(locale_count) {
  nodes_.emplace_back();  // the root
  // The size must be a power of two, since the probes mask with `size - 1`; grow keeps it so by
  // doubling.
  slots_.resize(64);
}

// The store method narrows sizes to 32 bits without looking, so a longer text has to be turned
// away here, before add. A size of exactly 0xFFFFFFFF still fits.
bool JsonMemoryTree::fits(const SpooledUnit& unit, const std::vector<std::string_view>* path) {
  constexpr std::size_t kLargest = 0xFFFFFFFFu;
  auto small = [](const std::optional<std::string_view>& text) {
    return !text || text->size() <= kLargest;
  };
  if (!small(unit.key) || !small(unit.source) || !small(unit.legacy_target) ||
      !small(unit.default_target))
    return false;
  // The outer optional tells whether the locale has an entry, the inner one whether that entry has
  // a text.
  for (const auto& target : unit.targets)
    if (target && !small(*target)) return false;
  if (path)
    for (const std::string_view name : *path)
      if (name.size() > kLargest) return false;
  return true;
}

JsonMemoryTree::Text JsonMemoryTree::store(std::optional<std::string_view> text,
                                           std::uint8_t present_state) {
  if (!text) return {};
  constexpr std::size_t kBlockBytes = 1 << 20;
  const std::size_t size = text->size();
  // An empty text takes no arena bytes but keeps `present_state` and a non-null pointer, so it
  // stays distinct from an absent one.
  if (size == 0) return Text{"", 0, present_state};
  arena_bytes_ += size;  // the bytes in use: a block's free tail is at most one block
  // With 10 bytes left, a 100-byte text starts a new 1 MiB block and the 10 bytes stay unused. A 2
  // MiB text gets its own block and leaves those 10 bytes open for later small texts.
  if (size > block_left_) {
    // A text larger than a block gets a block of its own; the current block stays open.
    const std::size_t bytes = std::max(size, kBlockBytes);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    if (bytes == kBlockBytes) {
      block_free_ = blocks_.back().get();
      block_left_ = bytes;
    } else {
      std::memcpy(blocks_.back().get(), text->data(), size);
      return Text{blocks_.back().get(), static_cast<std::uint32_t>(size), present_state};
    }
  }
  char* data = block_free_;
  if (size > 0) std::memcpy(data, text->data(), size);
  block_free_ += size;
  block_left_ -= size;
  return Text{data, static_cast<std::uint32_t>(size), present_state};
}

// States 0 and 1 both read as no text here; a caller that must tell a missing entry from one
// without text looks at `state` first, as unit does.
std::optional<std::string_view> JsonMemoryTree::optional_view(const Text& text) const {
  if (text.state != 2) return std::nullopt;
  return view(text);
}

// Chunked containers count by elements in use, not by allocated chunks, so the real allocation can
// be larger. The slot table counts in full, free slots included.
std::size_t JsonMemoryTree::held_bytes() const {
  return arena_bytes_ + units_.size() * sizeof(Unit) +
         (keys_.size() + targets_.size()) * sizeof(Text) + nodes_.size() * sizeof(Node) +
         slots_.size() * sizeof(Slot) + added_names_.size() * sizeof(Text) + grouping_.held_bytes();
}

void JsonMemoryTree::add(const SpooledUnit& unit, const std::vector<std::string_view>* path) {
  Unit& held = units_.emplace_back();
  // Nested output names members by their path: the key is kept for flat output only.
  if (!path) keys_.emplace_back() = store(unit.key);
  if (needs_source(unit, locale_count_)) held.source = store(unit.source);
  // The legacy target, the default target and a locale's target are often one text.
  auto shared = [&](const std::optional<std::string_view>& text, const Text& earlier,
                    std::optional<std::string_view> earlier_text) {
    // Addresses are compared, not contents: views of the same caller bytes share one copy, while
    // equal texts at different addresses are stored twice.
    if (text && earlier_text && text->data() == earlier_text->data() &&
        text->size() == earlier_text->size())
      return earlier;
    return store(text);
  };
  held.legacy_target = store(unit.legacy_target);
  held.default_target = shared(unit.default_target, held.legacy_target, unit.legacy_target);
  for (std::size_t i = 0; i < locale_count_; ++i) {
    // An entry is made for each locale even when the unit has no target for it, so that positions
    // can be computed. With 3 locales, the second target of unit 5 sits at (5 - 1) * 3 + 1 = 13.
    Text& target = targets_.emplace_back();
    if (i >= unit.targets.size() || !unit.targets[i]) continue;
    if (!*unit.targets[i]) {
      target.state = 1;
    } else {
      target = shared(*unit.targets[i], held.default_target, unit.default_target);
    }
  }
  // This comes last because placing a value in the tree calls set_value, which reads the texts and
  // targets stored above. The new size is the unit's sequence number, counted from 1.
  if (path) place(*path, static_cast<std::uint32_t>(units_.size()), unit.key);
}

// For a.x, b.y, a.z the third path fails to follow; the tree is made from the first two units, and
// then a.z is added under the existing a. A failed follow records no names, so added_names_ still
// matches the earlier units exactly.
void JsonMemoryTree::place(const std::vector<std::string_view>& path, std::uint32_t sequence,
                           std::string_view key) {
  if (grouped_) {
    if (follow(path, units_[sequence - 1])) return;
    make_tree(sequence - 1);
  }
  assign_path(path, sequence, key);
}

bool JsonMemoryTree::follow(const std::vector<std::string_view>& path, Unit& unit) {
  const std::optional<std::size_t> shared = grouping_.follow(path);
  if (!shared) return false;
  for (std::size_t level = *shared; level < path.size(); ++level)
    added_names_.emplace_back() = store(path[level], 2);
  unit.shared = static_cast<std::uint32_t>(*shared);
  unit.added = static_cast<std::uint32_t>(path.size() - *shared);
  // The tree would create one node per added name, so the count is the same in both forms;
  // make_tree resets it to zero and assign_path counts it again.
  node_sequence_ += static_cast<std::int64_t>(unit.added);
  return true;
}

void JsonMemoryTree::make_tree(std::size_t count) {
  grouped_ = false;
  node_sequence_ = 0;
  std::vector<std::string_view> path;
  std::size_t next_name = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Unit& held = units_[i];
    // The path of the previous unit is cut to the shared names and then extended: from a.b.c, a
    // unit with one shared name that adds d becomes a.d. This works only when units are replayed
    // in order from the first.
    path.resize(held.shared);
    for (std::uint32_t k = 0; k < held.added; ++k) path.push_back(view(added_names_[next_name++]));
    // The nodes point at name bytes already in the arena. The empty key is enough, as it is used
    // only for reporting a clash and grouped paths cannot clash.
    assign_path(path, static_cast<std::uint32_t>(i + 1), {}, true);
  }
  // Only the Text records go; the bytes they point to belong to blocks_, and the new nodes still
  // use them.
  added_names_ = {};
  grouping_ = {};
}

SpooledUnit JsonMemoryTree::unit(std::int64_t sequence) const {
  const std::size_t index = static_cast<std::size_t>(sequence - 1);
  const Unit& held = units_[index];
  SpooledUnit unit;
  if (index < keys_.size()) unit.key = view(keys_[index]);
  unit.source = view(held.source);
  unit.legacy_target = optional_view(held.legacy_target);
  unit.default_target = optional_view(held.default_target);
  for (std::size_t i = 0; i < locale_count_; ++i) {
    const Text& target = targets_[index * locale_count_ + i];
    // State 0 gives no entry for the locale; state 1 gives an entry that holds no text, and state
    // 2 one that holds its text.
    if (target.state == 0) {
      unit.targets.emplace_back(std::nullopt);
    } else {
      unit.targets.emplace_back(optional_view(target));
    }
  }
  return unit;
}

// The parent id is mixed in so that one name used under many branches does not pile up in a single
// probe run. The two halves are then folded into 32 bits.
std::uint32_t JsonMemoryTree::hash_of(std::uint32_t parent, std::string_view name) const {
  const std::uint64_t full = std::hash<std::string_view>()(name) ^
                             (static_cast<std::uint64_t>(parent) * 0x9E3779B97F4A7C15ull);
  return static_cast<std::uint32_t>(full ^ (full >> 32));
}

// Equal hashes are only a hint; parent and name decide. The returned pointer holds until the next
// insert_slot, which may replace the table.
JsonMemoryTree::Slot* JsonMemoryTree::find_slot(std::uint32_t parent, std::string_view name,
                                                std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.id == 0) return nullptr;
    if (slot.hash != hash) continue;
    const Node& found = node(slot.id);
    if (found.parent == parent && name_of(found) == name) return &slot;
  }
}

void JsonMemoryTree::insert_slot(std::uint32_t id, std::uint32_t hash) {
  // The thirty-third entry in 64 slots gives (32 + 1) * 2 = 66, so the table doubles first. The
  // mask must be taken after this, from the new size.
  if ((used_slots_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].id != 0) i = (i + 1) & mask;
  slots_[i] = Slot{hash, id};
  ++used_slots_;
}

// The stored hashes are reused, so no name is read again, and as the entries are already distinct
// the first free slot will do.
void JsonMemoryTree::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  used_slots_ = 0;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.id == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].id != 0) i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_slots_;
  }
}

// Walks from the root, id 1, one level per name, entering the child it finds or creating it. The
// last name must be a value and the others branches.
void JsonMemoryTree::assign_path(const std::vector<std::string_view>& path, std::uint32_t sequence,
                                 std::string_view key, bool names_held) {
  std::uint32_t parent = 1;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const bool last = i + 1 == path.size();
    const std::uint32_t hash = hash_of(parent, path[i]);
    const Slot* slot = find_slot(parent, path[i], hash);
    if (!slot) {
      const Text name = names_held
                            ? Text{path[i].data(), static_cast<std::uint32_t>(path[i].size()), 2}
                            : store(path[i]);
      Node& created = nodes_.emplace_back();
      created.name = name.data;
      created.name_size = name.size;
      created.kind = last ? NodeKind::value : NodeKind::branch;
      created.parent = parent;
      ++node_sequence_;
      if (last) set_value(created, sequence);
      // The id is the node count after the append, so the first node below the root gets id 2.
      // Linking through last_child keeps creation order without walking the siblings.
      const auto id = static_cast<std::uint32_t>(nodes_.size());
      Node& owner = node(parent);
      if (owner.last_child != 0)
        node(owner.last_child).next_sibling = id;
      else
        owner.first_child = id;
      owner.last_child = id;
      insert_slot(id, hash);
      parent = id;
      continue;
    }
    const std::uint32_t child = slot->id;
    Node& found = node(child);
    // The kinds clash both ways: the path goes on below a value, or ends at a branch. With a.b
    // held, the path a meets a branch, and `other` grows from a to a.b.
    if (last != (found.kind == NodeKind::value)) {
      std::vector<std::string> other(path.begin(),
                                     path.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      // A branch always holds a value somewhere below: name the first one.
      for (const Node* below = &found; below->kind == NodeKind::branch;) {
        below = &node(below->first_child);
        other.emplace_back(name_of(*below));
      }
      refuse_key_clash(key, other);
    }
    if (last) set_value(found, sequence);
    parent = child;
  }
}

void JsonMemoryTree::for_each_node(
    const std::function<void(std::int64_t, std::int64_t, std::string_view, NodeKind, std::int64_t,
                             std::int64_t)>& visit) {
  // Grouped units have no nodes to visit yet. After this call the object stays in tree form, and
  // later units go through the tree.
  if (grouped_) make_tree(units_.size());
  for (std::size_t i = 1; i < nodes_.size(); ++i) {
    const Node& held = nodes_[i];
    visit(static_cast<std::int64_t>(i + 1), held.parent, name_of(held), held.kind,
          static_cast<std::int64_t>(i), held.unit);
  }
}

// The unit's target for the locale when it has text, else its source; a unit without an
// entry for the locale gives its legacy target instead. Without a locale: the default target.
std::string_view JsonMemoryTree::value_of(std::uint32_t sequence, bool by_locale,
                                          std::optional<std::size_t> locale_index) const {
  const Unit& unit = units_[sequence - 1];
  const Text* chosen = &unit.default_target;
  if (by_locale) {
    chosen = &unit.legacy_target;
    if (locale_index) {
      const Text& target = targets_[(sequence - 1) * locale_count_ + *locale_index];
      // An entry without text is still chosen here, so the value falls to the source and not to
      // the legacy target; only a missing entry leaves the legacy target in place.
      if (target.state != 0) chosen = &target;
    }
  }
  // An empty text counts like a missing one and also gives way to the source.
  return chosen->state == 2 && chosen->size > 0 ? view(*chosen) : view(unit.source);
}

void JsonMemoryTree::set_value(Node& node, std::uint32_t sequence) const {
  node.unit = sequence;
  // A repeated path brings a new unit to the same node, and the early returns below must not leave
  // the old unit's text in place.
  node.value = nullptr;
  const std::string_view first = value_of(sequence, false, std::nullopt);
  if (value_of(sequence, true, std::nullopt) != first) return;
  for (std::size_t i = 0; i < locale_count_; ++i)
    if (value_of(sequence, true, i) != first) return;
  // Even an empty text has a non-null pointer, so null keeps meaning that the value differs
  // between files and must be looked up.
  node.value = first.data();
  node.value_size = static_cast<std::uint32_t>(first.size());
}

void JsonMemoryTree::write(JsonObjectWriter& writer, bool nested, bool by_locale,
                           std::optional<std::size_t> locale_index,
                           const std::function<void()>& check) const {
  if (!nested) {
    // Flat output needs units added without a path, since only those have an entry in keys_.
    // Members come in the order of arrival.
    for (std::size_t i = 0; i < units_.size(); ++i) {
      if (check) check();
      writer.flat_member(view(keys_[i]),
                         value_of(static_cast<std::uint32_t>(i + 1), by_locale, locale_index));
    }
    writer.finish();
    return;
  }
  if (grouped_) {
    write_grouped(writer, by_locale, locale_index, check);
    return;
  }
  // Depth-first, children in the order they were created: the next child to visit per level.
  std::vector<std::uint32_t> stack{node(1).first_child};
  while (!stack.empty()) {
    const std::uint32_t id = stack.back();
    if (id == 0) {
      stack.pop_back();
      continue;
    }
    const Node& child = node(id);
    // The sibling is saved before the children are pushed, so the walk resumes there once the
    // level below runs out.
    stack.back() = child.next_sibling;
    if (check) check();
    // The stack holds one entry per open level, so its size is the member's depth: 1 for children
    // of the root.
    const auto depth = static_cast<std::int64_t>(stack.size());
    if (child.kind == NodeKind::value) {
      const std::string_view value = child.value ? std::string_view(child.value, child.value_size)
                                                 : value_of(child.unit, by_locale, locale_index);
      writer.nested_member(depth, name_of(child), NodeKind::value, value);
    } else {
      writer.nested_member(depth, name_of(child), NodeKind::branch, std::nullopt);
      stack.push_back(child.first_child);
    }
  }
  writer.finish();
}

// Each unit opens the branches it adds below what it shares with the unit before; the writer
// closes what the unit leaves.
void JsonMemoryTree::write_grouped(JsonObjectWriter& writer, bool by_locale,
                                   std::optional<std::size_t> locale_index,
                                   const std::function<void()>& check) const {
  std::size_t next_name = 0;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const Unit& held = units_[i];
    // With one shared name and two added, the first is a branch at depth 2 and the second the
    // value at depth 3. A followed path adds at least one name, so each such unit writes its
    // value. Names are taken in sequence across units, so none may be skipped.
    for (std::uint32_t k = 0; k < held.added; ++k) {
      if (check) check();
      const auto depth = static_cast<std::int64_t>(held.shared + k + 1);
      const std::string_view name = view(added_names_[next_name++]);
      if (k + 1 < held.added) {
        writer.nested_member(depth, name, NodeKind::branch, std::nullopt);
      } else {
        writer.nested_member(depth, name, NodeKind::value,
                             value_of(static_cast<std::uint32_t>(i + 1), by_locale, locale_index));
      }
    }
  }
  writer.finish();
}

}  // namespace pavix::exporters
