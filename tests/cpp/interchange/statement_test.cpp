// Statement lines, the form and value checks of the record decoder, unknown and repeated
// entries, the quoted display form and the name lists.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"
#include "interchange/display_form.hpp"
#include "interchange/statement_checks.hpp"
#include "interchange/vocabularies.hpp"

namespace pavix::interchange {
namespace {

using testing_support::on_line_3;

struct StatementCase {
  const char* name;
  std::string line;
  std::string expected;
};

class Statements : public testing::TestWithParam<StatementCase> {};

// Rows that differ just in spacing expect the same rendering, which shows that spaces around the
// operator and the key leave no trace in the statement.
TEST_P(Statements, ParseToTheirFormOrTheExactDiagnostic) {
  EXPECT_EQ(on_line_3(GetParam().line), GetParam().expected);
}

// What follows the name decides the form: `=` makes a property, `{` a block, and a quoted key
// needs one of the two after it. Just the space character separates, so a tab or carriage return
// after the name is an error in its own column. Where the line ends too early, the column is one
// past the last character: `name` fails at column 5. A lone `}` is not a statement, so a caller
// that expects the end of a block has to recognise it before calling the parser.
INSTANTIATE_TEST_SUITE_P(
    Interchange, Statements,
    testing::Values(
        StatementCase{"property", "name = 1", "property name = 1"},
        StatementCase{"property_without_spaces", "name=1", "property name = 1"},
        StatementCase{"property_with_wide_spaces", "name  =  1", "property name = 1"},
        StatementCase{"named_property", R"(ext "k" = "v")", R"(named property ext "k" = "v")"},
        StatementCase{"named_property_tight", R"(ext"k"=v)", R"(named property ext "k" = v)"},
        StatementCase{"block", "name {", "block name"},
        StatementCase{"block_tight", "name{", "block name"},
        StatementCase{"block_with_trailing_spaces", "name {  ", "block name"},
        StatementCase{"named_block", R"(unit "u\"1" {)", R"(named block unit "u\"1")"},
        StatementCase{"named_block_tight", R"(unit"u"{)", R"(named block unit "u")"},
        StatementCase{"identifier_characters", "a.b-c_d = 2", "property a.b-c_d = 2"},
        StatementCase{"indented", "    deep = 2", "property deep = 2"},
        StatementCase{"name_alone", "name",
                      "PVX014 at line 3, column 5: expected `{`, `=`, or a quoted key"},
        StatementCase{"tab_is_not_a_space", "name\t= 1",
                      "PVX014 at line 3, column 5: expected `{`, `=`, or a quoted key"},
        StatementCase{"cr_is_not_a_space", "name\r= 1",
                      "PVX014 at line 3, column 5: expected `{`, `=`, or a quoted key"},
        StatementCase{"other_character_after_name", "name : 1",
                      "PVX014 at line 3, column 6: expected `{`, `=`, or a quoted key"},
        StatementCase{"key_without_operator", R"(name "k")",
                      "PVX014 at line 3, column 9: expected `{` or `=`"},
        StatementCase{"key_then_other", R"(name "k" : 1)",
                      "PVX014 at line 3, column 10: expected `{` or `=`"},
        StatementCase{"bad_key", R"(name "\k" = 1)",
                      "PVX011 at line 3, column 7: invalid JSON escape `\\k`"},
        StatementCase{"trailing_after_value", R"(name = "a" x)",
                      "PVX014 at line 3, column 12: unexpected trailing content"},
        StatementCase{"trailing_after_brace", "name { x",
                      "PVX014 at line 3, column 8: unexpected trailing content"},
        StatementCase{"trailing_after_named_brace", R"(n "l" {})",
                      "PVX014 at line 3, column 8: unexpected trailing content"},
        StatementCase{"trailing_tab_reaches_the_parser", "name = 1\t",
                      "PVX014 at line 3, column 9: unexpected trailing content"},
        StatementCase{"name_starting_with_digit", "1name = 2",
                      "PVX014 at line 3, column 1: expected identifier"},
        StatementCase{"indented_name_starting_with_digit", "  1name = 2",
                      "PVX014 at line 3, column 3: expected identifier"},
        StatementCase{"closing_brace_is_no_statement", "}",
                      "PVX014 at line 3, column 1: expected identifier"}),
    [](const auto& info) { return std::string(info.param.name); });

Statement parsed(std::string_view line_text) {
  auto outcome = examine_line(line_text, 9, 0);
  auto statement = parse_interchange_statement(std::get<LineContext>(outcome));
  // Not ASSERT_TRUE, which contains a plain `return` and compiles just in functions returning
  // void.
  EXPECT_TRUE(statement.ok());
  return std::move(statement).value();
}

TEST(Interchange, StatementSpanCoversTheContent) {
  const Statement s = parsed("  titulo = \"\xC3\xA9\"   ");
  // The span starts at the content, after two spaces of indentation: column 3, offset 2.
  EXPECT_EQ(s.span.start, (TextPosition{9, 3, 2}));
  // Trailing spaces are left out. Fifteen bytes but fourteen characters come before the end, so
  // column and offset are both 15: the two-byte letter makes up for columns starting at 1.
  EXPECT_EQ(s.span.end, (TextPosition{9, 15, 15}));
}

// Rows have no name here, so GoogleTest numbers the tests by position in the table, and inserting
// a row renumbers those after it.
struct FormCase {
  const char* line;
  std::size_t expected_form;  // 0 property, 1 named property, 2 block, 3 named block
  std::string expected;       // the payload, or the diagnostic of the check
};

// Runs the check for `form` on the statement; the payload written, or the diagnostic.
std::string check_form(Statement statement, std::size_t form) {
  // Each branch moves the statement into one check, so it must not be read again afterwards. The
  // branches bring differing result types down to one string.
  switch (form) {
    case 0: {
      auto value = expect_property(std::move(statement));
      if (!value.ok()) return diagnostic_text(value.error());
      std::string out;
      append_property_value(out, value.value());
      return out;
    }
    case 1: {
      auto pair = expect_named_property(std::move(statement));
      if (!pair.ok()) return diagnostic_text(pair.error());
      // The key is added as decoded, without quotes, while the value is in its written form: `ext
      // "k" = "v"` gives k="v".
      std::string out = pair.value().first + "=";
      append_property_value(out, pair.value().second);
      return out;
    }
    case 2: {
      // A block has no payload, so this check returns an optional diagnostic: empty means success,
      // the reverse of the `ok()` tests in the other branches.
      auto failure = expect_block(std::move(statement));
      return failure ? diagnostic_text(*failure) : "block";
    }
    // Stands for form 3, and takes any larger number too, so a mistyped form in a row would run
    // this check without notice.
    default: {
      auto label = expect_named_block(std::move(statement));
      return label.ok() ? label.value() : diagnostic_text(label.error());
    }
  }
}

class FormChecks : public testing::TestWithParam<FormCase> {};

TEST_P(FormChecks, ReturnThePayloadOrNameTheExpectedForm) {
  EXPECT_EQ(check_form(parsed(GetParam().line), GetParam().expected_form), GetParam().expected);
}

// The message begins with the statement's own name and the column is that of its content, so the
// indented title is reported at column 3. Forms are not interchangeable: a key where none is
// expected fails, and so does a missing one.
INSTANTIATE_TEST_SUITE_P(
    Interchange, FormChecks,
    testing::Values(
        FormCase{"title = 1", 0, "1"},
        FormCase{"  title \"x\" = 1", 0, "PVX014 at line 9, column 3: title must be a property"},
        FormCase{"ext \"k\" = \"v\"", 1, "k=\"v\""},
        FormCase{"ext = \"v\"", 1, "PVX014 at line 9, column 1: ext must be a named property"},
        FormCase{"meta {", 2, "block"},
        FormCase{"meta \"m\" {", 2, "PVX014 at line 9, column 1: meta must be a block"},
        FormCase{"unit \"u1\" {", 3, "u1"},
        FormCase{"unit {", 3, "PVX014 at line 9, column 1: unit must be a named block"}));

struct KindCase {
  const char* line;           // a property
  std::size_t expected_kind;  // 0 quoted string, 1 decimal integer, 2 enum identifier, 3 array
  std::string expected;
};

// The names title, count, status and locales are passed in and appear in the message. The property
// in the rows is called `v`, so the message shows the name comes from the caller, as does the
// position through `span`.
std::string check_kind(PropertyValue value, std::size_t kind, const TextSpan& span) {
  switch (kind) {
    case 0: {
      auto r = expect_quoted_string(std::move(value), "title", span);
      return r.ok() ? r.value() : diagnostic_text(r.error());
    }
    case 1: {
      auto r = expect_decimal_integer(std::move(value), "count", span);
      return r.ok() ? std::to_string(r.value()) : diagnostic_text(r.error());
    }
    case 2: {
      auto r = expect_enum_identifier(std::move(value), "status", span);
      return r.ok() ? r.value() : diagnostic_text(r.error());
    }
    default: {
      auto r = expect_string_array(std::move(value), "locales", span);
      if (!r.ok()) return diagnostic_text(r.error());
      std::string joined;
      // The mark closes an item instead of separating two, so an empty array gives an empty text
      // and an array with one empty string gives ";".
      for (const auto& item : r.value()) joined += item + ";";
      return joined;
    }
  }
}

class KindChecks : public testing::TestWithParam<KindCase> {};

TEST_P(KindChecks, ReturnThePayloadOrNameTheExpectedKind) {
  Statement statement = parsed(GetParam().line);
  // Copied before the statement is moved into expect_property below, after which its members may
  // no longer be relied on.
  const TextSpan span = statement.span;
  auto value = expect_property(std::move(statement));
  // Fatal, because the next line takes the value out of the result.
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(check_kind(std::move(value).value(), GetParam().expected_kind, span),
            GetParam().expected);
}

// No kind is converted into another: the quoted "4" is not an integer, the quoted "draft" is not
// an enum identifier, and a bare `fr` is not taken as an array of one item.
INSTANTIATE_TEST_SUITE_P(
    Interchange, KindChecks,
    testing::Values(
        KindCase{"v = \"t\"", 0, "t"},
        KindCase{"v = 12", 0, "PVX017 at line 9, column 1: title requires a quoted string"},
        KindCase{"v = -4", 1, "-4"},
        KindCase{"v = \"4\"", 1, "PVX017 at line 9, column 1: count requires a decimal integer"},
        KindCase{"v = draft", 2, "draft"},
        KindCase{"v = \"draft\"", 2,
                 "PVX017 at line 9, column 1: status requires a enum identifier"},
        KindCase{"v = [\"fr\", \"de\"]", 3, "fr;de;"},
        KindCase{"v = fr", 3, "PVX017 at line 9, column 1: locales requires a JSON string array"}));

TEST(Interchange, UnknownAndRepeatedEntries) {
  const Statement colour = parsed("    colour = 1");
  // The second argument names the place and closes the message. The name of the field is read from
  // the statement, and so is the span.
  const SyntaxDiagnostic unknown = unknown_field_error(colour, "target tags");
  EXPECT_EQ(diagnostic_text(unknown),
            "PVX010 at line 9, column 5: unknown field or block \"colour\" in target tags");
  EXPECT_EQ(unknown.span, colour.span);

  SeenFieldNames seen;
  // An empty result means the name was new. The call also records it, and the repeat below depends
  // on that.
  EXPECT_FALSE(check_duplicate_field(seen, "source", colour.span));
  // Names are compared with their case, so this one does not count as a repeat.
  EXPECT_FALSE(check_duplicate_field(seen, "Source", colour.span));
  auto repeated = check_duplicate_field(seen, "source", colour.span);
  ASSERT_TRUE(repeated);
  EXPECT_EQ(diagnostic_text(*repeated), "PVX009 at line 9, column 5: duplicate field \"source\"");
  // This function builds the diagnostic without consulting `seen`: the caller has already found
  // the repeat and says what kind of key it was.
  EXPECT_EQ(duplicate_key_error("target locale", "fr", colour.span).message,
            "duplicate target locale \"fr\"");
  EXPECT_EQ(duplicate_key_error("tag key", "a\"b", colour.span).kind, DiagnosticKind::duplicate);
}

// The log answers two questions: `entries()` keeps all pushes in order, repeats included, while
// `latest` finds the last push under a name.
TEST(Interchange, FieldPositionLogKeepsOrderAndIndexesTheLatest) {
  FieldPositionLog log;
  const TextSpan first = parsed("a = 1").span;
  const TextSpan second = parsed("  b = 1").span;
  push_ordered_field(log, "a", 1, first);
  push_ordered_field(log, "b", 2, second);
  push_ordered_field(log, "a", 3, second);
  // Fatal, because the entries are read by index below.
  ASSERT_EQ(log.entries().size(), 3u);
  EXPECT_EQ(log.entries()[0].name, "a");
  // The first entry keeps its own span although "a" was pushed again with another.
  EXPECT_EQ(log.entries()[0].span, first);
  EXPECT_EQ(log.latest("a")->kind, 3);
  EXPECT_EQ(log.latest("b")->span, second);
  // An unknown name gives a null pointer, so callers must test the result before using it.
  EXPECT_EQ(log.latest("c"), nullptr);
}

struct DisplayCase {
  std::string text;
  std::string expected;
};

class DisplayForm : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayForm, EscapesExactlyTheUnprintable) {
  EXPECT_EQ(quoted_display_form(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Interchange, DisplayForm,
    testing::Values(
        DisplayCase{"colour", "\"colour\""}, DisplayCase{"a\"b\\c", R"("a\"b\\c")"},
        DisplayCase{"\t\r\n", R"("\t\r\n")"}, DisplayCase{std::string("a\0b", 3), R"("a\0b")"},
        DisplayCase{"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        DisplayCase{"caf\xC3\xA9 \xE6\x97\xA5", "\"caf\xC3\xA9 \xE6\x97\xA5\""},  // letters
        DisplayCase{"\xC2\xA0", "\"\xC2\xA0\""},       // no-break space: a space separator
        DisplayCase{"\xE2\x80\x8B", R"("\u{200b}")"},  // zero-width space: format
        DisplayCase{"\xE2\x80\xA8", R"("\u{2028}")"},  // line separator
        DisplayCase{"\xEE\x80\x80", R"("\u{e000}")"},  // private use
        DisplayCase{"\xCD\xB8", R"("\u{378}")"},       // unassigned
        DisplayCase{"\xCC\x81\xF0\x9F\x98\x80", "\"\xCC\x81\xF0\x9F\x98\x80\""},  // mark, symbol
        DisplayCase{"\xFF", R"("\u{fffd}")"}));

// Names and numbers are tied by position alone, so inserting a name before others would shift
// their numbers; the expectations pin them.
TEST(Interchange, NameListsMapByPositionAndExactly) {
  EXPECT_EQ(parse_tag_kind("placeholder.standalone"), std::optional<std::uint8_t>(60));
  EXPECT_EQ(tag_kind_name(60), "placeholder.standalone");
  EXPECT_EQ(parse_tag_kind("a.open"), std::optional<std::uint8_t>(0));
  EXPECT_EQ(tag_kind_name(0), "a.open");
  EXPECT_EQ(parse_tag_kind("A.open"), std::nullopt);
  // The highest tag kind is 60. One past it gives an empty name and not an error.
  EXPECT_EQ(tag_kind_name(61), "");
  // The round trip also proves the names distinct: if two kinds shared a name, parsing could
  // return just one of them and the other would fail.
  for (std::uint8_t kind = 0; kind < 61; ++kind) {
    EXPECT_EQ(parse_tag_kind(tag_kind_name(kind)), std::optional<std::uint8_t>(kind));
  }
  // The index in this array is the expected number, so `draft` must parse to 1 and `unknown` to 6.
  const char* statuses[] = {"new",      "draft",    "translated", "reviewed",
                            "approved", "rejected", "unknown"};
  for (std::uint8_t i = 0; i < 7; ++i) {
    EXPECT_EQ(parse_translation_status(statuses[i]), std::optional<std::uint8_t>(i));
  }
  EXPECT_EQ(parse_translation_status("Draft"), std::nullopt);
  // The lookup does not trim: a leading space makes the name unknown.
  EXPECT_EQ(parse_translation_status(" draft"), std::nullopt);
  // The order is again the numbering, with `generic` at 0 ahead of the six plural categories.
  const char* categories[] = {"generic", "zero", "one", "two", "few", "many", "other"};
  for (std::uint8_t i = 0; i < 7; ++i) {
    EXPECT_EQ(parse_plural_category(categories[i]), std::optional<std::uint8_t>(i));
  }
  EXPECT_EQ(parse_plural_category("One"), std::nullopt);
}

}  // namespace
}  // namespace pavix::interchange
