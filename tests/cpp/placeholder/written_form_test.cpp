// What a placeholder's text says of it: its conversion, its form without argument numbers and
// flags, and whether a text is a date format.
#include <gtest/gtest.h>

#include <string_view>

#include "placeholder/written_form.hpp"

namespace pavix::placeholder {
namespace {

using S = PlaceholderSyntax;

struct Form {
  PlaceholderSyntax syntax;
  std::string_view key;
  std::string_view original;
  std::string_view plain;
};

class PlainForm : public testing::TestWithParam<Form> {};

TEST_P(PlainForm, LeavesOutArgumentNumbersAndFlags) {
  const Form& form = GetParam();
  EXPECT_EQ(plain_form(form.syntax, PlaceholderRole::value, form.key, form.original), form.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainForm,
    testing::Values(Form{S::c_printf, "@0", "%d", "%d"}, Form{S::c_printf, "2", "%2$d", "%d"},
                    Form{S::c_printf, "@0", "%Id", "%d"},
                    Form{S::c_printf, "@0", "%-'+5ld", "%5ld"},
                    Form{S::c_printf, "1", "%1$5.2f", "%5.2f"},
                    Form{S::python_percent, "n", "%(n)-5s", "%(n)5s"},
                    Form{S::go_format, "2", "%[2]d", "%d"},
                    Form{S::python_brace, "1", "{1:>8}", "{:>8}"},
                    Form{S::python_brace, "@0", "{:>8}", "{:>8}"},
                    Form{S::python_brace, "name", "{name!r}", "{name!r}"},
                    Form{S::icu_message_format_1, "0", "{0, number}", "{, number}"},
                    Form{S::icu_message_format_1, "n", "{n,choice,0#none|1#one}", "{,choice}"},
                    Form{S::qt_arg, "1", "%L1", "%"},
                    // A date's directives: the flags of strftime go, the letter stays.
                    Form{S::c_printf, "@0", "%I", "%I"}, Form{S::c_printf, "@0", "%_H", "%H"},
                    Form{S::c_printf, "@0", "%-d", "%d"}, Form{S::c_printf, "@0", "%^a", "%a"},
                    Form{S::c_printf, "@0", "%Ey", "%Ey"},
                    // Spacing is neither a number nor a flag: each spelling is its own.
                    Form{S::mustache, "limit", "{{ limit }}", "{{ limit }}"},
                    Form{S::mustache, "limit", "{{limit  }}", "{{limit  }}"},
                    Form{S::mustache, "limit", "{{  limit}}", "{{  limit}}"},
                    Form{S::fluent, "n", "{ $n }", "{ $ }"}, Form{S::fluent, "n", "{$n}", "{$}"}));

TEST(PlainForm, ASelectorIsItsKeyAlone) {
  EXPECT_EQ(plain_form(S::icu_message_format_1, PlaceholderRole::selector, "n",
                       "{n, plural, one {# file} other {# files}}"),
            plain_form(S::icu_message_format_1, PlaceholderRole::selector, "n",
                       "{n, plural, one {# Datei} other {# Dateien}}"));
}

TEST(ConversionType, IsWhatAKeylessPlaceholderConverts) {
  EXPECT_EQ(conversion_type(S::c_printf, "%5.2f"), "f");
  EXPECT_EQ(conversion_type(S::c_printf, "%-.*f"), "f");
  EXPECT_EQ(conversion_type(S::c_printf, "%ld"), "ld");
  EXPECT_EQ(conversion_type(S::java_formatter, "%tY"), "tY");
  EXPECT_EQ(conversion_type(S::python_brace, "{:.2f}"), "{:.2f}");
}

TEST(ConversionType, OfADateDirectiveIsItsLetter) {
  EXPECT_EQ(conversion_type(S::c_printf, "%I"), "I");
  EXPECT_EQ(conversion_type(S::c_printf, "%d"), "d");
  EXPECT_NE(conversion_type(S::c_printf, "%I"), conversion_type(S::c_printf, "%d"));
}

TEST(DateFormat, IsTextWithADirectiveNoPrintfSpells) {
  EXPECT_TRUE(is_date_format("%b %d, %Y"));
  EXPECT_TRUE(is_date_format("%I:%M:%S %p"));
  EXPECT_TRUE(is_date_format("%-H h"));  // glibc's flags before the letter
  EXPECT_TRUE(is_date_format("%EY"));    // and its modifiers
  // "%I" is an hour where no printf conversion can follow it, printf's locale flag before one.
  EXPECT_TRUE(is_date_format("%I %p"));
  EXPECT_TRUE(is_date_format("%I%d"));
  EXPECT_TRUE(is_date_format("%I"));
  EXPECT_FALSE(is_date_format("%Id files"));
  EXPECT_FALSE(is_date_format("%I5d"));
  EXPECT_FALSE(is_date_format("%a %b %e"));  // each a printf conversion too
  EXPECT_FALSE(is_date_format("%d%% of %s"));
  EXPECT_FALSE(is_date_format("100%%Y"));  // a literal percent sign before "Y"
  EXPECT_TRUE(is_date_format("%%%Y"));
  // glibc's error text and printf's lengths are no date directives.
  EXPECT_FALSE(is_date_format("%s: %m"));
  EXPECT_FALSE(is_date_format("%jd of %Zu"));
}

TEST(DateDirective, EndsAfterItsLetter) {
  EXPECT_EQ(date_directive_end("%Y", 0), 2u);
  EXPECT_EQ(date_directive_end("a %_10H", 2), 7u);
  EXPECT_EQ(date_directive_end("%Ey", 0), 3u);
  EXPECT_EQ(date_directive_end("%Id", 0), 2u);
  EXPECT_EQ(date_directive_end("%E", 0), 0u);  // a modifier without its letter
  EXPECT_EQ(date_directive_end("%5.2f", 0), 0u);
  EXPECT_EQ(date_directive_end("%(n)s", 0), 0u);
  EXPECT_EQ(date_directive_end("%q", 0), 0u);
  EXPECT_EQ(date_directive_end("%", 0), 0u);
}

}  // namespace
}  // namespace pavix::placeholder
