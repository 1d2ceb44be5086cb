// Opening a catalogue: the mode, the header entry's fields, nplurals, the metadata JSON and
// the document header by mode.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "po/header.hpp"
#include "po/mode.hpp"
#include "po/source.hpp"

namespace pavix::po {
namespace {

// Checks the steps that turn the start of a catalogue into a document header, first apart and then
// joined. The caller's choice and the path settle the mode; the header's fields give the plural
// count and the metadata JSON; mode, fields and the caller's locales give the document's locales.
// The later tests open whole texts: opening reads the first entry, takes it as the header if its
// msgid is empty, and otherwise keeps it in pending.
struct ModeCase {
  const char* path;
  PoMode resolved;
};

class AutoMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AutoMode, FollowsThePotExtension) {
  EXPECT_EQ(resolve_po_mode(PoMode::auto_detect, GetParam().path), GetParam().resolved);
  EXPECT_EQ(resolve_po_mode(PoMode::target_as_source, GetParam().path), PoMode::target_as_source);
}

// The extension is what follows the last dot of the last path component, in any case. A file named
// just ".pot" has none and counts as a plain catalogue, and a dot in a folder's name has no
// effect.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoMode,
    ::testing::Values(ModeCase{"dir/messages.POT", PoMode::source},
                      ModeCase{"a.Pot", PoMode::source}, ModeCase{"x.y.pot", PoMode::source},
                      ModeCase{"messages.po", PoMode::gettext}, ModeCase{".pot", PoMode::gettext},
                      ModeCase{"dir/.pot", PoMode::gettext}, ModeCase{"a.pot.txt", PoMode::gettext},
                      ModeCase{"dir.pot/file", PoMode::gettext},
                      ModeCase{"a.potx", PoMode::gettext}, ModeCase{"..", PoMode::gettext},
                      ModeCase{"pot", PoMode::gettext}));

// Names are compared exactly, so "Auto" is refused although a path's extension may be in any case.
// An unknown name throws instead of falling back to auto.
TEST(ModeText, NamesAndAliases) {
  EXPECT_EQ(parse_po_mode("auto"), PoMode::auto_detect);
  EXPECT_EQ(parse_po_mode("msgid_as_source"), PoMode::gettext);
  EXPECT_EQ(parse_po_mode("gettext"), PoMode::gettext);
  EXPECT_EQ(parse_po_mode("source"), PoMode::source);
  EXPECT_EQ(parse_po_mode("msgid_as_id"), PoMode::target_as_source);
  EXPECT_EQ(parse_po_mode("target_as_source"), PoMode::target_as_source);
  try {
    parse_po_mode("pot");
    FAIL() << "no error";
  } catch (const ValueError& error) {
    EXPECT_STREQ(error.what(),
                 "PO mode must be 'auto', 'gettext', 'source', or 'target_as_source', got \"pot\"");
  }
  EXPECT_THROW(parse_po_mode("Auto"), ValueError);
}

struct PluralFormsCase {
  std::vector<TextPair> fields;
  std::optional<std::uint32_t> nplurals;
};

class PluralFormsHeader : public ::testing::TestWithParam<PluralFormsCase> {};

TEST_P(PluralFormsHeader, ReadsNplurals) {
  EXPECT_EQ(parse_plural_forms_header(GetParam().fields), GetParam().nplurals);
}

std::vector<TextPair> plural_forms(const char* value) {
  return {{"Plural-Forms", value}};
}

// The value is cut at semicolons and a part that is no valid nplurals is passed over: in
// "nplurals=2x; nplurals=3" the "x" spoils the first part and the second gives 3. The number must
// be above zero and fit 32 bits; a plus sign is accepted, unlike in the entry reader's msgstr[+2].
// Of repeated fields the first decides, so a broken one hides a good one after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PluralFormsHeader,
    ::testing::Values(
        PluralFormsCase{plural_forms("nplurals=2; plural=(n != 1);"), 2},
        PluralFormsCase{plural_forms("  nplurals = 3 ;plural=n%10==1 ? 0 : 1;"), 3},
        PluralFormsCase{plural_forms("plural=(n > 1); nplurals=2;"), 2},
        PluralFormsCase{plural_forms("nplurals=2; plural=(n > 1)"), 2},  // no final ";"
        PluralFormsCase{plural_forms("nplurals=1; plural=0"), 1},
        PluralFormsCase{plural_forms("nplurals=+4;"), 4},
        PluralFormsCase{plural_forms("nplurals=4294967295"), 4294967295u},
        PluralFormsCase{plural_forms("nplurals=4294967296;"), std::nullopt},
        PluralFormsCase{plural_forms("nplurals=two; plural=0;"), std::nullopt},
        PluralFormsCase{plural_forms("nplurals=2x; nplurals=3"), 3},
        PluralFormsCase{plural_forms("Nplurals=2;"), std::nullopt},
        PluralFormsCase{plural_forms("nplurals=0; plural=0;"), std::nullopt},  // no forms at all
        PluralFormsCase{plural_forms(""), std::nullopt},
        // The field's name in any case, as the gettext tools find it.
        PluralFormsCase{{{"plural-forms", "nplurals=2;"}}, 2},
        PluralFormsCase{{{"PLURAL-FORMS", "nplurals=2;"}}, 2},
        PluralFormsCase{{{"Plural-Form", "nplurals=2;"}}, std::nullopt},
        PluralFormsCase{{{"Plural-Forms", "broken"}, {"Plural-Forms", "nplurals=2;"}},
                        std::nullopt},
        PluralFormsCase{{}, std::nullopt}));

TEST(MetadataJson, SortedLastRepeatWinsEscaped) {
  EXPECT_EQ(encode_po_metadata_json({{"B", "2"}, {"A", "1"}, {"B", "3"}}), R"({"A":"1","B":"3"})");
  EXPECT_EQ(encode_po_metadata_json({}), "{}");
  EXPECT_EQ(encode_po_metadata_json({{"k\"\\", "a/b\n\r\t\b\f\x01\x1f é"}}),
            R"({"k\"\\":"a/b\n\r\t\b\f\u0001\u001f é"})");
  EXPECT_EQ(encode_po_metadata_json({{"b", "1"}, {"a", "2"}, {"ab", "3"}, {"a", "4"}}),
            R"({"a":"4","ab":"3","b":"1"})");
}

// The same vector comes back because its fields are already sorted and without repeats; others
// would return sorted and merged.
TEST(MetadataJson, DecodesWhatItEncodes) {
  const std::vector<TextPair> fields{{"Language", "de"}, {"X", "a\"\\/\n\x01 é 😀"}};
  EXPECT_EQ(decode_po_metadata_json(encode_po_metadata_json(fields)), fields);
  // The surrogate pair is one character: (0x3d << 10) + 0x200 + 0x10000 = U+1F600. The later "b"
  // then replaces that value, so the last repeat wins on reading too.
  EXPECT_EQ(
      decode_po_metadata_json(" { \"b\" : \"\\u00e9\\ud83d\\ude00\", \"a\":\"x\",\"b\":\"y\"}\n"),
      (std::vector<TextPair>{{"a", "x"}, {"b", "y"}}));
}

// Columns count characters from 1, not bytes: "é" takes one column, which puts the stray "x" of
// the third case at column 10. Text that breaks off is placed one past its end. A lone surrogate
// is reported after its escape, so one in columns 7 to 12 gives column 13.
TEST(MetadataJson, RefusesOtherJson) {
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "invalid PO metadata JSON: expected '{' at line 1 column 1"},
      {"{\"a\":1}", "invalid PO metadata JSON: expected a string value at line 1 column 6"},
      {"{\n \"é\":\"x\" x", "invalid PO metadata JSON: expected ',' or '}' at line 2 column 10"},
      {"{} {}", "invalid PO metadata JSON: trailing characters at line 1 column 4"},
      {"{\"a\":\"\\ud800\"}", "invalid PO metadata JSON: unpaired surrogate at line 1 column 13"},
      {"{\"a\":\"\\q\"}", "invalid PO metadata JSON: invalid escape at line 1 column 8"},
      {"{\"a\":\"\\", "invalid PO metadata JSON: invalid escape at line 1 column 8"},
      {"{\"a\":\"\\u12G4\"}", "invalid PO metadata JSON: invalid \\u escape at line 1 column 11"},
      {"{\"a\":\"\\u00", "invalid PO metadata JSON: invalid \\u escape at line 1 column 11"},
      {"{\"a\":\"\\udc00\"}", "invalid PO metadata JSON: unpaired surrogate at line 1 column 13"},
      {"{\"a\":\"\\ud800\\u0041\"}",
       "invalid PO metadata JSON: unpaired surrogate at line 1 column 19"},
      {"{\"a\":\"\\ud800\\u00\"}",
       "invalid PO metadata JSON: invalid \\u escape at line 1 column 17"},
      {"{\"a\":\"x", "invalid PO metadata JSON: unterminated string at line 1 column 8"},
  };
  for (const auto& [json, message] : cases) {
    try {
      decode_po_metadata_json(json);
      ADD_FAILURE() << "no error for " << json;
    } catch (const ValueError& error) {
      EXPECT_STREQ(error.what(), message) << json;
    }
  }
}

struct DocumentCase {
  const char* name;
  PoMode mode;
  std::optional<std::string> source_locale, target_locale;
  const char* language;  // the header's Language value
  // Expected: source locale, source language, target locale, target language ("-" = none).
  const char* source;
  const char* source_language;
  const char* target;
  const char* target_language;
};

class DocumentLocales : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentLocales, FollowTheMode) {
  const auto& c = GetParam();
  PoHeaderEntryData header;
  // The second Language must have no effect: the first of a repeated field counts here, whereas
  // the metadata JSON keeps the last.
  header.fields = {{"Language", c.language}, {"Language", "ignored"}};
  const PoDocumentHeader document =
      build_po_document_header(header, c.mode, c.source_locale, c.target_locale);
  auto shown = [](const std::optional<std::string>& value) {
    return value ? *value : std::string("-");
  };
  EXPECT_EQ(shown(document.source_locale), c.source);
  EXPECT_EQ(shown(document.source_language), c.source_language);
  EXPECT_EQ(shown(document.target_locale), c.target);
  EXPECT_EQ(shown(document.target_language), c.target_language);
  // The lists follow whether a target is present, not whether it has text: an empty target from
  // the caller still gives one element in each.
  EXPECT_EQ(document.target_locales.size(), document.target_locale ? 1u : 0u);
  EXPECT_EQ(document.target_languages.size(), document.target_locale ? 1u : 0u);
}

// The header's Language names the language of the msgstr texts: the target in gettext mode, the
// source in target_as_source mode, unused in source mode. A locale from the caller goes before it,
// even an empty one. The locale is kept as written, while the language is its first part in lower
// case: "FR-ca" gives "fr". A missing source locale is an empty text, a missing target no value at
// all.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentLocales,
    ::testing::Values(
        DocumentCase{"gettext_language", PoMode::gettext, {}, {}, "de", "", "-", "de", "de"},
        DocumentCase{
            "gettext_base_language", PoMode::gettext, {}, {}, "pt_BR", "", "-", "pt_BR", "pt"},
        DocumentCase{"gettext_callers_win", PoMode::gettext, "en-US", "FR-ca", "de", "en-US", "en",
                     "FR-ca", "fr"},
        DocumentCase{"gettext_empty_language", PoMode::gettext, {}, {}, "", "", "-", "-", "-"},
        DocumentCase{"gettext_empty_caller_target", PoMode::gettext, {}, "", "de", "", "-", "", ""},
        // A template read for a language is that language's catalogue to be.
        DocumentCase{"source_keeps_callers_target", PoMode::source, "en", "fr", "de", "en", "en",
                     "fr", "fr"},
        DocumentCase{"source_without_target", PoMode::source, "en", {}, "de", "en", "en", "-", "-"},
        DocumentCase{"target_as_source_language",
                     PoMode::target_as_source,
                     {},
                     "fr",
                     "de",
                     "de",
                     "de",
                     "fr",
                     "fr"},
        DocumentCase{"target_as_source_caller",
                     PoMode::target_as_source,
                     "it",
                     {},
                     "de",
                     "it",
                     "it",
                     "-",
                     "-"},
        DocumentCase{
            "target_as_source_nothing", PoMode::target_as_source, {}, {}, "", "", "-", "-", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

std::unique_ptr<PoSource> open_text(const std::string& text, const std::string& path = "t.po",
                                    PoMode mode = PoMode::auto_detect) {
  return open_po_source_bytes(text, path, std::nullopt, std::nullopt, mode);
}

// An empty msgid makes the first entry the header, even with a msgctxt beside it. The line without
// a colon gives no field, so four of five remain. The extensions are compared as a whole, so a key
// for the dropped reference would fail the test.
TEST(OpenSource, HeaderEntryBecomesTheDocument) {
  auto source = open_text(
      "# translator one\n# translator two\n#. extracted\n#, fuzzy\n#| msgid \"old\"\n"
      "#: dropped.c:1\nmsgctxt \"still the header\"\nmsgid \"\"\nmsgstr \"\"\n"
      "\"Language: de\\n\"\n\"X-Generator: Tool 1.0\\n\"\n\"B: 2\\n\"\n\"no colon\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\nmsgid \"a\"\n",
      "dir/de.po");
  EXPECT_EQ(source->mode, PoMode::gettext);
  EXPECT_FALSE(source->pending);
  EXPECT_EQ(source->nplurals, 2u);
  EXPECT_EQ(source->header.fields.size(), 4u);
  const auto& d = source->document;
  EXPECT_EQ(d.version, "0.1");
  EXPECT_EQ(d.export_origin, "Tool 1.0");
  EXPECT_EQ(d.export_timestamp, "");
  EXPECT_EQ(d.target_locale, "de");
  EXPECT_EQ(d.extensions,
            (std::unordered_map<std::string, std::string>{
                {"input_format", "po"},
                {"po_import_mode", "gettext"},
                {"po_metadata_json",
                 R"({"B":"2","Language":"de","Plural-Forms":"nplurals=2; plural=(n != 1);",)"
                 R"("X-Generator":"Tool 1.0"})"},
                {"po_header_translator_comments", "translator one\ntranslator two"},
                {"po_header_extracted_comments", "extracted"},
                {"po_header_flags", "fuzzy"},
                {"po_header_previous", "msgid \"old\""}}));
  auto first = source->next_entry();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->msgid, "a");
  EXPECT_FALSE(source->next_entry());
  EXPECT_TRUE(source->exhausted());
}

// The obsolete mark does not hide the header. No blank line follows, so the opening itself reaches
// the end and exhausted() holds without a call of next_entry().
TEST(OpenSource, ObsoleteHeaderIsStillTheHeader) {
  auto source = open_text("#~ msgid \"\"\n#~ msgstr \"Language: fr\\n\"\n", "x.POT");
  EXPECT_EQ(source->mode, PoMode::source);
  EXPECT_EQ(source->header.fields, (std::vector<TextPair>{{"Language", "fr"}}));
  EXPECT_EQ(source->document.extensions.at("po_import_mode"), "source");
  EXPECT_TRUE(source->exhausted());
}

// The opening has to read an entry to learn whether it is the header. While that entry waits in
// pending, exhausted() is false, although the input has been read to its end. Without a header the
// extensions hold no metadata JSON, not even "{}".
TEST(OpenSource, WithoutHeaderTheFirstEntryWaits) {
  auto source = open_text("msgid \"a\"\nmsgstr \"b\"\n", "t.po", PoMode::target_as_source);
  ASSERT_TRUE(source->pending);
  EXPECT_EQ(source->pending->msgid, "a");
  EXPECT_FALSE(source->exhausted());
  EXPECT_EQ(source->document.extensions,
            (std::unordered_map<std::string, std::string>{{"input_format", "po"},
                                                          {"po_import_mode", "target_as_source"}}));
}

// exhausted() tells that the end has been seen, so false does not promise another entry:
// next_entry() may still give nothing.
TEST(OpenSource, EmptyAndHeaderOnlyFiles) {
  EXPECT_TRUE(open_text("")->exhausted());
  EXPECT_TRUE(open_text("msgid \"\"\nmsgstr \"\"")->exhausted());
  EXPECT_FALSE(open_text("msgid \"\"\nmsgstr \"\"\n\n\n")->exhausted())
      << "a blank line ends the header before the end is seen";
}

TEST(OpenSource, FileFailuresAreOsErrors) {
  const auto dir = std::filesystem::temp_directory_path() / "pavix-po-open-test";
  std::filesystem::create_directories(dir);
  // The system's error numbers: 2 is ENOENT for the missing file, 21 is EISDIR for the folder,
  // which must exist before the loop to be refused as one.
  const std::pair<std::string, int> cases[] = {{(dir / "missing.po").string(), 2},
                                               {dir.string(), 21}};
  for (const auto& [path, number] : cases) {
    try {
      open_po_source(path, std::nullopt, std::nullopt, PoMode::auto_detect);
      ADD_FAILURE() << "no error for " << path;
    } catch (const OSError& error) {
      EXPECT_EQ(error.errno_value, number);
      // A folder opens for reading; it is refused at the opening, naming it.
      EXPECT_EQ(error.filename, path);
      EXPECT_EQ(std::string(error.what()),
                std::string(std::strerror(number)) + " (os error " + std::to_string(number) + ")");
    }
  }
  const auto file = dir / "broken.po";
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before it is read. The stray "x" is in the first entry, which the opening reads, so the
  // error comes from open_po_source() itself.
  std::ofstream(file) << "msgid \"a\"\nmsgstr \"b\" x\n";
  EXPECT_THROW(open_po_source(file.string(), std::nullopt, std::nullopt, PoMode::auto_detect),
               ValueError);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pavix::po
