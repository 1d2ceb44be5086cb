#include "exporters/json_i18n_memory_tree.hpp"

#include "exporters/json_i18n_spool.hpp"

#include <algorithm>
#include <cstring>

namespace pavix::exporters {

JsonMemoryTree::JsonMemoryTree(std::size_t locale_count) : locale_count_(locale_count) {
  nodes_.emplace_back();  // the root
  slots_.resize(64);
}

bool JsonMemoryTree::fits(const SpooledUnit& unit, const std::vector<std::string>* path) {
  constexpr std::size_t kLargest = 0xFFFFFFFFu;
  auto small = [](const std::optional<std::string_view>& text) {
    return !text || text->size() <= kLargest;
  };
  if (!small(unit.key) || !small(unit.source) || !small(unit.legacy_target) ||
      !small(unit.default_target))
    return false;
  for (const auto& target : unit.targets)
    if (target && !small(*target)) return false;
  if (path)
    for (const std::string& name : *path)
      if (name.size() > kLargest) return false;
  return true;
}

JsonMemoryTree::Text JsonMemoryTree::store(std::optional<std::string_view> text,
                                           std::uint8_t present_state) {
  if (!text) return {};
  constexpr std::size_t kBlockBytes = 1 << 20;
  const std::size_t size = text->size();
  if (size == 0) return Text{"", 0, present_state};
  arena_bytes_ += size;  // the bytes in use: a block's free tail is at most one block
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

std::optional<std::string_view> JsonMemoryTree::optional_view(const Text& text) const {
  if (text.state != 2) return std::nullopt;
  return view(text);
}

std::size_t JsonMemoryTree::held_bytes() const {
  return arena_bytes_ + units_.size() * sizeof(Unit) + targets_.size() * sizeof(Text) +
         nodes_.size() * sizeof(Node) + slots_.size() * sizeof(Slot);
}

void JsonMemoryTree::add(const SpooledUnit& unit, const std::vector<std::string>* path) {
  Unit& held = units_.emplace_back();
  // Nested output names members by their path: the key is kept for flat output only.
  if (!path) held.key = store(unit.key);
  held.source = store(unit.source);
  // The legacy target, the default target and a locale's target are often one text.
  auto shared = [&](const std::optional<std::string_view>& text, const Text& earlier,
                    std::optional<std::string_view> earlier_text) {
    if (text && earlier_text && text->data() == earlier_text->data() &&
        text->size() == earlier_text->size())
      return earlier;
    return store(text);
  };
  held.legacy_target = store(unit.legacy_target);
  held.default_target = shared(unit.default_target, held.legacy_target, unit.legacy_target);
  for (std::size_t i = 0; i < locale_count_; ++i) {
    if (i >= unit.targets.size() || !unit.targets[i]) {
      targets_.emplace_back();
    } else if (!*unit.targets[i]) {
      targets_.push_back(Text{0, 0, 1});
    } else {
      targets_.push_back(shared(*unit.targets[i], held.default_target, unit.default_target));
    }
  }
  if (path) assign_path(*path, static_cast<std::uint32_t>(units_.size()));
}

SpooledUnit JsonMemoryTree::unit(std::int64_t sequence) const {
  const std::size_t index = static_cast<std::size_t>(sequence - 1);
  const Unit& held = units_[index];
  SpooledUnit unit;
  unit.key = view(held.key);
  unit.source = view(held.source);
  unit.legacy_target = optional_view(held.legacy_target);
  unit.default_target = optional_view(held.default_target);
  for (std::size_t i = 0; i < locale_count_; ++i) {
    const Text& target = targets_[index * locale_count_ + i];
    if (target.state == 0) {
      unit.targets.emplace_back(std::nullopt);
    } else {
      unit.targets.emplace_back(optional_view(target));
    }
  }
  return unit;
}

std::uint32_t JsonMemoryTree::hash_of(std::uint32_t parent, std::string_view name) const {
  const std::uint64_t full = std::hash<std::string_view>()(name) ^
                             (static_cast<std::uint64_t>(parent) * 0x9E3779B97F4A7C15ull);
  return static_cast<std::uint32_t>(full ^ (full >> 32)) | 1;
}

JsonMemoryTree::Slot* JsonMemoryTree::find_slot(std::uint32_t parent, std::string_view name,
                                                std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.id == 0) return nullptr;
    if (slot.hash != hash || slot.id == kRemoved) continue;
    const Node& node = nodes_[slot.id - 1];
    if (node.parent == parent && view(node.name) == name) return &slot;
  }
}

void JsonMemoryTree::insert_slot(std::uint32_t id, std::uint32_t hash) {
  if ((used_slots_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].id != 0) i = (i + 1) & mask;
  slots_[i] = Slot{hash, id};
  ++used_slots_;
}

void JsonMemoryTree::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  used_slots_ = 0;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.id == 0 || slot.id == kRemoved) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].id != 0) i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_slots_;
  }
}

void JsonMemoryTree::remove_descendants(Node& node) {
  for (const std::uint32_t id : node.children) {
    Node& child = nodes_[id - 1];
    remove_descendants(child);
    if (Slot* slot =
            find_slot(child.parent, view(child.name), hash_of(child.parent, view(child.name))))
      slot->id = kRemoved;
    child.alive = false;
  }
  node.children.clear();
}

void JsonMemoryTree::assign_path(const std::vector<std::string>& path, std::uint32_t sequence) {
  std::uint32_t parent = 1;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const bool last = i + 1 == path.size();
    const std::uint32_t hash = hash_of(parent, path[i]);
    const Slot* slot = find_slot(parent, path[i], hash);
    if (!slot) {
      Node node;
      node.name = store(path[i]);
      node.kind = last ? NodeKind::value : NodeKind::branch;
      node.parent = parent;
      node.created = static_cast<std::uint32_t>(++node_sequence_);
      node.unit = last ? sequence : 0;
      nodes_.push_back(std::move(node));
      const auto id = static_cast<std::uint32_t>(nodes_.size());
      nodes_[parent - 1].children.push_back(id);
      insert_slot(id, hash);
      parent = id;
      continue;
    }
    const std::uint32_t child = slot->id;
    Node& node = nodes_[child - 1];
    if (last) {
      if (node.kind == NodeKind::branch) remove_descendants(node);
      node.kind = NodeKind::value;
      node.unit = sequence;
    } else if (node.kind == NodeKind::value) {
      node.kind = NodeKind::branch;
      node.unit = 0;
    }
    parent = child;
  }
}

void JsonMemoryTree::for_each_node(
    const std::function<void(std::int64_t, std::int64_t, std::string_view, NodeKind, std::int64_t,
                             std::int64_t)>& visit) const {
  for (std::size_t i = 1; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    if (!node.alive) continue;
    visit(static_cast<std::int64_t>(i + 1), node.parent, view(node.name), node.kind, node.created,
          node.unit);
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
      if (target.state != 0) chosen = &target;
    }
  }
  return chosen->state == 2 && chosen->size > 0 ? view(*chosen) : view(unit.source);
}

void JsonMemoryTree::write(JsonObjectWriter& writer, bool nested, bool by_locale,
                           std::optional<std::size_t> locale_index,
                           const std::function<void()>& check) const {
  if (!nested) {
    for (std::size_t i = 0; i < units_.size(); ++i) {
      if (check) check();
      writer.flat_member(view(units_[i].key),
                         value_of(static_cast<std::uint32_t>(i + 1), by_locale, locale_index));
    }
    writer.finish();
    return;
  }
  // Depth-first, children in the order they were created: (node, next child) per level.
  std::vector<std::pair<const Node*, std::size_t>> stack{{&nodes_.front(), 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next == node->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& child = nodes_[node->children[next++] - 1];
    if (check) check();
    const auto depth = static_cast<std::int64_t>(stack.size());
    if (child.kind == NodeKind::value) {
      writer.nested_member(depth, view(child.name), NodeKind::value,
                           value_of(child.unit, by_locale, locale_index));
    } else {
      writer.nested_member(depth, view(child.name), NodeKind::branch, std::nullopt);
      stack.emplace_back(&child, 0);
    }
  }
  writer.finish();
}

}  // namespace pavix::exporters
