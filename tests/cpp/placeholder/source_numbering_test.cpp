// A target's tokens numbered by its source, and keyless placeholders numbered once moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placeholder/argument_order.hpp"
#include "placeholder/projection.hpp"
#include "placeholder/projection_format.hpp"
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

struct Pairing {
  std::string_view source;
  std::string_view target;
  std::string_view tokens;
};

// Keyless placeholders pair by conversion and rank, whatever order the translation chose; a
// date's directives are keyless placeholders of their own conversion each.
class KeylessPairing : public testing::TestWithParam<Pairing> {};

TEST_P(KeylessPairing, TakesTheSourcesOfTheSameConversionAtTheSameRank) {
  EXPECT_EQ(target_tokens(GetParam().source, GetParam().target), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeylessPairing,
    testing::Values(Pairing{"%s of %d", "%d / %s", "{PAVIX_P2} / {PAVIX_P1}"},
                    // Every directive of a date format is a placeholder: "%m" has no
                    // counterpart in "%b %d, %Y" and takes a token after the source's.
                    Pairing{"%b %d, %Y", "%d.%m.%Y", "{PAVIX_P2}.{PAVIX_P4}.{PAVIX_P3}"},
                    Pairing{"%I:%M:%S %p", "%p%I:%M:%S",
                            "{PAVIX_P4}{PAVIX_P1}:{PAVIX_P2}:{PAVIX_P3}"},
                    // The hour before a conversion letter is the hour: the old "%d" is the
                    // source's day, never its hour.
                    Pairing{"%I%d %B", "%d %B", "{PAVIX_P2} {PAVIX_P3}"},
                    Pairing{"%Id %B", "%d %B", "{PAVIX_P3} {PAVIX_P2}"},
                    // "%-d" is not "%e"; "%5.2f" is a "%f" whatever its width.
                    Pairing{"%a %b %e", "%a %b %-d", "{PAVIX_P1} {PAVIX_P2} {PAVIX_P4}"},
                    Pairing{"%s %5.2f", "%.1f %s", "{PAVIX_P2} {PAVIX_P1}"},
                    // The second "%s" of the target has no second "%s" in the source.
                    Pairing{"%s %d", "%s %s %d", "{PAVIX_P1} {PAVIX_P3} {PAVIX_P2}"},
                    Pairing{"{} {:.2f}", "{:.2f} {}", "{PAVIX_P2} {PAVIX_P1}"},
                    // Numbered and keyless in one text: each by what it is.
                    Pairing{"%d and %2$d", "%2$d und %d", "{PAVIX_P2} und {PAVIX_P1}"}));

// Sources of many placeholders: the numbering looks its arguments up in a table past a few,
// and every one still finds its own, whichever number (past 64) it was given.
TEST(SourceNumbering, ManyArgumentsEachFindTheirOwn) {
  for (const int count : {3, 17, 70}) {
    std::string source;
    std::string target;
    std::string expected;
    for (int i = 0; i < count; ++i) source += "{a" + std::to_string(i) + "} ";
    for (int i = count - 1; i >= 0; --i) {
      target += "{a" + std::to_string(i) + "} ";
      expected += "{PAVIX_P" + std::to_string(i + 1) + "} ";
    }
    EXPECT_EQ(target_tokens(source, target), expected) << count;
  }
  // A source token given once: the repeated argument takes a number of its own, about the
  // 64th token as about the first.
  std::string source;
  for (int i = 0; i < 70; ++i) source += "{a" + std::to_string(i) + "} ";
  EXPECT_EQ(target_tokens(source, "{a63} {a63} {a0} {a0}"),
            "{PAVIX_P64} {PAVIX_P71} {PAVIX_P1} {PAVIX_P72}");
}

TEST(SourceNumbering, ManyConversionsEachPairAtTheirRank) {
  // Keyless placeholders of twenty conversions, each twice; the translation swaps the pairs.
  const std::string conversions = "dioxXucsfeEgGaApn";
  std::string source;
  std::string target;
  std::string expected;
  for (std::size_t i = 0; i < conversions.size(); ++i) {
    source += std::string("%") + conversions[i] + " %" + conversions[i] + " ";
    target += std::string("%") + conversions[conversions.size() - 1 - i] + " ";
  }
  for (std::size_t i = 0; i < conversions.size(); ++i)
    expected += "{PAVIX_P" + std::to_string(2 * (conversions.size() - 1 - i) + 1) + "} ";
  EXPECT_EQ(target_tokens(source, target), expected);
}

TEST(SourceNumbering, NamedPlaceholdersPairByName) {
  ProjectionSettings settings;
  settings.options.syntaxes = {PlaceholderSyntax::mustache};
  settings.options.auto_detect = false;
  Projection source = project_plain_text("Max {{ limit }} of {{ count }}", settings);
  const SourceNumbering numbering(source.tag_map, source.token_prefix);
  EXPECT_EQ(project_plain_text("{{count}} / {{limit}}", settings, {}, &numbering).text,
            "{PAVIX_P2} / {PAVIX_P1}");
}

unit::TagMapEntry code(unit::TagKind kind, std::string name, unit::StringPairs attributes) {
  unit::TagMapEntry entry;
  entry.kind = kind;
  entry.original_name = std::move(name);
  entry.attributes = std::move(attributes);
  return entry;
}

// A projected source map holding `codes`, each with its token numbered in order.
unit::TagMap projected_codes(std::vector<unit::TagMapEntry> codes) {
  unit::TagMap map;
  for (std::size_t n = 1; n <= codes.size(); ++n) {
    unit::TagMapEntry entry = codes[n - 1];
    entry.attributes.emplace_back("pavix.placeholder.kind", "inline");
    entry.attributes.emplace_back("pavix.placeholder.sequence", std::to_string(n));
    entry.attributes.emplace_back("pavix.placeholder.token", make_token("PAVIX", n));
    map.emplace_back("c" + std::to_string(n - 1), std::move(entry));
  }
  return map;
}

TEST(SourceNumbering, InlineCodesPairByWhatTheyAre) {
  const auto g_open = code(unit::parse_tag_kind("custom.open"), "g", {{"id", "1"}});
  const auto g_close = code(unit::parse_tag_kind("custom.close"), "g", {{"id", "1"}});
  const auto marker = code(unit::parse_tag_kind("custom.open"), "mrk", {{"mtype", "seg"}});
  const SourceNumbering numbering(projected_codes({g_open, g_close}), "PAVIX");
  // An old target's segment marker between them has no counterpart: the "<g>" codes keep the
  // source's tokens, the marker takes one after them.
  SourceNumbering::Target target(numbering);
  EXPECT_EQ(target.inline_code(g_open), 1u);
  EXPECT_EQ(target.inline_code(marker), 3u);
  EXPECT_EQ(target.inline_code(g_close), 2u);
}

// The placeholders of one text: the first argument of each keyless one, counted over them all.
struct Placed {
  explicit Placed(const std::vector<unit::TagMapEntry>& entries) {
    for (const auto& entry : entries) map.emplace_back("c" + std::to_string(map.size()), entry);
    count_keyless_arguments(map, first);
  }
  unit::TagMap map;
  KeylessArguments first;
};

// The text of `entries` placed in this order with the insertions made.
std::string numbered(const std::vector<unit::TagMapEntry>& entries) {
  const Placed text_entries(entries);
  std::vector<PlacedPlaceholder> placed;
  std::string text;
  for (const auto& [key, entry] : text_entries.map) {
    placed.push_back(PlacedPlaceholder{text.size(), &entry, &entry, "{T}"});
    text += *entry.original_text + " ";
  }
  std::string out;
  size_t from = 0;
  for (const auto& [offset, insertion] : argument_numbers(placed, text, text_entries.first)) {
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
  // A "*" takes the argument before its placeholder's.
  EXPECT_EQ(numbered({keyless("c-printf", 1, "%-*s"), keyless("c-printf", 0, "%s")}),
            "%3$-*2$s %1$s ");
  EXPECT_EQ(numbered({keyless("c-printf", 1, "%s"), keyless("c-printf", 0, "%.*s")}),
            "%3$s %2$.*1$s ");
  EXPECT_EQ(numbered({keyless("object-pascal", 1, "%d"), keyless("object-pascal", 0, "%s")}),
            "%1:d %0:s ");
  EXPECT_EQ(numbered({keyless("gcc-internal", 1, "%qs"), keyless("gcc-internal", 0, "%d")}),
            "%2$qs %1$d ");
}

unit::TagMapEntry numbered_entry(std::string syntax, int number, std::string original) {
  unit::TagMapEntry entry = keyless(std::move(syntax), 0, std::move(original));
  entry.attributes[1].second = std::to_string(number);
  return entry;
}

TEST(ArgumentOrder, PlaceholdersInTheirPlacesAreNeverRenumbered) {
  // A source that mixes numbered and keyless placeholders is written as it is.
  EXPECT_EQ(numbered({keyless("c-printf", 0, "%d"), numbered_entry("c-printf", 2, "%2$d")}),
            "%d %2$d ");
  EXPECT_EQ(numbered({numbered_entry("c-printf", 1, "%1$s"), keyless("c-printf", 0, "%s")}),
            "%1$s %s ");
  EXPECT_EQ(numbered({numbered_entry("python-brace", 0, "{tree,xpath}"),
                      keyless("python-brace", 0, "{,types}")}),
            "{tree,xpath} {,types} ");
}

TEST(ArgumentOrder, ALibrepKeylessPlaceholderTakesTheArgumentAfterTheOneBeforeIt) {
  // "%2$d files in %s": its "%s" takes argument 3, and says so once it moves.
  unit::TagMapEntry files = numbered_entry("librep", 2, "%2$d");
  unit::TagMapEntry folder = keyless("librep", 0, "%s");
  files.position = 0;
  folder.position = 15;
  EXPECT_EQ(numbered({files, folder}), "%2$d %s ");
  EXPECT_EQ(numbered({folder, files}), "%3$s %2$d ");
}

TEST(ArgumentOrder, DirectivesOfADateFormatAreNeverNumbered) {
  const Placed entries({keyless("c-printf", 1, "%p"), keyless("c-printf", 0, "%S")});
  std::vector<PlacedPlaceholder> placed;
  for (const auto& [key, entry] : entries.map)
    placed.push_back(PlacedPlaceholder{0, &entry, &entry, "{T}"});
  EXPECT_TRUE(argument_numbers(placed, "%p %S", entries.first, true).empty());
  EXPECT_EQ(argument_numbers(placed, "%p %S", entries.first, false).size(), 2u);
}

TEST(ArgumentOrder, ACodeThatMixesNumberedAndKeylessIsNumbered) {
  // The second placeholder written with the target's own "%2$s" for the source's "%s": the
  // keyless one beside it names its argument too.
  const Placed source({keyless("c-printf", 0, "%s"), keyless("c-printf", 1, "%s")});
  const unit::TagMapEntry& first = source.map[0].second;
  const unit::TagMapEntry& second = source.map[1].second;
  const unit::TagMapEntry own = numbered_entry("c-printf", 2, "%2$s");
  const std::vector<PlacedPlaceholder> placed{{0, &first, &first, "{T1}"},
                                              {3, &own, &second, "{T2}"}};
  const auto insertions = argument_numbers(placed, "%s %2$s", source.first);
  ASSERT_EQ(insertions.size(), 1u);
  EXPECT_EQ(insertions[0], (std::pair<std::size_t, std::string>{1, "1$"}));
}

TEST(ArgumentOrder, AMovedPlaceholderThatCannotBeNumberedIsRefused) {
  EXPECT_THROW(numbered({keyless("python-percent", 1, "%d"), keyless("python-percent", 0, "%s")}),
               PlaceholderError);
  // A Lisp directive is numbered by a goto, unless another directive moves the arguments.
  EXPECT_EQ(numbered({keyless("lisp", 1, "~D"), keyless("lisp", 0, "~A")}), "~1@*~D ~0@*~A ");
  EXPECT_THROW(
      numbered({keyless("lisp", 1, "~D"), keyless("lisp", 0, "~A"), keyless("lisp", 2, "~P")}),
      PlaceholderError);
  // In place it is left as it is.
  EXPECT_EQ(numbered({keyless("python-percent", 0, "%s"), keyless("python-percent", 1, "%d")}),
            "%s %d ");
}

}  // namespace
}  // namespace pavix::placeholder
