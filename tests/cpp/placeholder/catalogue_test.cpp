// Syntax names, gettext format flags, the options they build and error messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection_harness.hpp"
#include "placeholder/catalogue.hpp"
#include "placeholder/options.hpp"

namespace pavix::placeholder {
namespace {

using testing::error_of;

using S = PlaceholderSyntax;

TEST(Catalogue, NamesAndFamiliesFollowTheIdentifierOrder) {
  EXPECT_EQ(syntax_name(S::c_printf), "c-printf");
  EXPECT_EQ(syntax_name(S::icu_message_format_1), "icu-message-format-1");
  EXPECT_EQ(syntax_name(S::ycp), "ycp");
  // Pins the numeric value, so adding or removing an enumerator ahead of ycp without explicit
  // values shows up here.
  EXPECT_EQ(static_cast<int>(S::ycp), 44);
  EXPECT_EQ(family_name(syntax_family(S::elisp)), "printf");
  EXPECT_EQ(family_name(syntax_family(S::smalltalk)), "qt");
  EXPECT_EQ(family_name(syntax_family(S::handlebars)), "mustache");
  EXPECT_EQ(family_name(syntax_family(S::object_pascal)), "object-pascal");
  EXPECT_EQ(role_name(PlaceholderRole::markup), "markup");
  // The enumerator has an underscore because float is a C++ keyword; the published name does not.
  EXPECT_EQ(value_type_name(PlaceholderValueType::float_), "float");
  EXPECT_EQ(value_type_name(PlaceholderValueType::count), "count");
}

// The cast relies on the enumerators running from 0 to kSyntaxCount - 1 without gaps. Two syntaxes
// sharing one name would fail as well, since that name can lead back to just one of them.
TEST(Catalogue, EveryCanonicalNameNormalisesToItself) {
  for (std::size_t i = 0; i < kSyntaxCount; ++i) {
    const auto syntax = static_cast<S>(i);
    EXPECT_EQ(normalize_syntax_name(syntax_name(syntax)), syntax);
  }
}

struct NameCase {
  std::string name;
  S syntax;
};

class SyntaxName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SyntaxName, Normalises) {
  EXPECT_EQ(normalize_syntax_name(GetParam().name), GetParam().syntax);
}

// Case is ignored, underscores count as hyphens and surrounding white space is trimmed, including
// the ideographic space U+3000. Several rows are aliases and not canonical names: "shell" and
// "sh-format" both lead to shell_parameter.
INSTANTIATE_TEST_SUITE_P(Cases, SyntaxName,
                         ::testing::Values(NameCase{"PYTHON_BRACE", S::python_brace},
                                           NameCase{"python_format", S::python_percent},
                                           NameCase{"swift", S::swift_interpolation},
                                           NameCase{"shell", S::shell_parameter},
                                           NameCase{"sh-format", S::shell_parameter},
                                           NameCase{" \u3000C++-Brace\t", S::cxx_std_format},
                                           NameCase{"java-format", S::java_message_format},
                                           NameCase{"Modula-2-Format", S::modula2_printf}));

// This plain TEST can share its name with the parameterised fixture because the instances above
// run in a suite called Cases/SyntaxName.
TEST(SyntaxName, UnknownNamesKeepTheirOriginalSpelling) {
  // "python" is refused here although it is accepted as a gettext flag word, and a blank inside a
  // name does not stand for a hyphen.
  for (const char* name : {"python", "python brace", "", "x\"y\\z\n\x01"}) {
    try {
      normalize_syntax_name(name);
      // Does not end the test, so the remaining names are still tried.
      ADD_FAILURE() << name;
    } catch (const PlaceholderError& error) {
      EXPECT_EQ(error.kind, PlaceholderErrorKind::unknown_syntax);
    }
  }
  const auto unknown = [](std::string_view name) {
    // error_of returns an empty string when nothing is thrown, so a name accepted by mistake fails
    // the comparisons below.
    return error_of([&] { normalize_syntax_name(name); });
  };
  EXPECT_EQ(unknown("python"), "unknown placeholder syntax \"python\"");
  // The message quotes the name as passed in, before trimming and lower-casing.
  EXPECT_EQ(unknown(" Python "), "unknown placeholder syntax \" Python \"");
  EXPECT_EQ(unknown("x\"y\\z\n\x01\t\r"),
            "unknown placeholder syntax \"x\\\"y\\\\z\\n\\u{1}\\t\\r\"");
  // The explicit length is needed because of the embedded NUL: a, NUL and b take one byte each,
  // U+200B three and U+00E9 two, 8 in all. The invisible U+200B is escaped, the visible letter is
  // not.
  EXPECT_EQ(unknown(std::string("a\0b\u200b\u00e9", 8)),
            "unknown placeholder syntax \"a\\0b\\u{200b}\u00e9\"");
  // A combining mark stands as written; a malformed byte shows as an escape, so the message
  // stays valid UTF-8.
  EXPECT_EQ(unknown("e\u0301"), "unknown placeholder syntax \"e\u0301\"");
  EXPECT_EQ(unknown("a\xC3"), "unknown placeholder syntax \"a\\u{c3}\"");
}

struct FlagCase {
  std::string word;
  // Empty when the word selects no syntax.
  std::optional<S> syntax;
};

class GettextFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(GettextFlag, SelectsSyntax) {
  EXPECT_EQ(gettext_flag_syntax(GetParam().word), GetParam().syntax) << GetParam().word;
}

// The "-format" ending is optional, as "python" and "modula2" show, but it is not enough alone.
// Flag words form a vocabulary of their own: "sh-format" is known while "shell-format" is not,
// although "shell" is a valid syntax name. Words such as fuzzy give an empty result and no error.
INSTANTIATE_TEST_SUITE_P(
    Cases, GettextFlag,
    ::testing::Values(
        FlagCase{"python-format", S::python_percent}, FlagCase{"python", S::python_percent},
        FlagCase{"python-brace-format", S::python_brace}, FlagCase{"c++-format", S::cxx_std_format},
        FlagCase{"sh-format", S::shell_parameter}, FlagCase{"sh-printf-format", S::shell_printf},
        FlagCase{"csharp-format", S::dotnet_composite}, FlagCase{"kuit-format", S::kde_kuit},
        FlagCase{"modula-2-format", S::modula2_printf}, FlagCase{"modula2", S::modula2_printf},
        FlagCase{"java-format", S::java_message_format}, FlagCase{"fuzzy", std::nullopt},
        FlagCase{"no-wrap", std::nullopt}, FlagCase{"-format", std::nullopt},
        FlagCase{"", std::nullopt}, FlagCase{"icu-format", std::nullopt},
        FlagCase{"shell-format", std::nullopt}));

PlaceholderOptions build(std::vector<std::string> names, std::vector<std::string> flags,
                         bool auto_detect = true) {
  return build_placeholder_options(names, flags, auto_detect);
}

// The names fix the order: python-brace, then c. PYTHON_BRACE and c-format repeat them and are
// dropped, so qt-format adds the third entry. One flag string may hold several flags separated by
// commas, and the unknown "fuzzy" is skipped. Automatic detection was asked for but goes off
// because syntaxes are enabled.
TEST(Options, NamesComeFirstWithoutRepeats) {
  const auto options =
      build({"python-brace", "c", "PYTHON_BRACE"}, {"fuzzy, qt-format", "c-format"});
  EXPECT_EQ(options.syntaxes, (std::vector<S>{S::python_brace, S::c_printf, S::qt_arg}));
  EXPECT_TRUE(options.disabled_syntaxes.empty());
  EXPECT_FALSE(options.auto_detect);
  EXPECT_EQ(options.max_occurrences, 4096u);
}

// Unlike a flag, an unknown name is an error, and the earliest one in the list is reported.
TEST(Options, FirstUnknownNameFails) {
  EXPECT_EQ(error_of([] {
              build_placeholder_options({"c", "nope", "also-nope"}, {}, true);
            }),
            "unknown placeholder syntax \"nope\"");
}

TEST(Options, FlagPrefixes) {
  // One string with three flags, split at the tab and the newline. The possible- and pass-
  // prefixes are removed before lookup, and case is ignored.
  auto options = build({}, {"possible-python-format\tpass-lua-format\nPHP-FORMAT"});
  EXPECT_EQ(options.syntaxes, (std::vector<S>{S::python_percent, S::lua_printf, S::php_printf}));
  // A prefix that leaves nothing is not stripped, and then names nothing.
  options = build({}, {"possible- pass-"});
  EXPECT_TRUE(options.syntaxes.empty());
  EXPECT_TRUE(options.auto_detect);
}

TEST(Options, NegativeFlagsDisable) {
  auto options = build({"c-printf", "qt-format"}, {"no-c-format,no-c-format"});
  // The negative flag takes c-printf out of the syntaxes enabled by name and leaves qt-arg in
  // place.
  EXPECT_EQ(options.syntaxes, std::vector<S>{S::qt_arg});
  // The flag was given twice but is recorded once.
  EXPECT_EQ(options.disabled_syntaxes, std::vector<S>{S::c_printf});

  // Disabled and then enabled again: both lists hold it (disabled wins in detection).
  options = build({}, {"no-c-format", "c-format"});
  EXPECT_EQ(options.syntaxes, std::vector<S>{S::c_printf});
  EXPECT_EQ(options.disabled_syntaxes, std::vector<S>{S::c_printf});

  // Automatic detection stays on, without c-printf.
  options = build({}, {"no-c-format", "no-wrap"});
  // "no-wrap" also begins with "no-", but the rest names no syntax, so it has no effect. Negative
  // flags enable nothing, which keeps the list empty and automatic detection on.
  EXPECT_TRUE(options.syntaxes.empty());
  EXPECT_TRUE(options.auto_detect);
}

TEST(Options, AutomaticDetectionOnlyWhenAskedAndNothingEnabled) {
  EXPECT_FALSE(build({}, {}, false).auto_detect);
  EXPECT_TRUE(build({}, {}, true).auto_detect);
  // One positive flag is enough to turn automatic detection off, even when the caller asks for it.
  EXPECT_FALSE(build({}, {"sh-format"}, true).auto_detect);
}

}  // namespace
}  // namespace pavix::placeholder
