// Units of a nested JSON i18n file that come grouped by path: every branch's members one after
// the other, no key twice and no path through another unit's text. Most documents come so (a
// JSON file read back, sorted keys), and their nested output is then the units in order, each
// opening the branches it does not share with the unit before it: no key tree is needed. A
// small set of member names per open branch is all a unit is checked against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporters/json_i18n_output.hpp"

namespace pavix::exporters {

class GroupedPaths {
 public:
  // How many leading names `path` shares with the path before it, which it then becomes;
  // none when the unit breaks the grouping (the same key again, a path ending at a branch or
  // running through a text, a branch reopened), after which the object is of no further use.
  std::optional<std::size_t> follow(const std::vector<std::string_view>& path);
  std::size_t held_bytes() const;

 private:
  // The names of one open branch's members so far, copied in.
  class NameSet {
   public:
    // Adds `name`; false when it is there already.
    bool insert(std::string_view name);
    // Empties the set; the storage of a set much larger than what it held is given back, so
    // a branch with many members does not make every later clear of its level cost as much.
    void clear();
    std::size_t held_bytes() const { return entries_.size() * sizeof(Entry) + bytes_.capacity(); }

   private:
    static constexpr std::size_t kFree = ~std::size_t{0};
    struct Entry {
      std::size_t offset = kFree;  // into bytes_
      std::uint32_t size = 0;
      std::uint32_t hash = 0;
    };
    void place(const Entry& entry);
    std::vector<Entry> entries_;
    std::string bytes_;
    std::size_t used_ = 0;
  };

  std::vector<NameSet> members_;        // per level of the last path: its branch's members
  std::vector<std::string> last_path_;  // its first depth_ entries are the last path
  std::size_t depth_ = 0;
};

// Nested output written as the units arrive, while they come grouped.
class GroupedJsonOutput {
 public:
  explicit GroupedJsonOutput(JsonObjectWriter& writer) : writer_(writer) {}
  // Writes the branches the unit's `path` opens and its member `value`; the path is validated
  // first. False, writing nothing, when the unit breaks the grouping.
  bool add(const std::vector<std::string_view>& path, std::string_view value);

 private:
  JsonObjectWriter& writer_;
  GroupedPaths paths_;
};

}  // namespace pavix::exporters
