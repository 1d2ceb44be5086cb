// The generic TMX/XLIFF document writer over a real file: the bytes of small documents, the
// writer's own target choice for units it is handed as read, and documents it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "file_output/buffered_file.hpp"
#include "file_output/output_failure.hpp"
#include "pavix/common/errors.hpp"
#include "xml_output/document_writer.hpp"

namespace pavix::xml_output {
namespace {

// The framework builds a new fixture for each test, so changes that a test makes to `header_` do
// not reach the others.
class DocumentWriter : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name together keep the directories of tests that run at the same
    // time apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("xml-writer-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    header_.source_locale = "en";
    header_.target_locale = "pt-BR";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path() const { return (dir_ / "out.xml").string(); }
  std::string read() const {
    // Binary mode keeps line ends as they are in the file, which the byte-for-byte comparisons
    // depend on.
    std::ifstream in(path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::string write(XmlKind kind, const XmlUnit& unit, bool include_empty = true) {
    // Declared before the writer that uses it, so it is also destroyed after it.
    file_output::BufferedFile file(path());
    XmlDocumentWriter writer(file, kind, header_, "plaintext");
    writer.write_unit(unit, include_empty);
    // Has to come before `read`: it completes the document while `file` is still open. When
    // `write_unit` throws, this is never reached.
    writer.finish();
    return read();
  }

  std::filesystem::path dir_;
  unit::ReaderHeader header_;
};

// The chosen target ends in a carriage return, so its unit keeps white space as written.
TEST_F(DocumentWriter, XliffPicksTheNormalisedTargetLocaleOfAUnitAsRead) {
  // The `false` leaves the choice of target to the writer. It matches `pt_br` to the header's
  // `pt-BR` in spite of case and separator, and XLIFF leaves out the French text.
  XmlUnit unit{"u1", "a<b", {{"fr", "x"}, {"pt_br", "Olá\r"}}, "reviewed", std::nullopt, false, {}};
  // The carriage return is written as `&#13;` because an XML parser would turn a raw one into a
  // line feed.
  EXPECT_EQ(write(XmlKind::xliff, unit),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xliff "
            "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\"><file "
            "original=\"pavix\" datatype=\"plaintext\" source-language=\"en\" "
            "target-language=\"pt-BR\"><header/><body><trans-unit id=\"u1\" "
            "xml:space=\"preserve\"><source>a&lt;b</source>"
            "<target state=\"x-reviewed\">Olá&#13;</target></trans-unit></body></file>"
            "</xliff>\n");
}

// The state of the target of each status, and the state a unit keeps while its status is the
// one that state was read as: the XLIFF target's `state`, and TMX's "x-xliff-state" beside the
// status.
struct StateCase {
  const char* status;
  const char* kept;         // the unit's "xliff_state", or null
  const char* xliff_state;  // null: no attribute
  const char* tmx_kept;     // null: no property
};

// The same kept state can win or lose: needs-review-translation is written while the status is
// translated, but gives way to "final" once the status is approved. Likewise x-Checked holds only
// beside "unknown".
const StateCase kStateCases[] = {
    {"new", nullptr, "new", nullptr},
    {"draft", nullptr, "x-draft", nullptr},
    {"translated", nullptr, "translated", nullptr},
    {"reviewed", nullptr, "x-reviewed", nullptr},
    {"approved", nullptr, "final", nullptr},
    {"rejected", nullptr, "x-rejected", nullptr},
    {"unknown", nullptr, nullptr, nullptr},
    {"translated", "needs-review-translation", "needs-review-translation",
     "needs-review-translation"},
    {"reviewed", "needs-review-l10n", "needs-review-l10n", "needs-review-l10n"},
    {"new", "new", "new", "new"},
    {"unknown", "x-Checked", "x-Checked", "x-Checked"},
    // A status set since says what became of the translation.
    {"approved", "needs-review-translation", "final", nullptr},
    {"translated", "x-Checked", "translated", nullptr},
};

TEST_F(DocumentWriter, EachStatusAndKeptStateIsWrittenAsItReadsBack) {
  for (const StateCase& row : kStateCases) {
    XmlUnit unit{"u", "s", {}, row.status, "t", true, {}};
    // Added only when the row has a state, so null rows test a unit without the property.
    if (row.kept) unit.properties.emplace("xliff_state", row.kept);
    const std::string xliff = write(XmlKind::xliff, unit);
    // The search string runs on into the text "t", so in the row without a state it matches only a
    // target that has no attribute at all.
    const std::string target = row.xliff_state
                                   ? "<target state=\"" + std::string(row.xliff_state) + "\">t"
                                   : std::string("<target>t");
    EXPECT_NE(xliff.find(target), std::string::npos) << row.status << " " << xliff;
    // Writes to the same path again; the XLIFF bytes were already copied into a string.
    const std::string tmx = write(XmlKind::tmx, unit);
    const std::string kept_property = "<prop type=\"x-xliff-state\">";
    if (row.tmx_kept) {
      EXPECT_NE(tmx.find(kept_property + row.tmx_kept + "</prop>"), std::string::npos) << tmx;
    } else {
      EXPECT_EQ(tmx.find(kept_property), std::string::npos) << tmx;
    }
  }
}

TEST_F(DocumentWriter, XliffRefusesTwoTargetsForTheDocumentLocale) {
  // Both spellings mean the document's pt-BR, so the writer has no ground for choosing one. The
  // quote in the id shows that the message escapes it.
  XmlUnit unit{"u\"1", "s", {{"pt_br", "a"}, {"pt-BR", "b"}}, "unknown", std::nullopt, false, {}};
  try {
    write(XmlKind::xliff, unit);
    FAIL();
  } catch (const ValueError& error) {
    EXPECT_STREQ(error.what(), "translation unit \"u\\\"1\" has duplicate targets for pt-BR");
  }
  EXPECT_FALSE(std::filesystem::exists(path()));  // nothing reaches the target
}

TEST_F(DocumentWriter, XliffWritesTheCallersChoiceAsItIs) {
  // The same two targets as in the refusal above, but `true` says that the caller has chosen, and
  // `nullopt` that the choice is no target. So there is no error and no `<target>`. The empty
  // `unit_id` gives way to the unit's own id, and `space` becomes `xml:space`.
  XmlUnit unit{"u",          "s",  {{"pt_br", "a"}, {"pt-BR", "b"}},        "unknown",
               std::nullopt, true, {{"unit_id", ""}, {"space", "preserve"}}};
  const std::string out = write(XmlKind::xliff, unit);
  EXPECT_NE(out.find("<trans-unit id=\"u\" xml:space=\"preserve\"><source>s</source></trans-unit>"),
            std::string::npos)
      << out;
}

TEST_F(DocumentWriter, TmxVariantsAndTheEmptyTargetSwitch) {
  header_.export_timestamp = "20240101T000000Z";
  // Only keys starting with "property." become `<prop>` elements, without that prefix and in
  // sorted order, so a comes before b. `tool_name` ends up in `creationtool`.
  header_.extensions = {{"property.b", "2"}, {"property.a", "1\t"}, {"tool_name", "t"}};
  // "legacy" has no locale of its own and is written under the header's target locale, ahead of
  // the listed targets. The recorded `unit_id` replaces "u" as the `tuid`.
  XmlUnit unit{"u", "s", {{"de", ""}, {"fr", "f"}}, "draft", "legacy", false, {{"unit_id", "id"}}};
  EXPECT_EQ(write(XmlKind::tmx, unit),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tmx version=\"1.4\"><header "
            "creationtool=\"t\" creationtoolversion=\"0.1\" segtype=\"sentence\" o-tmf=\"pavix\" "
            "adminlang=\"en\" srclang=\"en\" datatype=\"text\" creationdate=\"20240101T000000Z\">"
            "<prop type=\"a\">1\t</prop><prop type=\"b\">2</prop></header><body><tu tuid=\"id\">"
            "<prop type=\"x-status\">draft</prop><tuv xml:lang=\"en\"><seg>s</seg></tuv>"
            "<tuv xml:lang=\"pt-BR\"><seg>legacy</seg></tuv><tuv xml:lang=\"de\"><seg></seg></tuv>"
            "<tuv xml:lang=\"fr\"><seg>f</seg></tuv></tu></body></tmx>\n");
  // With empty targets switched off, the German variant, whose text is empty, is dropped.
  const std::string without_empty = write(XmlKind::tmx, unit, false);
  EXPECT_EQ(without_empty.find("xml:lang=\"de\""), std::string::npos);
}

// An empty recorded id would repeat across units; XLIFF takes the unit's own unique id.
TEST_F(DocumentWriter, TmxLeavesAnEmptyTuidOutXliffFallsBackToTheUnitId) {
  XmlUnit unit{"u", "s", {}, "unknown", std::nullopt, true, {{"unit_id", ""}}};
  // A status of "unknown" writes no property, so the first variant follows `<tu>` directly, and
  // any `tuid` would break the match.
  EXPECT_NE(write(XmlKind::tmx, unit).find("<tu><tuv"), std::string::npos);
  EXPECT_NE(write(XmlKind::xliff, unit).find("<trans-unit id=\"u\">"), std::string::npos);
}

TEST_F(DocumentWriter, Refusals) {
  XmlUnit unit{"u", "s", {}, "unknown", "legacy", false, {}};
  // Without a target locale there is no language to write the legacy text under. Removing the
  // source locale as well, below, makes both formats refuse.
  header_.target_locale.reset();
  EXPECT_THROW(write(XmlKind::tmx, unit), ValueError);
  header_.source_locale.reset();
  EXPECT_THROW(write(XmlKind::xliff, unit), ValueError);
  EXPECT_THROW(write(XmlKind::tmx, unit), ValueError);
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(DocumentWriter, OutputFailures) {
  // The constructor itself reports the failure; it does not create missing directories.
  EXPECT_THROW(file_output::BufferedFile((dir_ / "missing" / "x").string()),
               file_output::OutputFailure);
  try {
    // The explicit length keeps the NUL in the name. Passed on as a C string, the path would end
    // at "a" and a different file would be opened.
    file_output::BufferedFile file(std::string("a\0b", 3));
    FAIL();
  } catch (const file_output::OutputFailure& failure) {
    EXPECT_EQ(failure.text, "file name contained an unexpected NUL byte");
  }
}

}  // namespace
}  // namespace pavix::xml_output
