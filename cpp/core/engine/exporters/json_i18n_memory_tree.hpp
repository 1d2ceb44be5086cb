// The units of a JSON i18n export and the tree of keys their paths build, held in memory: the
// fast form of the export spool for a document that fits a memory budget. Texts live in one
// arena, units and nodes in fixed-size chunks that never move, a node's children are a
// linked list in creation order and a child is found through one open-addressing table, so
// adding a unit allocates little and dropping the tree frees a few large blocks. The tree
// follows the database form's rules: a later unit at the same path wins, a member keeps the
// place it got when it was first created, and a path through another unit's text is refused.
//
// Most documents need no tree at all: their units come grouped by path (json_i18n_grouping.hpp).
// While they do, each unit only records the names its path does not share with the unit before
// it, and nested output is the units in order. The first unit that
// breaks the grouping (a repeated key, a branch reopened, a path through a text) makes the tree
// from the units held so far, and every unit from then on goes through the tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporters/json_i18n_grouping.hpp"
#include "exporters/json_i18n_output.hpp"

namespace pavix::exporters {

struct SpooledUnit;

class JsonMemoryTree {
 public:
  explicit JsonMemoryTree(std::size_t locale_count);

  // Whether the tree can take the unit: its texts, its count and its nodes' fit the
  // tree's 32-bit numbers.
  static bool fits(const SpooledUnit& unit, const std::vector<std::string_view>* path);
  bool has_room() const { return units_.size() < 0x7FFFFFFFu && node_sequence_ < 0x7FFFFFFF; }

  // Stores the unit as the next sequence number; with `path`, places it in the tree.
  void add(const SpooledUnit& unit, const std::vector<std::string_view>* path);

  // Bytes held, roughly: texts, units, nodes and the lookup table.
  std::size_t held_bytes() const;
  std::int64_t unit_count() const { return static_cast<std::int64_t>(units_.size()); }
  std::int64_t node_sequence() const { return node_sequence_; }

  // The unit of sequence `sequence` (from 1), its texts viewing the arena. A source no member
  // value can fall back to was not kept and reads as empty.
  SpooledUnit unit(std::int64_t sequence) const;
  // Every live node but the root, in id order: (id, parent id, name, kind, creation number,
  // unit sequence or 0). The root is id 1. Makes the tree first when the units came grouped.
  void for_each_node(const std::function<void(std::int64_t, std::int64_t, std::string_view,
                                              NodeKind, std::int64_t, std::int64_t)>& visit);

  // Writes the file: the member value of each unit for the locale at `locale_index` of the
  // spool's locales (none: no such locale, or the default target when `by_locale` is false).
  void write(JsonObjectWriter& writer, bool nested, bool by_locale,
             std::optional<std::size_t> locale_index, const std::function<void()>& check) const;

 private:
  // Elements in chunks of a fixed size: growing never copies what is held, and a large
  // document faults in its memory once instead of at every doubling.
  template <typename T>
  class Chunked {
   public:
    T& operator[](std::size_t index) { return chunks_[index >> kShift][index & kMask]; }
    const T& operator[](std::size_t index) const { return chunks_[index >> kShift][index & kMask]; }
    std::size_t size() const { return size_; }
    T& emplace_back() {
      if ((size_ & kMask) == 0) chunks_.push_back(std::make_unique<T[]>(kMask + 1));
      return (*this)[size_++];
    }

   private:
    static constexpr std::size_t kShift = 14;
    static constexpr std::size_t kMask = (std::size_t{1} << kShift) - 1;
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
  };

  // A text in the arena; `state` 0 absent (none, or no target entry), 1 an entry without
  // text, 2 a text.
  struct Text {
    const char* data = "";   // never null: an empty text still binds as text, not NULL
    std::uint32_t size = 0;  // a longer text moves the spool into the database first
    std::uint8_t state = 0;
  };
  struct Unit {
    Text source, legacy_target, default_target;
    // While the units come grouped: how many leading names of its path the unit shares with
    // the unit before it, and how many it adds (kept in `added_names_`, in unit order).
    std::uint32_t shared = 0;
    std::uint32_t added = 0;
  };
  struct Node {
    const char* name = "";
    std::uint32_t name_size = 0;
    std::uint32_t parent = 0;
    std::uint32_t unit = 0;         // the unit's sequence of a value, else 0
    std::uint32_t first_child = 0;  // children in the order they were created, 0 ends
    std::uint32_t last_child = 0;
    std::uint32_t next_sibling = 0;
    // The value's text when every file gives the unit the same one, so rendering it reads
    // nothing of the unit; null otherwise. A node's id is its creation number plus one.
    std::uint32_t value_size = 0;
    const char* value = nullptr;
    NodeKind kind = NodeKind::branch;
  };
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t id = 0;  // 0: free
  };
  Text store(std::optional<std::string_view> text, std::uint8_t present_state = 2);
  std::string_view view(const Text& text) const { return {text.data, text.size}; }
  static std::string_view name_of(const Node& node) { return {node.name, node.name_size}; }
  Node& node(std::uint32_t id) { return nodes_[id - 1]; }
  const Node& node(std::uint32_t id) const { return nodes_[id - 1]; }
  std::optional<std::string_view> optional_view(const Text& text) const;
  std::string_view value_of(std::uint32_t sequence, bool by_locale,
                            std::optional<std::size_t> locale_index) const;
  void set_value(Node& node, std::uint32_t sequence) const;
  std::uint32_t hash_of(std::uint32_t parent, std::string_view name) const;
  Slot* find_slot(std::uint32_t parent, std::string_view name, std::uint32_t hash);
  void insert_slot(std::uint32_t id, std::uint32_t hash);
  void grow();
  // Places the unit `sequence` at `path`: as the next of grouped units while they come so,
  // else in the tree.
  void place(const std::vector<std::string_view>& path, std::uint32_t sequence,
             std::string_view key);
  // Records the unit as the next of grouped units; false when it breaks the grouping.
  bool follow(const std::vector<std::string_view>& path, Unit& unit);
  // Makes the tree of the first `count` units, which came grouped.
  void make_tree(std::size_t count);
  // `names_held`: the names are in the arena already (a unit placed again).
  void assign_path(const std::vector<std::string_view>& path, std::uint32_t sequence,
                   std::string_view key, bool names_held = false);
  void write_grouped(JsonObjectWriter& writer, bool by_locale,
                     std::optional<std::size_t> locale_index,
                     const std::function<void()>& check) const;

  std::size_t locale_count_;
  // Texts are copied into blocks that never move: a growing single buffer would copy every
  // text again at each growth.
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_free_ = nullptr;
  std::size_t block_left_ = 0;
  std::size_t arena_bytes_ = 0;
  Chunked<Unit> units_;
  Chunked<Text> keys_;     // per unit, for flat output only: nested output names by path
  Chunked<Text> targets_;  // locale_count_ per unit
  Chunked<Node> nodes_;    // by id - 1
  std::vector<Slot> slots_;
  std::size_t used_slots_ = 0;
  std::int64_t node_sequence_ = 0;
  // While true, nested units came grouped and the tree (nodes_ but the root, slots_) is empty.
  bool grouped_ = true;
  Chunked<Text> added_names_;
  GroupedPaths grouping_;
};

}  // namespace pavix::exporters
