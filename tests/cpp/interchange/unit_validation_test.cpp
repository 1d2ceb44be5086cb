// Validation of a unit's key lists before writing: the first repeated key in the fixed order
// of the lists, with its path, and the writer's messages.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failure/writer_error.hpp"
#include "interchange/unit_validation.hpp"

namespace pavix::interchange {
namespace {

// The shape of the native unit record, as far as the validation reads it.
using Pairs = std::vector<std::pair<std::string, std::string>>;
// These plain structs can stand for the real record because the validation relies on member names,
// not on one fixed type. Renaming a member here breaks the build, and reordering members changes
// what the brace initializers below fill.
struct Entry {
  Pairs attributes;
};
using TagMap = std::vector<std::pair<std::string, Entry>>;
struct WithExtensions {
  Pairs extensions;
};
// A note has two separate key lists, its own and its origin's. The origin's list is looked at only
// when the origin is present.
struct Note {
  Pairs extensions;
  std::optional<WithExtensions> origin;
};
// A unit has a source map and a target map, while a target entry has a single tag_map, so the
// reported paths differ between the two levels.
struct Tags {
  TagMap source_tag_map;
  TagMap target_tag_map;
};
struct TargetTags {
  TagMap tag_map;
};
struct Target {
  std::string locale;
  std::optional<TargetTags> tags;
  std::optional<WithExtensions> plural;
  WithExtensions meta;
  std::vector<Note> comments;
  Pairs extensions;
};
// Member order is not check order. The cases below pin locales first, then the unit's extensions,
// plural and meta; meta comes before comments, previous_context before next_context, and
// next_context before the unit's tags. The lists inside each target come after the unit's tags.
struct Unit {
  std::vector<Target> targets;
  std::optional<WithExtensions> plural;
  std::optional<Tags> tags;
  WithExtensions meta;
  std::vector<Note> comments;
  std::optional<WithExtensions> previous_context;
  std::optional<WithExtensions> next_context;
  Pairs extensions;
};

// Only keys matter to the validation, so all values are the same "v". The vector keeps repeated
// names, which a map would drop.
Pairs keys(std::initializer_list<const char*> names) {
  Pairs pairs;
  for (const char* name : names) pairs.emplace_back(name, "v");
  return pairs;
}

Target target(const char* locale) {
  Target t;
  t.locale = locale;
  return t;
}

// Each case fills a default Unit through a function, since the nested optional members would be
// hard to read in one initializer.
struct ValidationCase {
  const char* name;
  std::function<void(Unit&)> build;
  std::string expected;  // "valid" or the writer's message
};

class Validation : public testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, ReportsTheFirstRepeatedKeyWithItsPath) {
  Unit unit;
  GetParam().build(unit);
  // The second argument is the ready-made start of the path. The validation appends the member
  // path to it, as in `unit "u1".meta.extensions`.
  auto failure = validate_unit_targets(unit, "unit \"u1\"");
  EXPECT_EQ(failure ? pavix::failure::format_writer_error(*failure) : "valid", GetParam().expected);
}

// The cases named "before" put a repeat into two lists at once. The message names the list that is
// checked first, so swapping two checks in the validation makes such a case fail.
INSTANTIATE_TEST_SUITE_P(
    Interchange, Validation,
    testing::Values(
        ValidationCase{"empty_unit", [](Unit&) {}, "valid"},
        ValidationCase{"repeated_locale",
                       [](Unit& u) {
                         // The two fr entries are not neighbours, so comparing adjacent entries
                         // alone would miss the repeat.
                         u.targets = {target("fr"), target("de"), target("fr")};
                       },
                       "duplicate key \"fr\" in unit \"u1\".targets"},
        ValidationCase{"locale_reported_before_extension",
                       [](Unit& u) {
                         u.targets = {target("fr"), target("fr")};
                         u.extensions = keys({"a", "a"});
                       },
                       "duplicate key \"fr\" in unit \"u1\".targets"},
        ValidationCase{"unit_extensions",
                       [](Unit& u) {
                         u.extensions = keys({"a", "b", "a"});
                       },
                       "duplicate key \"a\" in unit \"u1\".extensions"},
        ValidationCase{"case_differs_is_no_repeat",
                       [](Unit& u) {
                         // Keys are compared exactly, without case folding.
                         u.extensions = keys({"Key", "key", "KEY"});
                       },
                       "valid"},
        ValidationCase{"same_key_in_two_maps_is_no_repeat",
                       [](Unit& u) {
                         // Uniqueness holds within one list: the unit's extensions and its meta
                         // extensions may share a key.
                         u.extensions = keys({"k"});
                         u.meta.extensions = keys({"k"});
                       },
                       "valid"},
        ValidationCase{"unit_extensions_before_plural",
                       [](Unit& u) {
                         u.extensions = keys({"e", "e"});
                         u.plural = WithExtensions{keys({"p", "p"})};
                       },
                       "duplicate key \"e\" in unit \"u1\".extensions"},
        ValidationCase{"plural_before_meta",
                       [](Unit& u) {
                         u.plural = WithExtensions{keys({"p", "p"})};
                         u.meta.extensions = keys({"m", "m"});
                       },
                       "duplicate key \"p\" in unit \"u1\".plural.extensions"},
        ValidationCase{"meta_before_comments",
                       [](Unit& u) {
                         u.meta.extensions = keys({"m", "m"});
                         u.comments = {Note{keys({"c", "c"}), std::nullopt}};
                       },
                       "duplicate key \"m\" in unit \"u1\".meta.extensions"},
        ValidationCase{"second_note_origin",
                       [](Unit& u) {
                         // Both notes use x and o, which is allowed across notes. The repeat is
                         // inside the second note's origin, and the path counts notes from 0,
                         // hence comments[1].
                         u.comments = {Note{keys({"x"}), WithExtensions{keys({"o"})}},
                                       Note{keys({"x"}), WithExtensions{keys({"o", "o"})}}};
                       },
                       "duplicate key \"o\" in unit \"u1\".comments[1].origin.extensions"},
        ValidationCase{"note_extensions_before_its_origin",
                       [](Unit& u) {
                         u.comments = {Note{keys({"n", "n"}), WithExtensions{keys({"o", "o"})}}};
                       },
                       "duplicate key \"n\" in unit \"u1\".comments[0].extensions"},
        ValidationCase{"previous_before_next",
                       [](Unit& u) {
                         u.previous_context = WithExtensions{keys({"p", "p"})};
                         u.next_context = WithExtensions{keys({"n", "n"})};
                       },
                       "duplicate key \"p\" in unit \"u1\".previous_context.extensions"},
        ValidationCase{"next_context",
                       [](Unit& u) {
                         u.next_context = WithExtensions{keys({"n", "n"})};
                       },
                       "duplicate key \"n\" in unit \"u1\".next_context.extensions"},
        ValidationCase{"next_context_before_tags",
                       [](Unit& u) {
                         u.next_context = WithExtensions{keys({"n", "n"})};
                         // The two equal keys "1" are in the source map. They go unreported
                         // because the contexts are checked before the tags.
                         u.tags = Tags{{{"1", {}}, {"1", {}}}, {}};
                       },
                       "duplicate key \"n\" in unit \"u1\".next_context.extensions"},
        ValidationCase{"target_map_keys_before_source_attributes",
                       [](Unit& u) {
                         // The source entry has a repeated attribute, yet the repeated key "2" of
                         // the target map is reported: map keys are checked before the attributes
                         // inside the entries.
                         u.tags = Tags{{{"1", Entry{keys({"a", "a"})}}}, {{"2", {}}, {"2", {}}}};
                       },
                       "duplicate key \"2\" in unit \"u1\".tags.target_tag_map"},
        ValidationCase{
            "source_attributes_before_target_attributes",
            [](Unit& u) {
              // Entry "1" has no attributes and passes, so the search moves on to the second
              // entry. Its key contains a quote, which is escaped inside the brackets of the path.
              u.tags = Tags{{{"1", {}}, {"k\"2", Entry{keys({"a", "a"})}}},
                            {{"3", Entry{keys({"b", "b"})}}}};
            },
            "duplicate key \"a\" in unit \"u1\".tags.source_tag_map[\"k\\\"2\"].attributes"},
        ValidationCase{"unit_tags_before_targets",
                       [](Unit& u) {
                         // The attributes in the unit's own tags are checked before the lists
                         // inside any target, so b is reported and not x.
                         u.tags = Tags{{}, {{"3", Entry{keys({"b", "b"})}}}};
                         Target t = target("fr");
                         t.extensions = keys({"x", "x"});
                         u.targets = {t};
                       },
                       "duplicate key \"b\" in unit \"u1\".tags.target_tag_map[\"3\"].attributes"},
        ValidationCase{"second_target_tag_attributes",
                       [](Unit& u) {
                         Target de = target("de");
                         // The first target is clean, which shows that the search goes on to later
                         // ones. A target is named in the path by its locale, not by an index as
                         // notes are, and the tag entry by its key.
                         de.tags = TargetTags{{{"1", {}}, {"3", Entry{keys({"href", "href"})}}}};
                         u.targets = {target("fr"), de};
                       },
                       "duplicate key \"href\" in unit \"u1\".targets[\"de\"].tags.tag_map[\"3\"]"
                       ".attributes"},
        ValidationCase{"target_lists_in_order",
                       [](Unit& u) {
                         // Within a target, meta comes first although the case also repeats keys
                         // in comments and plural. Together with the next two cases this pins
                         // meta, comments, plural, tags. The unit level differs: there plural
                         // comes before meta.
                         Target fr = target("fr");
                         fr.meta.extensions = keys({"m", "m"});
                         fr.comments = {Note{keys({"c", "c"}), std::nullopt}};
                         fr.plural = WithExtensions{keys({"p", "p"})};
                         u.targets = {fr};
                       },
                       "duplicate key \"m\" in unit \"u1\".targets[\"fr\"].meta.extensions"},
        ValidationCase{"target_note_before_plural",
                       [](Unit& u) {
                         Target fr = target("fr");
                         // The note's own list is valid, so its origin is checked next, still
                         // ahead of the target's plural.
                         fr.comments = {Note{keys({"c"}), WithExtensions{keys({"o", "o"})}}};
                         fr.plural = WithExtensions{keys({"p", "p"})};
                         u.targets = {fr};
                       },
                       "duplicate key \"o\" in unit \"u1\".targets[\"fr\"].comments[0].origin"
                       ".extensions"},
        ValidationCase{"target_plural_before_tags",
                       [](Unit& u) {
                         Target fr = target("fr");
                         fr.plural = WithExtensions{keys({"p", "p"})};
                         fr.tags = TargetTags{{{"1", {}}, {"1", {}}}};
                         u.targets = {fr};
                       },
                       "duplicate key \"p\" in unit \"u1\".targets[\"fr\"].plural.extensions"},
        ValidationCase{"target_tag_map_keys",
                       [](Unit& u) {
                         // The locale is f, a backslash and r. The display form doubles the
                         // backslash, so the path shows two.
                         Target fr = target("f\\r");
                         fr.tags = TargetTags{{{"1", {}}, {"1", {}}}};
                         u.targets = {fr};
                       },
                       "duplicate key \"1\" in unit \"u1\".targets[\"f\\\\r\"].tags.tag_map"},
        ValidationCase{"key_shown_in_display_form",
                       [](Unit& u) {
                         // The key holds a quote, a backslash and a newline. All three are
                         // escaped, which keeps the message on a single line.
                         u.extensions = keys({"a\"\\\n", "a\"\\\n"});
                       },
                       "duplicate key \"a\\\"\\\\\\n\" in unit \"u1\".extensions"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Interchange, LongListsAreCheckedInBoundedMemory) {
  Unit unit;
  // The 40000 keys k0 to k39999 are all different, so the first call must find nothing.
  for (int i = 0; i < 40000; ++i) unit.extensions.emplace_back("k" + std::to_string(i), "v");
  EXPECT_FALSE(validate_unit_targets(unit, "unit \"big\""));
  // The new entry repeats the one at index 123, nearly 40000 positions earlier, so the check has
  // to compare keys across the whole list.
  unit.extensions.emplace_back("k123", "v");
  auto failure = validate_unit_targets(unit, "unit \"big\"");
  ASSERT_TRUE(failure);
  EXPECT_EQ(pavix::failure::format_writer_error(*failure),
            "duplicate key \"k123\" in unit \"big\".extensions");
}

TEST(Interchange, FindDuplicateKeyNamesThePath) {
  EXPECT_FALSE(find_duplicate_key(keys({"a", "b"}), "document.extensions"));
  // The key b is reported, not a: its second occurrence is at index 2, while that of a comes at
  // index 3. The first repeat met while reading forward decides, not the key that appeared first.
  auto failure = find_duplicate_key(keys({"a", "b", "b", "a"}), "document.extensions");
  ASSERT_TRUE(failure);
  // The record keeps the key and the path as separate fields, and the path is the caller's text
  // unchanged.
  EXPECT_EQ(std::get<DuplicateKey>(*failure), (DuplicateKey{"b", "document.extensions"}));
}

TEST(Interchange, WriterErrorMessages) {
  EXPECT_EQ(pavix::failure::format_writer_error(pavix::failure::LineTooLong{1048577, 1048576}),
            "canonical line is 1048577 bytes; maximum is 1048576 bytes");
  // The first field completes "cannot ..." and the second names the state, so the same form serves
  // each refused operation.
  EXPECT_EQ(
      pavix::failure::format_writer_error(pavix::failure::InvalidState{"write a unit", "closed"}),
      "cannot write a unit while writer is closed");
  EXPECT_EQ(pavix::failure::format_writer_error(pavix::failure::InvalidState{"finish", "aborted"}),
            "cannot finish while writer is aborted");
  // On Linux, 28 is ENOSPC. The message carries both the system's text and the number.
  EXPECT_EQ(
      pavix::failure::format_writer_error(WriterError{pavix::failure::IoError::from_errno(28)}),
      "failed to write Pavix document: No space left on device (os error 28)");
  // A registry error is carried inside the writer error and gets the same prefix as an I/O error,
  // followed by its own text.
  EXPECT_EQ(pavix::failure::format_writer_error(
                WriterError{unit_ids::registry_error(pavix::ErrorCode::unit_id_no_vacant_slot)}),
            "failed to write Pavix document: unit ID registry table has no vacant slot");
  // The tab is stored raw in the key and is escaped only when the message is formatted.
  EXPECT_EQ(pavix::failure::format_writer_error(DuplicateKey{"\t", "unit \"u\".extensions"}),
            "duplicate key \"\\t\" in unit \"u\".extensions");
}

}  // namespace
}  // namespace pavix::interchange
