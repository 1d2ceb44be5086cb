// Placeholders that begin with "{": one table per recogniser family.
#include <gtest/gtest.h>

#include "detection_harness.hpp"

namespace pavix::placeholder::testing {
namespace {

using S = PlaceholderSyntax;

// An expected line starts with the byte offset, so in "{} {0}" the second field is at 3. A field
// without a key gets an automatic one such as @0, and the format specification decides the value
// type: .2f gives number, x integer, s string. "{0:{1}}" is one occurrence, since the inner field
// belongs to the outer one. A closing brace that is quoted or follows a backslash does not end the
// field. Doubled braces and a preceding dollar sign yield nothing for python_brace.
INSTANTIATE_TEST_SUITE_P(
    BraceField, Recogniser,
    ::testing::Values(
        DetectionCase{S::python_brace, "{} {0}", {"0[{}] @0 value any", "3[{0}] 0 value any"}},
        DetectionCase{S::python_brace, "{name!r:>10}", {"0[{name!r:>10}] name value any"}},
        DetectionCase{
            S::python_brace,
            "{0:.2f} {0:x} {0:s}",
            {"0[{0:.2f}] 0 value number", "8[{0:x}] 0 value integer", "14[{0:s}] 0 value string"}},
        DetectionCase{S::python_brace, "{0[name]}", {"0[{0[name]}] 0[name] value any"}},
        DetectionCase{S::python_brace, "{first name}", {}},
        DetectionCase{S::python_brace, "{ name }", {"0[{ name }] name value any"}},
        DetectionCase{S::python_brace, "{0:{1}}", {"0[{0:{1}}] 0 value any"}},
        DetectionCase{S::python_brace, "{0:'}'}", {"0[{0:'}'}] 0 value any"}},
        DetectionCase{S::python_brace, "{0:\\}}", {"0[{0:\\}}] 0 value any"}},
        DetectionCase{S::python_brace, "{name", {}}, DetectionCase{S::python_brace, "{{name}}", {}},
        DetectionCase{S::python_brace, "${name}", {}},
        DetectionCase{S::dotnet_composite, "{0,-10:N2}", {"0[{0,-10:N2}] 0 value any"}},
        DetectionCase{S::dotnet_composite, "{}", {}}, DetectionCase{S::perl_brace, "{}", {}},
        DetectionCase{S::rust_format,
                      "{:>8} {name:?}",
                      {"0[{:>8}] @0 value any", "6[{name:?}] name value any"}},
        DetectionCase{S::cxx_std_format, "{:%H:%M}", {"0[{:%H:%M}] @0 value number"}}));

// The braces and blanks belong to the occurrence but not to its key: in "{ name }" the brace is
// byte 0, the blank byte 1, and the key covers bytes 2 to 5, with an exclusive end of 6.
TEST(BraceFieldRecogniser, KeyOffsetsExcludeSurroundingSpace) {
  auto found = detect_placeholders_in_text("{ name }", options_for({S::python_brace}));
  // This has to be an ASSERT: with an empty result, the indexing below would read past the end of
  // the vector.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].key_start_byte, 2u);
  EXPECT_EQ(found[0].key_end_byte, 6u);
}

// A whole plural or select argument is one occurrence, so the text in its branches is not reported
// separately. The letter case of the keyword matters for the role but not for the type: "plural"
// makes a selector, "PLURAL" a plain value, and both are of type number. A choice argument stays a
// value of type any, and datetime counts as date. An argument with no name, or with a blank inside
// its name, is no placeholder.
INSTANTIATE_TEST_SUITE_P(
    MessageArgument, Recogniser,
    ::testing::Values(
        DetectionCase{S::icu_message_format_1,
                      "{count, plural, one {# file} other {# files}}",
                      {"0[{count, plural, one {# file} other {# files}}] count selector number"}},
        DetectionCase{S::icu_message_format_1,
                      "{count, PLURAL, one {x} other {y}}",
                      {"0[{count, PLURAL, one {x} other {y}}] count value number"}},
        DetectionCase{S::icu_message_format_1,
                      "{g, select, f {she} other {they}}",
                      {"0[{g, select, f {she} other {they}}] g selector any"}},
        DetectionCase{S::icu_message_format_1,
                      "{n, selectordinal, one {#st} other {#th}}",
                      {"0[{n, selectordinal, one {#st} other {#th}}] n selector number"}},
        DetectionCase{S::java_message_format,
                      "{d, date, short} {t,time}",
                      {"0[{d, date, short}] d value date", "17[{t,time}] t value time"}},
        DetectionCase{S::java_message_format,
                      "{x, choice, 0#no|1#one} {1}",
                      {"0[{x, choice, 0#no|1#one}] x value any", "24[{1}] 1 value any"}},
        DetectionCase{S::java_message_format, "{d, datetime}", {"0[{d, datetime}] d value date"}},
        DetectionCase{S::icu_message_format_1, "{}", {}},
        DetectionCase{S::icu_message_format_1, "{a b, number}", {}}));

// The sigil is not part of the key: "$count" gives count, while "#bold" and "/bold" both give
// bold. Opening and closing tags are thus two markup occurrences with one key, here at bytes 0 and
// 8. A literal, or a dollar sign with no name after it, yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Message2, Recogniser,
    ::testing::Values(DetectionCase{S::unicode_message_format_2,
                                    "{$count :number}",
                                    {"0[{$count :number}] count value any"}},
                      DetectionCase{S::unicode_message_format_2,
                                    "{#bold}x{/bold}",
                                    {"0[{#bold}] bold markup any", "8[{/bold}] bold markup any"}},
                      DetectionCase{S::unicode_message_format_2,
                                    "{$when date}",
                                    {"0[{$when date}] when value date"}},
                      DetectionCase{S::unicode_message_format_2, "{|literal|}", {}},
                      DetectionCase{S::unicode_message_format_2, "{$}", {}}));

// The arrow makes the first row a selector, and its variants remain inside that single occurrence.
// In the second row the key ends at the hyphen although the occurrence covers the whole field. The
// dollar sign must touch the name, so "{ $ name }" is not matched. The trailing true in the last
// row leaves the syntax out of the options and lets automatic detection find the field.
INSTANTIATE_TEST_SUITE_P(
    Fluent, Recogniser,
    ::testing::Values(
        DetectionCase{S::fluent,
                      "{ $count -> [one] one *[other] many }",
                      {"0[{ $count -> [one] one *[other] many }] count selector any"}},
        DetectionCase{S::fluent, "{ $user-name }", {"0[{ $user-name }] user value any"}},
        DetectionCase{S::fluent, "{ -brand }", {}}, DetectionCase{S::fluent, "{ $ name }", {}},
        DetectionCase{S::fluent, "{ $name }", {"0[{ $name }] name value any"}, true}));

// Double, triple and ampersand tags give the same key for name. In the handlebars row the section,
// inverted section and partial signs are dropped from the key and make the role markup; each of
// its first three tags is 10 bytes long, hence the offsets 10, 20 and 30. A comment, an empty tag,
// an unclosed tag and a name with a blank inside give nothing, while blanks around the name are
// trimmed and dots are kept.
INSTANTIATE_TEST_SUITE_P(
    Mustache, Recogniser,
    ::testing::Values(
        DetectionCase{S::mustache,
                      "{{name}} {{{name}}} {{& name}}",
                      {"0[{{name}}] name value any", "9[{{{name}}}] name value any",
                       "20[{{& name}}] name value any"}},
        DetectionCase{S::handlebars,
                      "{{#items}}{{/items}}{{^items}}{{> header}}",
                      {"0[{{#items}}] items markup any", "10[{{/items}}] items markup any",
                       "20[{{^items}}] items markup any", "30[{{> header}}] header markup any"}},
        DetectionCase{S::mustache, "{{! note}}", {}}, DetectionCase{S::mustache, "{{#if ok}}", {}},
        DetectionCase{S::mustache, "{{ }}", {}}, DetectionCase{S::mustache, "{{name", {}},
        DetectionCase{S::mustache, "{{ user.name  }}", {"0[{{ user.name  }}] user.name value any"}},
        // The first "}}" closes the tag even when a longer tag would have been complete.
        DetectionCase{S::mustache, "{{a}b}}", {}},
        DetectionCase{S::mustache, "{{name}}", {"0[{{name}}] name value any"}, true}));

}  // namespace
}  // namespace pavix::placeholder::testing
