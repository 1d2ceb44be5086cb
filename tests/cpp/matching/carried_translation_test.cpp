// A candidate's translation carried over to a query: a unit read with its placeholders
// projected meets a query written with its own placeholders as its file had it, and a query
// in token form as it is stored.
#include "matching/carried_translation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "placeholder/projection.hpp"
#include "placeholder/unit_operations.hpp"

namespace pavix::matching {
namespace {

// The unit as a reader gives it: its source and target projected into tokens.
unit::UnitRecord projected(const std::string& source, const std::string& target) {
  unit::UnitRecord unit;
  unit.source = source;
  unit.target = target;
  placeholder::ProjectionSettings settings;
  settings.project_targets = true;
  return placeholder::project_data_record(std::move(unit), settings);
}

// (translation, changed) handed out for `query`.
using Handed = std::pair<std::optional<std::string>, bool>;

Handed carried(const unit::UnitRecord& unit, std::string_view query) {
  CarriedTranslation found =
      carried_translation(unit.source, *unit.target, unit.tags ? &*unit.tags : nullptr, query);
  return {std::move(found.text), found.changed};
}

TEST(CarriedTranslation, TokensNumberedBySourceAreResolvedBeforeReform) {
  const unit::UnitRecord numbered = projected("Copy %1$s to %2$s", "%2$s へ %1$s をコピー");
  ASSERT_EQ(numbered.source, "Copy {PAVIX_P1} to {PAVIX_P2}");
  ASSERT_EQ(*numbered.target, "{PAVIX_P2} へ {PAVIX_P1} をコピー");
  EXPECT_EQ(carried(numbered, "Copy %s to %s"),
            Handed(std::string("%2$s へ %1$s をコピー"), false));
  EXPECT_EQ(carried(numbered, "Copy %2$s to %1$s"),
            Handed(std::string("%1$s へ %2$s をコピー"), true));

  // The same tokens stand for "%2$s … %1$s" of a keyless source, whose "%2$s" is its second
  // "%s": handed out as stored, and numbered for a query in the other order.
  const unit::UnitRecord keyless = projected("Copy %s to %s", "%2$s へ %1$s をコピー");
  ASSERT_EQ(*keyless.target, *numbered.target);
  EXPECT_EQ(carried(keyless, "Copy %s to %s"), Handed(std::string("%2$s へ %1$s をコピー"), false));
  EXPECT_EQ(carried(keyless, "Copy %2$s to %1$s"),
            Handed(std::string("%1$s へ %2$s をコピー"), true));
  EXPECT_EQ(carried(keyless, "Copy {PAVIX_P1} to {PAVIX_P2}"),
            Handed(std::string("{PAVIX_P2} へ {PAVIX_P1} をコピー"), false));
}

TEST(CarriedTranslation, CodesThatDoNotResolveTheTokensRefuse) {
  unit::UnitRecord unit = projected("Copy %s", "%s をコピー");
  unit.target = "{PAVIX_P9} をコピー";
  EXPECT_EQ(carried(unit, "Copy %s"), Handed(std::nullopt, false));
}

}  // namespace
}  // namespace pavix::matching
