// The IDML exporter's native half: the translations of a document are spooled once, per
// output locale, Story member and paragraph number, into a private SQLite database; each
// output package is then the source package member by member, Story members with
// translations rewritten and every other member copied raw (its compressed bytes and
// directory metadata unchanged).
//
// A plan names its paragraph by the number the IDML reader gave it: per Story, counting in
// the order of paragraph end tags only the paragraphs that gave a unit. The rewrite walks
// the Story in the same order and asks the reader's own paragraph test, so both agree also
// for paragraphs nested in tables and footnotes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporters/cancellation_check.hpp"
#include "exporters/limits.hpp"
#include "pavix/io/sqlite_spool.hpp"
#include "pavix/zip/archive.hpp"

namespace pavix::exporters {

inline constexpr std::uint64_t kIdmlSpoolBytes = 4294967296ULL;

// A run of the target text: the character style of a styled range ("" outside every range).
struct TargetRun {
  std::string style;
  std::string text;
};

struct ReplacementPlan {
  std::int64_t paragraph = 0;
  std::string target_text;
  // The target's runs in order, or none for a target without inline content.
  std::optional<std::vector<TargetRun>> runs;
};

// The paragraph number a unit id names in the Story `story` ("<story name>:p<digits>"), or
// none.
std::optional<std::int64_t> paragraph_index(std::string_view unit_id, std::string_view story);

class ReplacementStore {
 public:
  // In the shared unnamed spool; freed by close().
  ReplacementStore();
  // The plan of unit `unit_id`. A paragraph takes one plan: a later one with the same text
  // is dropped, one with another text too, and the unit of the plan kept is returned.
  std::optional<std::string> put(std::string_view locale, std::string_view story,
                                 const ReplacementPlan& plan, std::string_view unit_id);
  bool has_story(std::string_view locale, std::string_view story);
  // The plans of one Story in ascending paragraph order; a plan taken is marked so.
  class Cursor {
   public:
    // The plan of `paragraph` (asked in ascending order), or none.
    std::optional<ReplacementPlan> take(std::int64_t paragraph);

   private:
    friend class ReplacementStore;
    Cursor(ReplacementStore& store, std::string_view locale, std::string_view story);
    void advance();
    ReplacementStore* store_;
    std::string locale_, story_;
    std::optional<ReplacementPlan> current_;
  };
  Cursor open_story(std::string_view locale, std::string_view story);
  // After a package of `locale` is written: the unit of the first plan (in the order the
  // plans were put) that no paragraph of the package took, or none.
  std::optional<std::string> first_untaken(std::string_view locale);
  void close();

 private:
  io::SqliteSpool spool_;
  io::Statement insert_, existing_, probe_, select_, mark_;
  std::int64_t arrivals_ = 0;
};

// Writes one package into `descriptor`: every member of `source` in directory order, the
// Stories that have plans under `locale` rewritten.
void write_idml_package(const zip::Archive& source, const std::vector<zip::Entry>& entries,
                        int descriptor, ReplacementStore& store, std::string_view locale,
                        const CancellationCheck& check);

// One Story rewritten from its bytes into a new file at `output_path`; more than
// kMaxOutputStoryBytes is refused.
void rewrite_story(std::string_view entry_name, zip::MemberReader& member, std::uint64_t limit,
                   ReplacementStore::Cursor& plans, const CancellationCheck& check,
                   const std::string& output_path);

}  // namespace pavix::exporters
