// A target's tokens numbered by its source, and keyless placeholders numbered once moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placeholder/argument_order.hpp"
#include "placeholder/projection.hpp"
#include "placeholder/source_numbering.hpp"

namespace pavix::placeholder {
namespace {

ProjectionSettings printf_and_brace() {
  ProjectionSettings settings;
  settings.options.syntaxes = {PlaceholderSyntax::c_printf, PlaceholderSyntax::python_brace};
  settings.options.auto_detect = false;
  return settings;
}

// The target projected with the numbering of the projected source.
std::string target_tokens(std::string_view source, std::string_view target) {
  const ProjectionSettings settings = printf_and_brace();
  Projection projected = project_plain_text(source, settings);
  const SourceNumbering numbering(projected.tag_map, projected.token_prefix);
  return project_plain_text(target, settings, {}, &numbering).text;
}

TEST(SourceNumbering, APlaceholderTakesTheTokenOfTheSameArgument) {
  EXPECT_EQ(target_tokens("%s in %s", "%2$s: %1$s"), "{PAVIX_P2}: {PAVIX_P1}");
  EXPECT_EQ(target_tokens("%1$s in %2$s", "%s, %s"), "{PAVIX_P1}, {PAVIX_P2}");
  EXPECT_EQ(target_tokens("{} of {}", "{1} / {0}"), "{PAVIX_P2} / {PAVIX_P1}");
  EXPECT_EQ(target_tokens("{a} of {b}", "{b} / {a}"), "{PAVIX_P2} / {PAVIX_P1}");
}

TEST(SourceNumbering, APlaceholderWithoutCounterpartComesAfterTheSource) {
  EXPECT_EQ(target_tokens("%s", "%s %s"), "{PAVIX_P1} {PAVIX_P2}");
  EXPECT_EQ(target_tokens("%s %d", "%3$s %1$s %1$s"), "{PAVIX_P3} {PAVIX_P1} {PAVIX_P4}");
  EXPECT_EQ(target_tokens("{a}", "{b} {a}"), "{PAVIX_P2} {PAVIX_P1}");
  EXPECT_EQ(target_tokens("no placeholder", "%s"), "{PAVIX_P1}");
}

TEST(SourceNumbering, FamiliesDoNotShareArguments) {
  EXPECT_EQ(target_tokens("%s {}", "{} %s"), "{PAVIX_P2} {PAVIX_P1}");
}

// The text of `entries` placed in this order with the insertions made.
std::string numbered(const std::vector<unit::TagMapEntry>& entries) {
  std::vector<PlacedPlaceholder> placed;
  std::string text;
  for (const auto& entry : entries) {
    placed.push_back(PlacedPlaceholder{text.size(), &entry, "{T}"});
    text += *entry.original_text + " ";
  }
  std::string out;
  size_t from = 0;
  for (const auto& [offset, insertion] : argument_numbers(placed)) {
    out += text.substr(from, offset - from) + insertion;
    from = offset;
  }
  return out + text.substr(from);
}

unit::TagMapEntry keyless(std::string syntax, int index, std::string original) {
  unit::TagMapEntry entry;
  entry.attributes = {{"pavix.placeholder.syntax", syntax},
                      {"pavix.placeholder.key", "@" + std::to_string(index)}};
  entry.original_text = std::move(original);
  return entry;
}

TEST(ArgumentOrder, MovedKeylessPlaceholdersNameTheirArguments) {
  EXPECT_EQ(numbered({keyless("c-printf", 0, "%s"), keyless("c-printf", 1, "%d")}), "%s %d ");
  EXPECT_EQ(numbered({keyless("c-printf", 1, "%d"), keyless("c-printf", 0, "%s")}), "%2$d %1$s ");
  EXPECT_EQ(numbered({keyless("python-brace", 1, "{}"), keyless("python-brace", 0, "{}")}),
            "{1} {0} ");
}

TEST(ArgumentOrder, AMovedPlaceholderThatCannotBeNumberedIsRefused) {
  EXPECT_THROW(numbered({keyless("python-percent", 1, "%d"), keyless("python-percent", 0, "%s")}),
               PlaceholderError);
  // In place it is left as it is.
  EXPECT_EQ(numbered({keyless("python-percent", 0, "%s"), keyless("python-percent", 1, "%d")}),
            "%s %d ");
}

}  // namespace
}  // namespace pavix::placeholder
