// Entries to units: ids, extensions, comments, statuses by mode, plural forms with their
// categories, and batching.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "pavix/common/errors.hpp"
#include "po/unit_mapping.hpp"
#include "unit/unit_id_text.hpp"
#include "unit_ids/temp_file.hpp"

namespace pavix::po {
namespace {

// Checks what the mapper makes of PO text held in memory, from single fields to whole batches.
// Catalogue opens the text, builds a mapper on the resulting source and lets all() drain it. Most
// tests compare the drained units, some through helpers that reduce them to ids or one-line rows;
// the batch tests call read_po_entry themselves, because there the borders between calls and the
// place of a failure matter.
struct Catalogue {
  // Members are destroyed in reverse order, so the mapper goes before the source it was built on,
  // and the text goes last.
  std::string text;
  std::unique_ptr<PoSource> source;
  std::unique_ptr<PoUnitMapper> mapper;

  Catalogue(std::string po, PoMode mode, std::optional<std::string> target = std::nullopt,
            std::optional<std::string> source_locale = std::nullopt)
      : text(std::move(po)) {
    // The source locale comes before the target here, the reverse of this constructor's own
    // parameter order. Both are optional strings, so a swap would still compile.
    source = open_po_source_bytes(text, "t.po", source_locale, target, mode);
    mapper = std::make_unique<PoUnitMapper>(*source);
  }

  std::vector<PoUnit> all() {
    std::vector<PoUnit> units;
    for (;;) {
      PoBatch batch = mapper->read_po_entry(16384);
      // The error is looked at before the units are taken, so a failing catalogue throws and the
      // units read ahead of the failure are dropped. Tests that want those units call the mapper
      // directly.
      if (batch.error) std::rethrow_exception(batch.error);
      for (auto& unit : batch.units) units.push_back(std::move(unit));
      // The last units can arrive in the same batch that reports the end, so this check must
      // follow the append.
      if (batch.exhausted) return units;
    }
  }
};

std::vector<std::string> ids(std::vector<PoUnit> units) {
  std::vector<std::string> out;
  for (const auto& unit : units) out.push_back(unit.id);
  return out;
}

// The marker "<absent>" keeps a missing key apart from one whose value is empty, as po_msgctxt can
// be.
std::string extension(const PoUnit& unit, std::string_view key) {
  for (const auto& [k, v] : unit.record.extensions)
    if (k == key) return v;
  return "<absent>";
}

TEST(UnitIds, RepeatsGetTheRegistrysSuffix) {
  // The seventh entry's octal escapes are the bytes EF BF BE, which is U+FFFE. That entry, the one
  // with a control character and the one with a msgctxt all get an id made from their entry index
  // instead of their msgid.
  Catalogue c(
      "msgid \"M\"\n\nmsgid \"M\"\n\nmsgid \"M\"\n\nmsgid \"M#2\"\n\n"
      "msgctxt \"k\"\nmsgid \"M\"\n\nmsgid \"a\\001\"\n\nmsgid \"b\\357\\277\\276\"\n\n"
      "#. " +
          unit::encode_unit_id("chosen") + "\n#. " + unit::encode_unit_id("second") +
          "\n#. plain\n#. pavix-unit-id-v1:6\nmsgid \"M\"\n\n"
          "#~ msgid \"obsolete\"\n\nmsgid \"x\"\nmsgstr \"\"\n\n"
          "msgid \"p\"\nmsgid_plural \"ps\"\nmsgstr[1] \"\"\n\nmsgid \"p[1]\"\n",
      PoMode::gettext);
  const auto units = c.all();
  // The third "M" takes "M#3" because "M#2" is already given out, and the literal msgid "M#2" then
  // becomes "M#2#2". The entry "p" has only msgstr[1], yet form 0 still yields a unit, and its
  // second form claims "p[1]" before the entry of that name, which is left with "p[1]#2".
  EXPECT_EQ(ids(units), (std::vector<std::string>{"M", "M#2", "M#3", "M#2#2", "po-4", "po-5",
                                                  "po-6", "chosen", "x", "p", "p[1]", "p[1]#2"}));
  // Of two valid markers the first one gives the id.
  EXPECT_EQ(extension(units[7], "pavix_unit_id"), "chosen");
  const auto& comments = units[7].record.comments;
  ASSERT_EQ(comments.size(), 2u) << "every valid marker comment is left out";
  EXPECT_EQ(comments[0].context, "plain");
  EXPECT_EQ(comments[1].context, "pavix-unit-id-v1:6") << "an odd digit count is no marker";
  EXPECT_EQ(extension(units[8], "po_entry_index"), "8") << "the obsolete entry takes no index";
}

TEST(UnitFields, ExtensionsAndComments) {
  Catalogue c(
      "# tc\n#. xc\n#: a.c:1 b.c lib:x:7\n#, fuzzy, c-format, no-wrap\n#| msgid \"old\"\n"
      "#| msgid_plural \"olds\"\nmsgctxt \"\"\nmsgid \"id\"\nmsgid_plural \"ids\"\n"
      "msgstr[0] \"t0\"\n",
      PoMode::gettext, "de");
  const auto units = c.all();
  ASSERT_EQ(units.size(), 1u);
  // The pairs are compared in order. "fuzzy" is missing from the flags because it shows in the
  // status instead, and the empty msgctxt still gets a pair, which tells it apart from an entry
  // without one.
  EXPECT_EQ(units[0].record.extensions,
            (unit::StringPairs{{"po_msgid", "id"},
                               {"po_entry_index", "0"},
                               {"po_msgctxt", ""},
                               {"po_msgid_plural", "ids"},
                               {"flags", "c-format, no-wrap"},
                               {"references", "a.c:1, b.c, lib:x:7"},
                               {"po_previous", "msgid \"old\"\nmsgid_plural \"olds\""},
                               {"gettext_index", "0"}}));
  const auto& comments = units[0].record.comments;
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].context, "tc");
  EXPECT_EQ(comments[0].context_key, std::nullopt);
  EXPECT_EQ(comments[0].extensions, (unit::StringPairs{{"po_comment_kind", "translator"}}));
  EXPECT_EQ(comments[1].context, "xc");
  EXPECT_EQ(comments[1].context_key, "") << "the entry's msgctxt, empty here";
  EXPECT_EQ(comments[1].extensions, (unit::StringPairs{{"po_comment_kind", "extracted"}}));
  EXPECT_EQ(units[0].record.status, unit::NativeStatus::Draft);
  EXPECT_TRUE(units[0].record.meta.empty());
}

// One PO entry, the mode to read it in and the expected result. A target of nullopt means that the
// unit has no target, which is not the same as an empty one.
struct ModeCase {
  PoMode mode;
  const char* entry;
  const char* source;
  std::optional<std::string> target;
  unit::NativeStatus status;
};

class SingularRule : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SingularRule, PicksTextsAndStatus) {
  Catalogue c(GetParam().entry, GetParam().mode);
  const auto units = c.all();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].record.source, GetParam().source);
  EXPECT_EQ(units[0].record.target, GetParam().target);
  EXPECT_EQ(units[0].record.status, GetParam().status);
  EXPECT_FALSE(units[0].record.plural);
  EXPECT_EQ(extension(units[0], "gettext_index"), "<absent>");
}

constexpr const char* kTranslated = "msgid \"s\"\nmsgstr \"t\"\n";
constexpr const char* kEmpty = "msgid \"s\"\nmsgstr \"\"\n";
constexpr const char* kFuzzy = "#, fuzzy\nmsgid \"s\"\nmsgstr \"t\"\n";

// An empty msgstr counts as no target, and fuzzy keeps the target but lowers the status to Draft.
// "Fuzzy" with a capital is an ordinary flag, so that entry stays Translated. Source mode ignores
// msgstr altogether, while target_as_source takes it as the source text and falls back to msgid
// when it is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingularRule,
    ::testing::Values(
        ModeCase{PoMode::gettext, kTranslated, "s", "t", unit::NativeStatus::Translated},
        ModeCase{PoMode::gettext, kEmpty, "s", std::nullopt, unit::NativeStatus::New},
        ModeCase{PoMode::gettext, kFuzzy, "s", "t", unit::NativeStatus::Draft},
        ModeCase{PoMode::gettext, "#, Fuzzy\nmsgid \"s\"\nmsgstr \"t\"\n", "s", "t",
                 unit::NativeStatus::Translated},
        ModeCase{PoMode::source, kFuzzy, "s", std::nullopt, unit::NativeStatus::New},
        ModeCase{PoMode::target_as_source, kFuzzy, "t", std::nullopt, unit::NativeStatus::New},
        ModeCase{PoMode::target_as_source, kEmpty, "s", std::nullopt, unit::NativeStatus::New}));

// (id, source, target or "-", status, category or "-") per unit. Each form carries its index
// and `rule`, the catalogue's Plural-Forms, where it carries one.
std::vector<std::string> plural_units(const std::string& po, PoMode mode,
                                      std::optional<std::string> target,
                                      std::optional<std::string> source_locale = std::nullopt,
                                      std::optional<std::string> rule = std::nullopt) {
  Catalogue c(po, mode, std::move(target), std::move(source_locale));
  std::vector<std::string> out;
  for (const auto& u : c.all()) {
    const unit::UnitRecord& r = u.record;
    EXPECT_TRUE(r.plural);
    // A failed EXPECT does not stop the function, and ASSERT cannot be used where a value is
    // returned, so this skip keeps the dereferences below from touching empty optionals.
    if (!r.plural || !r.status) continue;
    unit::StringPairs carried{{"gettext_index", extension(u, "gettext_index")}};
    // The rule is appended after the index because the comparison below depends on order.
    if (rule) carried.emplace_back("gettext_plural_forms", *rule);
    EXPECT_EQ(r.plural->extensions, carried);
    EXPECT_EQ(r.plural->variant, extension(u, "po_msgid_plural"));
    EXPECT_EQ(r.plural->count, std::nullopt);
    // A row reads like "f[1] fs t1 translated other": id, source, target, status and category. "
    // +comments" is added when the unit carries comments.
    out.push_back(
        u.id + " " + r.source + " " + r.target.value_or("-") + " " +
        std::string(unit::status_name(*r.status)) + " " +
        (r.plural->category ? std::string(unit::plural_category_name(*r.plural->category)) : "-") +
        (r.comments.empty() ? "" : " +comments"));
  }
  return out;
}

// The note is there to show that comments go with the first form's unit only.
constexpr const char* kTwoForms =
    "# note\nmsgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"t0\"\nmsgstr[1] \"t1\"\n";

TEST(PluralUnits, CategoriesFromTheLanguageTable) {
  EXPECT_EQ(
      plural_units(kTwoForms, PoMode::gettext, "de"),
      (std::vector<std::string>{"f f t0 translated one +comments", "f[1] fs t1 translated other"}));
  // The region is ignored in the lookup, and Portuguese has "many" at index 1, where German has
  // "other".
  EXPECT_EQ(
      plural_units(kTwoForms, PoMode::gettext, "pt_BR"),
      (std::vector<std::string>{"f f t0 translated one +comments", "f[1] fs t1 translated many"}));
  // Chinese has a single category, so a second form is kept as a unit but gets none.
  EXPECT_EQ(
      plural_units(kTwoForms, PoMode::gettext, "zh-Hant"),
      (std::vector<std::string>{"f f t0 translated other +comments", "f[1] fs t1 translated -"}));
  // A language without a usable row loses only the category; texts and statuses come out as usual.
  EXPECT_EQ(plural_units(kTwoForms, PoMode::gettext, "fil"),
            (std::vector<std::string>{"f f t0 translated - +comments", "f[1] fs t1 translated -"}));
  EXPECT_EQ(plural_units(kTwoForms, PoMode::gettext, std::nullopt),
            (std::vector<std::string>{"f f t0 translated - +comments", "f[1] fs t1 translated -"}));
  // The header's nplurals differs from the table's three forms of French; the forms carry it.
  EXPECT_EQ(
      plural_units(std::string("msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; "
                               "plural=(n > 1)\\n\"\n\n") +
                       kTwoForms,
                   PoMode::gettext, "FR", std::nullopt, "nplurals=2; plural=(n > 1)"),
      (std::vector<std::string>{"f f t0 translated one +comments", "f[1] fs t1 translated -"}));
  // nplurals=0 counts as unknown, so the table decides; the forms carry the rule as written,
  // so a writer refuses it as msgfmt refuses the catalogue.
  EXPECT_EQ(
      plural_units(
          std::string("msgid \"\"\nmsgstr \"Plural-Forms: nplurals=0;\\n\"\n\n") + kTwoForms,
          PoMode::gettext, "fr", std::nullopt, "nplurals=0;"),
      (std::vector<std::string>{"f f t0 translated one +comments", "f[1] fs t1 translated many"}));
  // Other modes take the source locale's language.
  EXPECT_EQ(plural_units(kTwoForms, PoMode::source, "de", "ru"),
            (std::vector<std::string>{"f f - new one +comments", "f[1] fs - new few"}));
}

TEST(PluralUnits, IndexesModesAndStatuses) {
  // With no msgstr at all, form 0 alone yields a unit, which is New.
  EXPECT_EQ(plural_units("msgid \"f\"\nmsgid_plural \"fs\"\n", PoMode::gettext, "de"),
            (std::vector<std::string>{"f f - new one"}));
  // Status is decided for each form: the filled one is Translated although its neighbour is empty.
  EXPECT_EQ(plural_units("msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\nmsgstr[1] \"\"\n",
                         PoMode::gettext, "de"),
            (std::vector<std::string>{"f f a translated one", "f[1] fs - new other"}));
  // Forms come out by index and not in file order, and the missing msgstr[1] yields no unit. The
  // category follows the written index, so form 2 is "two" in Arabic even though it is the second
  // unit.
  EXPECT_EQ(plural_units("msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[2] \"c\"\nmsgstr[0] \"a\"\n",
                         PoMode::gettext, "ar"),
            (std::vector<std::string>{"f f a translated zero", "f[2] fs c translated two"}));
  // Fuzzy belongs to the entry and outranks emptiness: form 0 has no target but is Draft, not New.
  EXPECT_EQ(plural_units("#, fuzzy\nmsgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"\"\n"
                         "msgstr[1] \"b\"\n",
                         PoMode::gettext, "de"),
            (std::vector<std::string>{"f f - draft one", "f[1] fs b draft other"}));
  // The empty second form falls back to msgid_plural as its source. No category is found because
  // this mode looks at the source locale, and only a target is given here.
  EXPECT_EQ(plural_units("msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\nmsgstr[1] \"\"\n",
                         PoMode::target_as_source, "de"),
            (std::vector<std::string>{"f a - new -", "f[1] fs - new -"}));
}

TEST(Batches, PluralFormsStayTogetherAcrossCalls) {
  Catalogue c(
      "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n"
      "msgstr[2] \"c\"\n\nmsgid \"g\"\n",
      PoMode::gettext, "ru");
  std::vector<std::string> seen;
  // The limit of one unit is smaller than the three forms of "f", so the mapper has to carry the
  // remaining forms over from call to call.
  for (int call = 0; call < 4; ++call) {
    PoBatch batch = c.mapper->read_po_entry(1);
    ASSERT_FALSE(batch.error);
    ASSERT_EQ(batch.units.size(), 1u);
    seen.push_back(batch.units[0].id);
    // The end is reported together with the last unit, on the fourth call, and not by an extra
    // empty batch.
    EXPECT_EQ(batch.exhausted, call == 3);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"f", "f[1]", "f[2]", "g"}));
  // Reading on past the end is allowed and gives the same empty, exhausted answer.
  PoBatch last = c.mapper->read_po_entry(1);
  EXPECT_TRUE(last.units.empty());
  EXPECT_TRUE(last.exhausted);
}

TEST(Batches, AFailureFollowsTheUnitsBeforeIt) {
  Catalogue c("msgid \"a\"\n\nmsgid \"b\"\n\nbroken line\n", PoMode::gettext);
  PoBatch batch = c.mapper->read_po_entry(256);
  // Only the units are moved out, so the batch's error and flag can still be checked afterwards.
  EXPECT_EQ(ids(std::move(batch.units)), (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(batch.error);
  // A failed batch is not an exhausted one, so a caller that loops on the flag alone would miss
  // the failure.
  EXPECT_FALSE(batch.exhausted);
  try {
    std::rethrow_exception(batch.error);
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "t.po:5: unsupported PO syntax: \"broken line\"");
  }
}

TEST(Batches, ARegistryFailureEndsTheBatchWithoutTheEntry) {
  // More ids than the registry keeps in memory, and temporary files that cannot be made.
  std::string po;
  // The bound is inclusive, which makes 16385 distinct ids, one more than the first call below
  // asks for.
  for (int i = 0; i <= 16384; ++i) po += "msgid \"m" + std::to_string(i) + "\"\n\n";
  Catalogue c(po, PoMode::gettext);
  // The registry is replaced before the first read, while no id has been recorded. Its factory
  // fails each time it is asked for a file.
  c.source->registry = unit_ids::UnitIdRegistry(
      []() -> unit_ids::IoResult<unit_ids::UniqueFd> { return unit_ids::IoError::from_errno(28); });
  PoBatch batch = c.mapper->read_po_entry(16384);
  ASSERT_FALSE(batch.error);
  // The first 16384 ids need no file, so this batch is complete and shows no trace of the failure
  // to come.
  EXPECT_EQ(batch.units.size(), 16384u);
  // The one entry left needs the file. Its unit is not handed out, since its id could not be
  // recorded.
  batch = c.mapper->read_po_entry(16384);
  EXPECT_TRUE(batch.units.empty());
  ASSERT_TRUE(batch.error);
  try {
    std::rethrow_exception(batch.error);
  } catch (const OSError& error) {
    EXPECT_EQ(error.errno_value, 28);
    // The catalogue read and the temporary folder are named: a full folder is no fault of
    // the catalogue.
    EXPECT_EQ(std::string(error.what()),
              "cannot read t.po: the unit ID registry's file in the temporary folder " +
                  unit_ids::temporary_directory() + " failed: " + std::strerror(28) +
                  " (os error 28)");
  }
}

TEST(PluralCategory, TableRowsAndNplurals) {
  using C = NativePluralCategory;
  // The arguments are the locale, the header's nplurals if known, and the form index. Welsh has
  // six categories, so index 5 is the last and index 6 has none.
  EXPECT_EQ(po_plural_category("cy", std::nullopt, 5), C::Other);
  EXPECT_EQ(po_plural_category("cy", std::nullopt, 6), std::nullopt);
  EXPECT_EQ(po_plural_category("he", 4, 3), C::Other);
  EXPECT_EQ(po_plural_category("sl_SI", std::nullopt, 2), C::Few);
  EXPECT_EQ(po_plural_category("ga", std::nullopt, 3), C::Many);
  EXPECT_EQ(po_plural_category("lv", std::nullopt, 0), C::Zero);
  // A known nplurals takes part in the choice: with three Czech forms, index 2 is Other.
  EXPECT_EQ(po_plural_category("cs", 3, 2), C::Other);
  EXPECT_EQ(po_plural_category("ja", 2, 0), C::Other);
  EXPECT_EQ(po_plural_category("ja", 2, 1), std::nullopt);
  // Nothing stands before the separator, so there is no language to look up.
  EXPECT_EQ(po_plural_category("-de", std::nullopt, 0), std::nullopt);
  EXPECT_EQ(po_plural_category("xx", std::nullopt, 0), std::nullopt);
}

}  // namespace
}  // namespace pavix::po
