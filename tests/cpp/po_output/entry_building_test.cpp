// Units back into catalogue entries: grouping of plural forms and entry indexes, what an
// ordinary id ending in "[N]" keeps, the fields taken from PO extensions, unit-id markers,
// the fuzzy flag, the header entry and the folding of a header unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "po/header.hpp"
#include "po_output/entry_building.hpp"
#include "po_output/header_unit.hpp"

namespace pavix::po_output {
namespace {

using unit::UnitRecord;

// Units are turned back into PO entries here, and the header entry is built from stored metadata.
// unit_with and plural_form make the records, and build hands a list of id and record pairs to
// build_po_entries; the tests then look at which units joined and which fields each entry got. The
// header tests call build_po_header_entry with extensions, a locale and, in one case, the fields
// of a header unit, which is the order of precedence they pin down from weakest to strongest for
// Language. fold_po_header_unit is tested on its own, as it changes the extensions and fields
// passed to it in place.
UnitRecord unit_with(std::string source, std::optional<std::string> target,
                     unit::StringPairs extensions = {}) {
  UnitRecord record;
  record.source = std::move(source);
  record.target = std::move(target);
  record.extensions = std::move(extensions);
  return record;
}

UnitRecord plural_form(std::string source, std::string target, std::string variant,
                       std::string index, unit::StringPairs extensions = {}) {
  UnitRecord record = unit_with(std::move(source), std::move(target), std::move(extensions));
  unit::PluralRecord plural;
  plural.variant = std::move(variant);
  // The index travels as text in the plural record's own extensions, apart from those of the unit.
  plural.extensions = {{"gettext_index", std::move(index)}};
  record.plural = std::move(plural);
  return record;
}

// The list is taken by value, so a test can pass the same list again after a build.
std::vector<PoEntry> build(UnitList units, PoMode mode = PoMode::auto_detect,
                           std::optional<std::string> locale = {}) {
  return build_po_entries(units, locale, mode);
}

TEST(EntryBuilding, PluralFormsOfOneEntryJoin) {
  UnitList units;
  units.emplace_back("m", plural_form("m", "t0", "ms", "0", {{"po_entry_index", "0"}}));
  // The source of form 1 is the plural text, so the entry's msgid has to come from form 0. The
  // shared po_entry_index places both units in one entry.
  units.emplace_back("m[1]", plural_form("ms", "t1", "ms", "1", {{"po_entry_index", "0"}}));
  const auto entries = build(std::move(units));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].msgid, "m");
  EXPECT_EQ(entries[0].msgid_plural, "ms");
  EXPECT_EQ(entries[0].plural_forms, (std::map<std::uint32_t, std::string>{{0, "t0"}, {1, "t1"}}));
  // msgid equals the id: no marker.
  EXPECT_TRUE(entries[0].extracted_comments.empty());
}

TEST(EntryBuilding, AFormBeyondNpluralsIsKept) {
  auto units = [] {
    UnitList list;
    list.emplace_back("m", plural_form("m", "a", "ms", "0"));
    // Neither unit has a po_entry_index; the ids "m" and "m[2]" and their plural data are enough
    // to join them.
    list.emplace_back("m[2]", plural_form("ms", "c", "ms", "2"));
    return list;
  };
  // A TMX or XLIFF export holds it as the unit it is; a catalogue's check refuses it.
  EXPECT_EQ(build(units())[0].plural_forms.size(), 2u);
}

TEST(EntryBuilding, CompletingKeepsATranslatedFormPastTheCountForTheCheck) {
  PoEntry entry;
  entry.msgid = "m";
  entry.msgid_plural = "ms";
  // With a count of 2, form 4 is the last one with text, so the result must run from 0 to 4
  // without a hole: 1 and 2 are added, and 3 is there as an empty form.
  entry.plural_forms = {{0, "a"}, {3, ""}, {4, "e"}};
  complete_po_entry(entry, 2);
  // The empty form past the count goes; the one with text stays, the gap below it filled.
  EXPECT_EQ(entry.plural_forms,
            (std::map<std::uint32_t, std::string>{{0, "a"}, {1, ""}, {2, ""}, {3, ""}, {4, "e"}}));
  MsgfmtRefusals refusals;
  // The check only collects refusals; throw_if_any raises them. The callback gives the unit id for
  // a form index, which is how "m[4]" gets into the message.
  refusals.check_plural_count(
      entry, 2, [](std::uint32_t index) { return "m[" + std::to_string(index) + "]"; });
  try {
    refusals.throw_if_any("out.po");
    FAIL() << "no refusal";
  } catch (const std::exception& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("\"m[4]\""), std::string::npos) << message;
    EXPECT_NE(message.find("msgstr[4] is past the nplurals=2"), std::string::npos) << message;
  }
}

TEST(EntryBuilding, OrdinaryIdsEndingInAnIndexStayApart) {
  // Array keys of JSON or CSV sources: without plural data or PO fields they are no forms.
  UnitList units;
  units.emplace_back("a[1]", unit_with("one", "eins"));
  units.emplace_back("a[2]", unit_with("two", "zwei"));
  const auto entries = build(std::move(units));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].msgstr, "eins");
  EXPECT_EQ(entries[1].msgstr, "zwei");
  // The source "one" became the msgid and differs from the unit id, so an extracted comment
  // carries the id in a marker.
  EXPECT_EQ(entries[0].extracted_comments, std::vector<std::string>{"pavix-unit-id-v1:615b315d"});
}

TEST(EntryBuilding, UnitsFromACatalogueWithAnIndexSuffixJoin) {
  UnitList units;
  // The same id shape as in the test above, but a shared po_msgid marks both units as parts of one
  // catalogue entry.
  units.emplace_back("a[1]", unit_with("one", "x", {{"po_msgid", "a"}}));
  units.emplace_back("a[2]", unit_with("two", "y", {{"po_msgid", "a"}}));
  const auto entries = build(std::move(units));
  ASSERT_EQ(entries.size(), 1u);
  // Without plural data both units write the single msgstr, and the later one stands.
  EXPECT_EQ(entries[0].msgstr, "y");
}

TEST(EntryBuilding, FieldsFromTheIdAndTheExtensions) {
  UnitList units;
  units.emplace_back(std::string("ctx\x04hello"), unit_with("Hello", std::nullopt));
  // Id and msgid are equal here, so no marker is needed; the next unit has the same source under
  // another id and gets one.
  units.emplace_back("Hello", unit_with("Hello", "Hallo"));
  units.emplace_back("greeting", unit_with("Hello", "Hallo"));
  UnitRecord fields = unit_with("src", "t",
                                {{"po_msgid", "id"},
                                 {"po_msgctxt", ""},
                                 {"flags", "c-format, fuzzy, ,no-wrap"},
                                 {"references", "a.c:1,b.c, a:b:7"},
                                 {"po_previous", "msgid \"old\"\r\n"}});
  fields.status = unit::NativeStatus::Draft;
  units.emplace_back("u", std::move(fields));
  const auto entries = build(std::move(units));
  // "Hello" and "greeting" both give the msgid "Hello" without a context and still make two
  // entries: equal msgids alone do not join units.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].msgctxt, "ctx");
  EXPECT_EQ(entries[0].msgid, "hello");
  EXPECT_TRUE(entries[1].extracted_comments.empty());
  EXPECT_EQ(entries[2].extracted_comments,
            std::vector<std::string>{"pavix-unit-id-v1:6772656574696e67"});
  const PoEntry& e = entries[3];
  EXPECT_EQ(e.msgid, "id");
  EXPECT_EQ(e.msgctxt, "");
  // The list is split at commas, trimmed and rid of its blank item. "fuzzy" moves to the front and
  // stands once, though the list names it and the record is a draft as well.
  EXPECT_EQ(e.flags, (std::vector<std::string>{"fuzzy", "c-format", "no-wrap"}));
  EXPECT_EQ(e.references, (std::vector<PoReference>{{"a.c", "1"}, {"b.c", ""}, {"a:b", "7"}}));
  // The CRLF is removed and leaves no empty item behind it.
  EXPECT_EQ(e.previous, std::vector<std::string>{"msgid \"old\""});
  EXPECT_TRUE(e.extracted_comments.empty());  // po_msgid without pavix_unit_id: no marker
}

// A unit id of a context, U+0004 and a msgid names the entry's context and msgid, as gettext
// keys a message; the unit's PO extensions say them first.
struct KeyCase {
  // Becomes part of the test's name through the generator below, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  std::string unit_id;
  unit::StringPairs extensions;
  // Absent means no context at all, which is not the same as a context with empty text.
  std::optional<std::string> msgctxt;
  std::string msgid;
};

class EntryKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(EntryKeys, NameTheContextAndTheMsgid) {
  UnitList units;
  // The source differs from every id so that its use shows: with po_msgctxt but no po_msgid, the
  // msgid is "source" and not the id "hello".
  units.emplace_back(GetParam().unit_id, unit_with("source", "t", GetParam().extensions));
  const auto entries = build(std::move(units));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].msgctxt, GetParam().msgctxt);
  EXPECT_EQ(entries[0].msgid, GetParam().msgid);
}

// Some literals are split after \x04 because a hex escape takes in every hex digit that follows:
// "\x04b" would be one character, not U+0004 and "b".
INSTANTIATE_TEST_SUITE_P(
    Keys, EntryKeys,
    testing::Values(
        KeyCase{"ContextAndMsgid", std::string("ctx\x04hello"), {}, "ctx", "hello"},
        // an empty context is a context
        KeyCase{"EmptyContext", std::string("\x04hello"), {}, "", "hello"},
        KeyCase{"EmptyMsgid", std::string("ctx\x04"), {}, "ctx", ""},
        // no context holds U+0004: the first one ends it
        KeyCase{"FirstSeparatorEndsTheContext",
                std::string("a\x04"
                            "b\x04"
                            "c"),
                {},
                "a",
                std::string("b\x04"
                            "c")},
        KeyCase{"ExtensionMsgid", std::string("ctx\x04hello"), {{"po_msgid", "id"}}, "ctx", "id"},
        KeyCase{"ExtensionsWin",
                std::string("ctx\x04hello"),
                {{"po_msgid", "id"}, {"po_msgctxt", "menu"}},
                "menu",
                "id"},
        KeyCase{"ExtensionContextOnly", "hello", {{"po_msgctxt", "menu"}}, "menu", "source"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(EntryBuilding, TargetTextIsTheRecordsTarget) {
  // The binding leaves in the record's target the translation the writers' rule selected;
  // entries of other locales left in the record are never taken, whatever the locale.
  UnitRecord record = unit_with("s", std::nullopt);
  unit::TargetRecord de;
  de.locale = "de";
  de.text = "Hallo";
  record.targets = {de};
  UnitList units;
  units.emplace_back("s", record);
  // The list has a "de" text and "de" is asked for, yet an unset target gives an empty msgstr.
  EXPECT_EQ(build(units, PoMode::auto_detect, "de")[0].msgstr, "");
  units[0].second = record;
  EXPECT_EQ(build(units)[0].msgstr, "");
  record.target = "selected";
  units[0].second = record;
  EXPECT_EQ(build(units, PoMode::auto_detect, "de")[0].msgstr, "selected");
}

TEST(HeaderEntry, MetadataOrderDefaultsAndCommentLists) {
  const TextMap extensions{
      {"po_metadata_json", R"({"Project-Id-Version":"x","Content-Type":"text/html"})"},
      {"po_header_flags", " fuzzy \n\nc-format"},
      {"property.x_po_header_translator_comments", "a\n"}};
  const PoHeaderEntry header = build_po_header_entry(extensions, std::nullopt);
  // Content-Type keeps its place among the stored fields, sorted by name, but its stored value is
  // replaced; the missing Content-Transfer-Encoding is appended.
  EXPECT_EQ(header.fields, (std::vector<TextPair>{{"Content-Type", "text/plain; charset=UTF-8"},
                                                  {"Project-Id-Version", "x"},
                                                  {"Content-Transfer-Encoding", "8bit"}}));
  // One flag per line, trimmed, with blank lines dropped.
  EXPECT_EQ(header.flags, (std::vector<std::string>{"fuzzy", "c-format"}));
  EXPECT_TRUE(header.stored_fields);
  // Comments, unlike flags, keep empty lines: the text after the final newline counts as a second,
  // empty comment. The key is found with its "property.x_" prefix.
  EXPECT_EQ(header.translator_comments, (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(build_po_header_entry({}, "de").fields.back(), (TextPair{"Language", "de"}));
  EXPECT_FALSE(build_po_header_entry({}, "de").stored_fields);
  // An empty locale names no language.
  EXPECT_EQ(build_po_header_entry({}, "").fields.size(), 2u);
}

TEST(HeaderEntry, HeaderUnitFieldsWinButNotTheEncoding) {
  const PoHeaderEntry header = build_po_header_entry(
      {{"po_metadata_json", R"({"Language":"fr","X-A":"stored"})"}}, "de",
      {{"Language", "de_AT"}, {"Content-Type", "text/plain; charset=ISO-8859-1"}, {"X-B", "b"}});
  // Language is "de" by locale, "fr" as stored and "de_AT" in the header unit, and the last wins
  // in the stored field's place. The unit's ISO-8859-1 is overruled by UTF-8. X-B, known only to
  // the unit, comes last.
  EXPECT_EQ(header.fields, (std::vector<TextPair>{{"Language", "de_AT"},
                                                  {"X-A", "stored"},
                                                  {"Content-Type", "text/plain; charset=UTF-8"},
                                                  {"Content-Transfer-Encoding", "8bit"},
                                                  {"X-B", "b"}}));
}

TEST(HeaderEntry, StoredMetadataThatIsNoObjectGivesNoFields) {
  // An array, text after the object, an unknown escape and two unclosed values. One error discards
  // the whole text, even where a valid pair was read before it.
  for (const char* json : {"[]", R"({"a":"b"} x)", R"({"a":"\q"})", "{", R"({"a":[1,)"}) {
    const PoHeaderEntry header = build_po_header_entry({{"po_metadata_json", json}}, std::nullopt);
    EXPECT_FALSE(header.stored_fields) << json;
    EXPECT_EQ(header.fields.size(), 2u) << json;
  }
  // Valid JSON with values that are not strings is accepted: "a" and "b" are skipped and "d"
  // becomes the first field.
  EXPECT_EQ(
      build_po_header_entry(
          {{"po_metadata_json", R"({"a":1,"b":{"c":[true,null,-1.5e3]},"d":"x"})"}}, std::nullopt)
          .fields.front(),
      (TextPair{"d", "x"}));
}

TEST(HeaderEntry, FlagsBounded) {
  std::string flags;
  // The names must differ, since a repeated flag is kept once and would not fill the list. The
  // newline after the last name adds no flag.
  for (int i = 0; i < 65536; ++i) flags += "f" + std::to_string(i) + "\n";
  EXPECT_EQ(build_po_header_entry({{"po_header_flags", flags}}, std::nullopt).flags.size(), 65536u);
  try {
    // The text ends in a newline, so "g" is a flag of its own, number 65537.
    build_po_header_entry({{"po_header_flags", flags + "g"}}, std::nullopt);
    ADD_FAILURE();
  } catch (const ValueError& error) {
    EXPECT_STREQ(error.what(), "PO header exceeds the 65536-flag limit");
  }
}

TEST(HeaderEntry, EachFlagOnce) {
  // Repeats are found after trimming, and the first occurrence sets the order.
  EXPECT_EQ(build_po_header_entry({{"po_header_flags", "fuzzy\nc-format\n fuzzy \nc-format"}},
                                  std::nullopt)
                .flags,
            (std::vector<std::string>{"fuzzy", "c-format"}));
}

TEST(HeaderEntry, PluralFormsCount) {
  // Only the count is read: blanks around "=" are allowed, the field name matches in any case, the
  // plural expression may be missing, and nplurals may come second or carry a plus sign.
  EXPECT_EQ(parse_plural_forms_header({{"Plural-Forms", "nplurals = 3; plural=(n!=1);"}}), 3u);
  EXPECT_EQ(parse_plural_forms_header({{"plural-forms", "nplurals=3;"}}), 3u);
  EXPECT_EQ(parse_plural_forms_header({{"Plural-Forms", "plural=n; nplurals=+2"}}), 2u);
}

TEST(MetadataJson, CompactSortedLastValueWins) {
  EXPECT_EQ(po::encode_po_metadata_json({{"b", "1"}, {"a", "q\"\n\x01"}, {"b", "2"}}),
            R"({"a":"q\"\n\u0001","b":"2"})");
  // The first "b" holds an escape and a surrogate pair that must parse, although the later "y"
  // replaces the value.
  EXPECT_EQ(po::decode_po_metadata_json(R"( {"b":"\u00e9\ud83d\ude00","a":"x","b":"y"} )"),
            (std::vector<TextPair>{{"a", "x"}, {"b", "y"}}));
}

TEST(HeaderUnit, FoldsFieldsAndComments) {
  // The source would parse as a field too, but the target is what gets read. Its last line has no
  // colon and gives no field.
  UnitRecord record = unit_with("ignored: x", "Language: de\nMIME-Version: 1.0\nno colon");
  record.extensions = {{"xliff_restype", "x-gettext-domain-header"}};
  unit::CommentRecord translator;
  translator.context = "first";
  translator.extensions = {{"po_comment_kind", "translator"}};
  unit::CommentRecord other;
  other.context = "dev";
  // The same translator comment twice shows that folding does not remove repeats; the one without
  // a po_comment_kind goes to the extracted comments.
  record.comments = {translator, translator, other};
  ASSERT_TRUE(is_gettext_domain_header_unit(record));
  TextMap extensions{{"po_header_translator_comments", "old"}};
  std::vector<TextPair> fields{{"MIME-Version", "0.9"}, {"X-Kept", "k"}};
  fold_po_header_unit(extensions, fields, record);
  // A field already present is changed in its place, a new one goes to the end, and X-Kept, which
  // the unit does not name, stays.
  EXPECT_EQ(fields,
            (std::vector<TextPair>{{"MIME-Version", "1.0"}, {"X-Kept", "k"}, {"Language", "de"}}));
  EXPECT_FALSE(extensions.contains("po_metadata_json"));
  EXPECT_EQ(extensions["po_header_translator_comments"], "old\nfirst\nfirst");
  EXPECT_EQ(extensions["po_header_extracted_comments"], "dev");
  std::vector<TextPair> untouched;
  fold_po_header_unit(extensions, untouched, unit_with("no fields", std::nullopt));
  EXPECT_TRUE(untouched.empty());
}

}  // namespace
}  // namespace pavix::po_output
