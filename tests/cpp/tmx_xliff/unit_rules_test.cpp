// Format rules of TMX, XLIFF 1.x and XLIFF 2.x: unit ids, status maps, target placement,
// complex triggers per mode, header metadata and locales.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_harness.hpp"

namespace pavix::tmx_xliff {
namespace {

using testing_support::read_document;
using testing_support::ReadResult;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed read
// therefore still returns its result, and callers mostly go through at(0), which throws on an
// empty list where operator[] would be undefined.
ReadResult read_ok(const std::string& document, ReaderOptions options) {
  ReadResult result = read_document(document, std::move(options));
  EXPECT_EQ(result.error, "") << document;
  return result;
}

// Keeps the reading order, which matters because the id of a repeated unit depends on the units
// before it.
std::vector<std::string> ids_of(const ReadResult& result) {
  std::vector<std::string> ids;
  for (const NativeXmlRecord& record : result.records) ids.push_back(record.unit_id);
  return ids;
}

struct IdCase {
  std::string name;
  Format format;
  std::string document;
  std::vector<std::string> ids;
};

class UnitIds : public testing::TestWithParam<IdCase> {};

// Compares the complete list, so a missing or an extra record fails as well as a wrong id.
TEST_P(UnitIds, FollowTheSchemeOfTheVariant) {
  ReaderOptions options;
  options.format = GetParam().format;
  EXPECT_EQ(ids_of(read_ok(GetParam().document, options)), GetParam().ids);
}

// TMX units without an id, or with an empty one, get auto_ and a number, and a taken id gets the
// next free suffix: with a#2 and a in use, another a becomes a#3. In XLIFF 1.2 a repeated id first
// takes the file index in front, so a in the second file becomes 1:a, and the next repeat there
// 1:a#2. XLIFF 2 joins unit and segment id and drops the part that is absent; with neither, the id
// is 0.
const IdCase kIdCases[] = {
    {"TmxGeneratedThenTaken",
     Format::kTmx,
     "<tmx><body><tu/><tu tuid=''/><tu tuid='auto_0'/><tu tuid='auto_0'/><tu tuid='x'/></body>"
     "</tmx>",
     {"auto_0", "auto_1", "auto_0#2", "auto_0#3", "x"}},
    {"TmxRepeatOfSuffixedId",
     Format::kTmx,
     "<tmx><body><tu tuid='a#2'/><tu tuid='a'/><tu tuid='a'/></body></tmx>",
     {"a#2", "a", "a#3"}},
    {"Xliff12TwoFiles",
     Format::kXliff,
     "<xliff version='1.2'><file original='f1'><body><trans-unit id='a'/></body></file>"
     "<file original='f2'><body><trans-unit id='a'/><trans-unit id='a'/></body></file></xliff>",
     {"a", "1:a", "1:a#2"}},
    {"Xliff12WithoutId",
     Format::kXliff,
     "<xliff version='1.2'><file><body><trans-unit/><trans-unit/></body></file></xliff>",
     {"0", "0:0"}},
    {"Xliff2UnitAndSegments",
     Format::kXliff,
     "<xliff version='2.0'><file><unit id='u1'><segment id='s1'/><segment/></unit>"
     "<unit><segment id='s'/><segment/></unit></file></xliff>",
     {"u1:s1", "u1", "s", "0"}},
};

// The row names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Variants, UnitIds, testing::ValuesIn(kIdCases),
                         [](const testing::TestParamInfo<IdCase>& info) {
                           return info.param.name;
                         });

// The maps are compared whole, so an unexpected extra key fails too.
TEST(UnitExtensions, CarryTheUnitContext) {
  const auto xliff1 = read_ok(
      "<xliff version='1.2'><file original='po/a.po' datatype='po'><body>"
      "<trans-unit xml:space='preserve'/></body></file></xliff>",
      testing_support::xliff());
  // unit_id holds the id as written, here empty, and not the generated one the record itself
  // carries.
  EXPECT_EQ(xliff1.records.at(0).extensions, (StringMap{{"resource", "po/a.po"},
                                                        {"resource_index", "0"},
                                                        {"unit_id", ""},
                                                        {"data_type", "po"},
                                                        {"space", "preserve"}}));
  // Runs in text mode to show that the unit context and the notes are collected there too.
  const auto xliff2 = read_ok(
      "<xliff version='2.1'><file id='f'><unit id='u'><notes><note> n1 </note><note/></notes>"
      "<segment id='s'/></unit></file></xliff>",
      testing_support::xliff(Mode::kText));
  // The note text is trimmed, " n1 " to "n1", and the empty second note gets no key. The resource
  // comes from the file id here, while XLIFF 1.2 takes it from original.
  EXPECT_EQ(xliff2.records.at(0).extensions,
            (StringMap{{"resource", "f"},
                       {"resource_index", "0"},
                       {"unit_id", "u"},
                       {"segment_id", "s"},
                       {"xliff_version", "2.1"},
                       {"__pavix_native_xliff_unit_note.0", "n1"}}));
  const auto tmx =
      read_ok("<tmx><body><tu tuid='&lt;t'/><tu/></body></tmx>", testing_support::tmx());
  // The id is stored unescaped: &lt;t in the document becomes <t.
  EXPECT_EQ(tmx.records.at(0).extensions, (StringMap{{"unit_id", "<t"}}));
  // The key stays present with an empty value when the unit has no id.
  EXPECT_EQ(tmx.records.at(1).extensions, (StringMap{{"unit_id", ""}}));
}

struct StatusCase {
  std::string name;
  // Carries the mode as well as the format, since the same state can map differently per mode.
  ReaderOptions options;
  std::string document;
  std::string status;
};

class StatusMaps : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusMaps, MapPerVariantAndMode) {
  EXPECT_EQ(read_ok(GetParam().document, GetParam().options).records.at(0).status,
            GetParam().status);
}

// In XLIFF 1.2 the state is an attribute of the target, so the unit needs a target element to have
// one.
std::string xliff12_state(const std::string& state) {
  return "<xliff version='1.2'><file><body><trans-unit id='a'><source>s</source><target state='" +
         state + "'>t</target></trans-unit></body></file></xliff>";
}
// In XLIFF 2 the state belongs to the segment, so no target is needed.
std::string xliff2_state(const std::string& state) {
  return "<xliff version='2.0'><file><unit id='u'><segment state='" + state +
         "'><source>s</source></segment></unit></file></xliff>";
}
// TMX has no state attribute here; the status comes from a prop whose type decides whether it
// counts.
std::string tmx_status(const std::string& type, const std::string& value) {
  return "<tmx><header srclang='en'/><body><tu><prop type='" + type + "'>" + value +
         "</prop><tuv xml:lang='en'><seg>s</seg></tuv></tu></body></tmx>";
}

using testing_support::tmx;
using testing_support::xliff;

// Matching ignores case, and for TMX also the spaces around the value. needs-review-translation
// means translated in full and text-status mode but is unknown in text mode, as is the XLIFF 2
// state translated. An x- state counts only if the rest is a known status: x-draft gives draft,
// x-checked gives unknown. For TMX the negated forms must not be taken for approved: not-approved,
// unapproved and notapproved all give draft. The prop types status, x-status and x-Review-Status
// are recognised, x-state is not.
const StatusCase kStatusCases[] = {
    {"X12New", xliff(), xliff12_state("new"), "new"},
    {"X12NeedsTranslation", xliff(), xliff12_state("needs-translation"), "new"},
    {"X12Final", xliff(), xliff12_state("FINAL"), "approved"},
    {"X12SignedOff", xliff(), xliff12_state("signed-off"), "approved"},
    {"X12Translated", xliff(), xliff12_state("translated"), "translated"},
    {"X12NeedsReviewTranslation", xliff(Mode::kTextStatus),
     xliff12_state("needs-review-translation"), "translated"},
    {"X12NeedsReviewTranslationText", xliff(Mode::kText), xliff12_state("needs-review-translation"),
     "unknown"},
    {"X12NeedsReviewL10n", xliff(), xliff12_state("needs-review-l10n"), "reviewed"},
    {"X12NeedsReviewAdaptation", xliff(), xliff12_state("needs-review-adaptation"), "reviewed"},
    {"X12Other", xliff(), xliff12_state("needs-adaptation"), "unknown"},
    {"X12OwnDraft", xliff(), xliff12_state("x-draft"), "draft"},
    {"X12OwnReviewed", xliff(Mode::kTextStatus), xliff12_state("X-Reviewed"), "reviewed"},
    {"X12OwnRejected", xliff(), xliff12_state("x-rejected"), "rejected"},
    {"X12ToolsOwn", xliff(), xliff12_state("x-checked"), "unknown"},
    {"X2Final", xliff(), xliff2_state("final"), "approved"},
    {"X2Reviewed", xliff(Mode::kTextStatus), xliff2_state("Reviewed"), "reviewed"},
    {"X2Initial", xliff(), xliff2_state("initial"), "new"},
    {"X2Translated", xliff(), xliff2_state("translated"), "translated"},
    {"X2TranslatedText", xliff(Mode::kText), xliff2_state("translated"), "unknown"},
    {"X2Other", xliff(), xliff2_state("signed-off"), "unknown"},
    {"TmxFinalCapitals", tmx(Mode::kTextStatus), tmx_status("x-status", " FINAL "), "approved"},
    {"TmxStatus", tmx(), tmx_status("status", "new"), "new"},
    {"TmxCustomStatus", tmx(), tmx_status("x-Review-Status", "draft"), "draft"},
    {"TmxNotApproved", tmx(), tmx_status("x-status", "not-approved"), "draft"},
    {"TmxUnapproved", tmx(), tmx_status("x-status", "unapproved"), "draft"},
    {"TmxNotapproved", tmx(), tmx_status("x-status", "notapproved"), "draft"},
    {"TmxSignedOff", tmx(), tmx_status("x-status", "signed-off"), "approved"},
    {"TmxReview", tmx(), tmx_status("x-status", "review"), "reviewed"},
    {"TmxComplete", tmx(), tmx_status("x-status", "complete"), "translated"},
    {"TmxRejected", tmx(), tmx_status("x-status", "rejected"), "rejected"},
    {"TmxEmpty", tmx(), tmx_status("x-status", ""), "unknown"},
    {"TmxNotAStatusType", tmx(), tmx_status("x-state", "final"), "unknown"},
    {"TmxTextMode", tmx(Mode::kText), tmx_status("x-status", "final"), "unknown"},
};

INSTANTIATE_TEST_SUITE_P(Variants, StatusMaps, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<StatusCase>& info) {
                           return info.param.name;
                         });

// Has no header, so the source language must come from the caller or from the variants.
const std::string kThreeVariants =
    "<tmx><body><tu><tuv xml:lang='en-US'><seg>Hello</seg></tuv>"
    "<tuv xml:lang='de-DE'><seg>Hallo</seg></tuv><tuv xml:lang='fr-FR'><seg>Salut</seg></tuv>"
    "</tu></body></tmx>";

TEST(TargetPlacement, TmxWithoutCallerTargetListsEveryVariant) {
  ReaderOptions options = tmx();
  // Matches the first variant and so leaves the other two as targets.
  options.source_language = "en-US";
  const auto result = read_ok(kThreeVariants, options);
  const NativeXmlRecord& r = result.records.at(0);
  EXPECT_EQ(r.source, "Hello");
  // Without a requested target the texts are kept as locale and text pairs in document order, and
  // the single target stays absent.
  EXPECT_EQ(r.targets, (StringPairs{{"de-DE", "Hallo"}, {"fr-FR", "Salut"}}));
  EXPECT_FALSE(r.target);
  // These locales were found in the unit, since the document has no header to name them.
  EXPECT_EQ(result.header.target_locales, (std::vector<std::string>{"de-DE", "fr-FR"}));
  // With two target locales there is no single one to report.
  EXPECT_FALSE(result.header.target_locale);
}

TEST(TargetPlacement, TmxWithCallerTargetTakesThatVariant) {
  ReaderOptions options = tmx();
  options.source_language = "en-US";
  // Written unlike the document's de-DE on purpose: both sides have to be normalised before they
  // are compared.
  options.target_language = "de_de";
  const auto result = read_ok(kThreeVariants, options);
  const NativeXmlRecord& r = result.records.at(0);
  // The chosen text goes into target and the pair list stays empty, the reverse of the case
  // without a caller target.
  EXPECT_EQ(r.target, "Hallo");
  EXPECT_TRUE(r.targets.empty());
  // fr-FR is not listed although the unit holds it, because the caller asked for one language
  // only.
  EXPECT_EQ(result.header.target_locales, (std::vector<std::string>{"de-DE"}));
  EXPECT_EQ(result.header.target_locale, "de-DE");
  // Without a matching variant the target is absent, not empty.
  options.target_language = "it";
  // An empty target would mean that a translation exists and is blank, so a missing variant has to
  // leave the optional unset.
  EXPECT_FALSE(read_ok(kThreeVariants, options).records.at(0).target);
}

TEST(TargetPlacement, TmxFirstVariantNamesTheSourceWhenNothingElseDid) {
  // The srclang value *all* names no particular language, so the header does not settle the
  // source.
  const auto result = read_ok(
      "<tmx><header srclang='*all*'/><body><tu><tuv xml:lang='fr'><seg>Salut</seg></tuv>"
      "<tuv xml:lang='en'><seg>Hi</seg></tuv></tu></body></tmx>",
      tmx());
  // The first variant of the unit fills the source locale in the header, and the remaining one
  // becomes a target.
  EXPECT_EQ(result.header.source_locale, "fr");
  EXPECT_EQ(result.records.at(0).source, "Salut");
  EXPECT_EQ(result.records.at(0).targets, (StringPairs{{"en", "Hi"}}));
}

TEST(TargetPlacement, XliffFileTargetLanguageMakesAPair) {
  // The second unit has no target element, to check that the language on the file alone does not
  // produce a pair.
  const auto with_language = read_ok(
      "<xliff version='1.2'><file target-language='de_DE'><body><trans-unit id='a'>"
      "<source>s</source><target>t</target></trans-unit><trans-unit id='b'><source>x</source>"
      "</trans-unit></body></file></xliff>",
      xliff());
  // Keyed by the locale's one spelling, the header's own.
  EXPECT_EQ(with_language.records.at(0).targets, (StringPairs{{"de-DE", "t"}}));
  // With a known target language the text is stored only as a pair, not in target as well.
  EXPECT_FALSE(with_language.records.at(0).target);
  // No target element means neither a pair nor a target, even though the file names a language.
  EXPECT_TRUE(with_language.records.at(1).targets.empty());
  EXPECT_FALSE(with_language.records.at(1).target);
  EXPECT_EQ(with_language.header.target_locales, (std::vector<std::string>{"de-DE"}));
  const auto without = read_ok(
      "<xliff version='1.2'><file><body><trans-unit id='a'><source>s</source><target/>"
      "</trans-unit></body></file></xliff>",
      xliff());
  // An empty target element is present, so the value is an empty string and not absent. Without a
  // language there is no key for a pair, which is why it goes into target.
  EXPECT_EQ(without.records.at(0).target, "");
  EXPECT_TRUE(without.records.at(0).targets.empty());
}

TEST(TargetPlacement, Xliff2LanguagesFromRootAndCaller) {
  ReaderOptions options = xliff();
  // Differs from the root's trgLang so that the two sources of the language compete.
  options.target_language = "de";
  const auto result = read_ok(
      "<xliff version='2.0' srcLang='en' trgLang='fr'><file id='f'><unit id='u'><segment>"
      "<source>s</source><target>t</target></segment></unit></file></xliff>",
      options);
  // Both languages are listed, the caller's first, and two entries rule out a single
  // target_locale.
  EXPECT_EQ(result.header.target_locales, (std::vector<std::string>{"de", "fr"}));
  EXPECT_FALSE(result.header.target_locale);
  // The text is filed under the caller's language alone and not repeated under fr.
  EXPECT_EQ(result.records.at(0).targets, (StringPairs{{"de", "t"}}));
}

// One document with its expected outcome per mode; what counts as complex depends on how much of
// the unit that mode has to keep.
struct ComplexCase {
  std::string name;
  ReaderOptions options;
  std::string document;
  bool full_complex;  // in full mode
  bool text_complex;  // in text mode (text_status behaves the same)
};

class ComplexTriggers : public testing::TestWithParam<ComplexCase> {};

// The mode in the row's options is overwritten by the loop, so a row only chooses the format.
TEST_P(ComplexTriggers, ApplyPerMode) {
  ReaderOptions options = GetParam().options;
  for (const Mode mode : {Mode::kFull, Mode::kText, Mode::kTextStatus}) {
    options.mode = mode;
    const auto result = read_ok(GetParam().document, options);
    const bool expected = mode == Mode::kFull ? GetParam().full_complex : GetParam().text_complex;
    ASSERT_EQ(result.records.size(), 1u);
    // The mode is printed as a number because the loop gives a failure no other hint of which mode
    // it was in.
    EXPECT_EQ(result.records[0].is_complex, expected) << static_cast<int>(mode);
    // A fragment exists exactly when the unit is complex; a plain unit must not carry one.
    EXPECT_EQ(result.records[0].fragment.has_value(), expected);
  }
}

// The attributes are appended straight after the tag name, so a non-empty argument must start with
// a space.
std::string tmx_unit(const std::string& tu_attributes, const std::string& inside) {
  return "<tmx><header srclang='en'/><body><tu" + tu_attributes + ">" + inside +
         "<tuv xml:lang='en'><seg>s</seg></tuv></tu></body></tmx>";
}
// Here inside has to bring the source element too, unlike tmx_unit, which adds its own variant.
// Attributes need their leading space again.
std::string x12_unit(const std::string& attributes, const std::string& inside) {
  return "<xliff version='1.2'><file><body><trans-unit id='a'" + attributes + ">" + inside +
         "</trans-unit></body></file></xliff>";
}
// unit_inside lands in the unit before the segment, where notes belong; inside goes into the
// segment itself.
std::string x2_unit(const std::string& unit_inside, const std::string& attributes,
                    const std::string& inside) {
  return "<xliff version='2.0'><file><unit id='u'>" + unit_inside + "<segment" + attributes + ">" +
         inside + "</segment></unit></file></xliff>";
}

// Text modes treat a unit as complex only for inline markup or a variant without a language. Full
// mode also does so for additional attributes, notes, props and other elements. The rows with
// false in both columns mark the border: namespace declarations, srclang, xml:space, approved and
// the usual segment attributes do not count, and a note holding just a space counts as no note.
const ComplexCase kComplexCases[] = {
    {"TmxPlain", tmx(), tmx_unit(" tuid='1'", ""), false, false},
    {"TmxSourceLanguage", tmx(), tmx_unit(" tuid='1' srclang='en'", ""), false, false},
    {"TmxCreationDate", tmx(), tmx_unit(" creationdate='20200101T000000Z'", ""), true, false},
    {"TmxNamespaceDeclarationOnly", tmx(), tmx_unit(" xmlns:x='u'", ""), false, false},
    {"TmxNote", tmx(), tmx_unit("", "<note>n</note>"), true, false},
    {"TmxProp", tmx(), tmx_unit("", "<prop type='x'>v</prop>"), true, false},
    {"TmxOtherElement", tmx(), tmx_unit("", "<x/>"), true, false},
    {"TmxInlineMarkup", tmx(),
     "<tmx><header srclang='en'/><body><tu><tuv xml:lang='en'><seg>a<bpt i='1'>&lt;b&gt;</bpt>"
     "</seg></tuv></tu></body></tmx>",
     true, true},
    {"TmxVariantWithoutLanguage", tmx(), "<tmx><body><tu><tuv><seg>s</seg></tuv></tu></body></tmx>",
     true, true},
    {"X12Plain", xliff(), x12_unit(" xml:space='preserve'", "<source>s</source>"), false, false},
    {"X12Approved", xliff(), x12_unit(" approved='yes'", "<source>s</source>"), false, false},
    {"X12OtherAttribute", xliff(), x12_unit(" translate='no'", "<source>s</source>"), true, false},
    {"X12Note", xliff(), x12_unit("", "<source>s</source><note>n</note>"), true, false},
    {"X12ContextGroup", xliff(), x12_unit("", "<source>s</source><context-group/>"), true, false},
    {"X12Inline", xliff(), x12_unit("", "<source>a<g id='1'>b</g></source>"), true, true},
    {"X2Plain", xliff(),
     x2_unit("", " id='s' state='final' subState='x' canResegment='no'", "<source>s</source>"),
     false, false},
    {"X2UnitNote", xliff(), x2_unit("<notes><note>n</note></notes>", "", "<source>s</source>"),
     true, false},
    {"X2EmptyUnitNote", xliff(), x2_unit("<notes><note> </note></notes>", "", "<source>s</source>"),
     false, false},
    {"X2Inline", xliff(), x2_unit("", "", "<source>a<ph id='1'/></source>"), true, true},
    {"X2OtherAttribute", xliff(), x2_unit("", " foo='1'", "<source>s</source>"), true, false},
};

// The name generator puts the row name into the test name, while the mode inside the loop shows
// only in the failure text.
INSTANTIATE_TEST_SUITE_P(Modes, ComplexTriggers, testing::ValuesIn(kComplexCases),
                         [](const testing::TestParamInfo<ComplexCase>& info) {
                           return info.param.name;
                         });

// A unit with inline markup is complex even in text mode, but its source must still be usable as
// plain text.
TEST(ComplexUnits, InlineMarkupKeepsItsTextInTheSource) {
  const auto result = read_ok(
      "<tmx><header srclang='en'/><body><tu><tuv xml:lang='en'><seg>a<bpt i='1'>&lt;b&gt;</bpt>c"
      "</seg></tuv></tu></body></tmx>",
      tmx(Mode::kText));
  // The content of bpt is decoded and stays in its place between a and c; only the bpt tags
  // disappear.
  EXPECT_EQ(result.records.at(0).source, "a<b>c");
}

TEST(HeaderMetadata, TmxHeaderAttributesAndProperties) {
  // Mixes values that must be kept, cleaned or dropped: padding around the tool name, an empty
  // version, an empty prop, an empty note, a prop without a type, and a ude element.
  const auto result = read_ok(
      "<tmx version='1.4b'><header srclang='en_us' tgtlang='pl' creationtool=' Tool '"
      " creationtoolversion='' creationdate='20240101T000000Z' adminlang='en' datatype='xml'"
      " segtype='block' o-tmf='abc'><prop type='x-Foo Bar'></prop><note></note><note>n</note>"
      "<prop>v</prop><ude name='u'><map unicode='#xE000'/></ude></header><body/></tmx>",
      tmx());
  const ReaderHeader& h = result.header;
  EXPECT_EQ(h.version, "1.4b");
  // en_us is normalised to en-US, and the next field holds only its language part.
  EXPECT_EQ(h.source_locale, "en-US");
  EXPECT_EQ(h.source_language, "en");
  EXPECT_EQ(h.target_locale, "pl");
  // Trimmed here, while the tool_name entry below keeps the spaces as written.
  EXPECT_EQ(h.export_origin, "Tool");
  EXPECT_EQ(h.export_timestamp, "20240101T000000Z");
  // The prop type x-Foo Bar is lowered and its dash and space become underscores. An empty prop is
  // kept with an empty value, but an empty note is dropped, so property.note comes from the second
  // one. A prop without a type is filed as unknown. The empty tool version and the ude element
  // leave no entry.
  EXPECT_EQ(h.extensions, (StringMap{{"input_format", "tmx"},
                                     {"admin_locale", "en"},
                                     {"data_type", "xml"},
                                     {"segmentation", "block"},
                                     {"translation_memory_format", "abc"},
                                     {"tool_name", " Tool "},
                                     {"property.x_foo_bar", ""},
                                     {"property.note", "n"},
                                     {"property.unknown", "v"}}));
}

// When the caller names both languages, nothing of the TMX header is read, not just its languages.
TEST(HeaderMetadata, CallerLanguagesSkipTheTmxHeader) {
  ReaderOptions options = tmx();
  options.source_language = "de";
  options.target_language = "FR_ca";
  const auto result = read_ok(
      "<tmx><header srclang='en' tgtlang='pl' creationtool='T'><prop type='a'>b</prop></header>"
      "<body/></tmx>",
      options);
  // The caller's de wins over the header's en, and FR_ca is normalised just like a value from a
  // document.
  EXPECT_EQ(result.header.source_locale, "de");
  EXPECT_EQ(result.header.target_locales, (std::vector<std::string>{"fr-CA"}));
  // Empty, and neither T from the header nor the unknown_origin used for a header without a tool.
  EXPECT_EQ(result.header.export_origin, "");
  // Even input_format, which is set when the header is read, is missing here.
  EXPECT_TRUE(result.header.extensions.empty());
}

TEST(HeaderMetadata, DefaultsWithoutHeaderAttributes) {
  // The header element is present but bare: it is read, so the defaults below apply, unlike when
  // the header is skipped.
  const auto tmx_result = read_ok("<tmx><header/><body/></tmx>", tmx());
  EXPECT_EQ(tmx_result.header.version, "1.4");
  EXPECT_EQ(tmx_result.header.export_origin, "unknown_origin");
  // Has no version, so the reader falls back to 1.2 and reports it both in the version field and
  // in the extensions.
  const auto xliff_result = read_ok("<xliff><file/></xliff>", xliff());
  EXPECT_EQ(xliff_result.header.version, "1.2");
  EXPECT_EQ(xliff_result.header.extensions,
            (StringMap{{"input_format", "xliff"}, {"xliff_version", "1.2"}}));
}

// The value <absent> in normalized stands for no locale at all.
struct LocaleCase {
  std::string given;
  std::string normalized;
};

class LocaleCodes : public testing::TestWithParam<LocaleCase> {};

// BCP 47 case conventions: language lower, region upper, script title case.
TEST_P(LocaleCodes, AreNormalisedOneWay) {
  ReaderOptions options = tmx();
  // The document has neither a header nor units, so this option is the only thing that can set the
  // source locale.
  options.source_language = GetParam().given;
  // value_or separates an absent locale from one that is present but empty; a plain default of ""
  // would hide the difference.
  EXPECT_EQ(read_ok("<tmx><body/></tmx>", options).header.source_locale.value_or("<absent>"),
            GetParam().normalized);
}

// A four-letter part is taken as a script, so hant becomes Hant while tw becomes TW. Parts made of
// digits, such as 419 or 1996, stay as they are. Underscores turn into dashes. An empty string and
// *all* name no language, so they leave the locale unset.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleCodes,
    testing::Values(LocaleCase{"EN_us", "en-US"}, LocaleCase{"zh-hant-tw", "zh-Hant-TW"},
                    LocaleCase{"sr_latn_rs", "sr-Latn-RS"}, LocaleCase{"es-419", "es-419"},
                    LocaleCase{"de-DE-1996", "de-DE-1996"}, LocaleCase{"", "<absent>"},
                    LocaleCase{"*all*", "<absent>"}));

}  // namespace
}  // namespace pavix::tmx_xliff
