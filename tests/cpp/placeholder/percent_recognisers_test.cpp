// Placeholders that begin with "%": one table per recogniser family.
#include <gtest/gtest.h>

#include "detection_harness.hpp"

namespace pavix::placeholder::testing {
namespace {

using S = PlaceholderSyntax;

// An expected line reads as byte offset, matched text in brackets, key, role and type. "@N"
// numbers keyless placeholders from zero, while a written index is kept, so "%2$s" has key 2. A
// fourth member of true scans with automatic detection instead of the row's own syntax: "%n" is a
// pointer when printf is asked for and nothing when it is not, and "50% off" stays prose although
// "% o" is shaped like a flagged conversion. Rejected text takes no number: in the Modula-2 row
// "%f" is passed over, so "%x" at byte 3 is still "@0".
INSTANTIATE_TEST_SUITE_P(
    Printf, Recogniser,
    ::testing::Values(
        DetectionCase{S::c_printf, "%5.2f", {"0[%5.2f] @0 value float"}},
        DetectionCase{S::c_printf, "%-*d", {"0[%-*d] @0 value integer"}},
        DetectionCase{
            S::c_printf, "%lld %zu", {"0[%lld] @0 value integer", "5[%zu] @1 value integer"}},
        DetectionCase{S::c_printf, "%2$s", {"0[%2$s] 2 value string"}},
        DetectionCase{S::c_printf, "%$d", {"0[%$d] @0 value integer"}},
        DetectionCase{S::c_printf, "%td", {"0[%td] @0 value integer"}},
        DetectionCase{S::c_printf, "%n", {"0[%n] @0 value pointer"}},
        DetectionCase{S::c_printf, "%n", {}, true},
        DetectionCase{S::c_printf, "% d", {"0[% d] @0 value integer"}},
        DetectionCase{S::c_printf, "50% off", {}, true}, DetectionCase{S::c_printf, "%", {}},
        DetectionCase{S::c_printf, "%5", {}},
        DetectionCase{
            S::objective_c_printf, "%@ %n", {"0[%@] @0 value string", "3[%n] @1 value pointer"}},
        DetectionCase{S::python_percent, "%(count)d", {"0[%(count)d] count value integer"}},
        DetectionCase{S::python_percent, "%(a b)s", {}},
        DetectionCase{S::python_percent, "%(name", {}},
        DetectionCase{S::python_percent, "%(a)s %(b)", {"0[%(a)s] a value string"}},
        DetectionCase{S::ruby_format, "%{name}", {"0[%{name}] name value any"}},
        DetectionCase{S::ruby_format, "%{a b}", {}},
        DetectionCase{S::ruby_format, "%<n>.2f", {"0[%<n>.2f] n value float"}},
        DetectionCase{S::go_format, "%[2]d %[x]d", {"0[%[2]d] 2 value integer"}},
        DetectionCase{S::go_format, "%[]d", {"0[%[]d] @0 value integer"}},
        DetectionCase{S::go_format, "%t %v", {"0[%t] @0 value date", "3[%v] @1 value any"}},
        DetectionCase{S::java_formatter, "%tY", {"0[%tY] @0 value date"}},
        DetectionCase{S::java_formatter, "%<s", {"0[%<s] @0 value string"}},
        DetectionCase{S::java_formatter, "%n", {}},
        // librep's directives are printf's, with its own flag "^" and conversions.
        DetectionCase{
            S::librep, "%^-5S of %d", {"0[%^-5S] @0 value string", "9[%d] @1 value integer"}},
        DetectionCase{S::librep, "%2$s %f ~a", {"0[%2$s] 2 value string"}},
        DetectionCase{S::javascript_printf, "%j", {"0[%j] @0 value string"}},
        DetectionCase{S::javascript_printf, "%i", {}},
        DetectionCase{S::modula2_printf, "%f %x", {"3[%x] @0 value integer"}},
        DetectionCase{S::d_format, "%b %@", {"0[%b] @0 value any", "3[%@] @1 value string"}}));

// Read for projection, a date format's every strftime directive is a placeholder of its own,
// under any printf syntax, and what is no directive is read as printf; read for matching, the
// same text is read as printf reads it.
constexpr DateDirectives kEach = DateDirectives::each_a_placeholder;

// The fifth member picks the reading, and the last two rows leave it out to show the printf one.
// With kEach, "%I%d %B" gives dates at bytes 0, 2 and 5, and in "%Id %B" the "d" is plain text
// after "%I". Without it, the first text gives only the integer "%d" at byte 2, and the second
// gives the whole "%Id". A named placeholder takes no sequential number, so "%-d" after "%(when)s"
// is "@0". The "%%" in "100%% %Y" yields nothing, which leaves "%Y" at byte 6 as the first.
INSTANTIATE_TEST_SUITE_P(
    DateFormat, Recogniser,
    ::testing::Values(
        DetectionCase{S::c_printf,
                      "%I:%M:%S %p",
                      {"0[%I] @0 value date", "3[%M] @1 value date", "6[%S] @2 value date",
                       "9[%p] @3 value date"},
                      true,
                      kEach},
        DetectionCase{S::c_printf,
                      "%I%d %B",
                      {"0[%I] @0 value date", "2[%d] @1 value date", "5[%B] @2 value date"},
                      false,
                      kEach},
        DetectionCase{
            S::c_printf, "%Id %B", {"0[%I] @0 value date", "4[%B] @1 value date"}, false, kEach},
        DetectionCase{S::python_percent,
                      "%(when)s: %-d.%m.%Y",
                      {"0[%(when)s] when value string", "10[%-d] @0 value date",
                       "14[%m] @1 value date", "17[%Y] @2 value date"},
                      false,
                      kEach},
        DetectionCase{S::c_printf, "100%% %Y", {"6[%Y] @0 value date"}, false, kEach},
        // No directive makes no date format: printf's "%Id" stays one conversion.
        DetectionCase{S::c_printf, "%Id files", {"0[%Id] @0 value integer"}, false, kEach},
        // Read as printf reads it.
        DetectionCase{S::c_printf, "%I%d %B", {"2[%d] @0 value integer"}},
        DetectionCase{S::c_printf, "%Id %B", {"0[%Id] @0 value integer"}}));

// The index before the colon becomes the key exactly as written, so "%0:s" has key 0 without the
// "@" of a keyless placeholder. Width and precision stay in the matched text but not in the key.
// An index with no conversion after it, as in "%1:", is no placeholder, and neither is an unknown
// letter such as "%y".
INSTANTIATE_TEST_SUITE_P(
    ObjectPascal, Recogniser,
    ::testing::Values(DetectionCase{S::object_pascal, "%0:s", {"0[%0:s] 0 value string"}},
                      DetectionCase{S::object_pascal, "%-10.2f", {"0[%-10.2f] @0 value float"}},
                      DetectionCase{S::object_pascal, "%m", {"0[%m] @0 value any"}},
                      DetectionCase{S::object_pascal, "%p", {"0[%p] @0 value pointer"}},
                      DetectionCase{S::object_pascal, "%12d", {"0[%12d] @0 value integer"}},
                      // Conversions are read whatever their case, as gettext reads them.
                      DetectionCase{S::object_pascal,
                                    "%S %1:D",
                                    {"0[%S] @0 value string", "3[%1:D] 1 value integer"}},
                      DetectionCase{S::object_pascal, "%y", {}},
                      DetectionCase{S::object_pascal, "%1:", {}}));

// Directives that only format the message, such as "%<", "%>", "%R" and "%{", have the role
// markup, yet they share the "@N" count with values: "%<x%>" gives "@0" and "@1". The count is of
// placeholders, not of arguments, so "%.*s" is a single "@0". The two syntaxes differ in letters:
// "%L" is a value under gfc_internal, where "%f" is nothing.
INSTANTIATE_TEST_SUITE_P(
    Compiler, Recogniser,
    ::testing::Values(
        DetectionCase{S::gcc_internal, "%qs", {"0[%qs] @0 value string"}},
        DetectionCase{S::gcc_internal, "%<x%>", {"0[%<] @0 markup any", "3[%>] @1 markup any"}},
        DetectionCase{S::gcc_internal, "%.*s", {"0[%.*s] @0 value string"}},
        DetectionCase{S::gcc_internal, "%lld", {"0[%lld] @0 value integer"}},
        DetectionCase{S::gcc_internal, "%q+#D", {"0[%q+#D] @0 value any"}},
        DetectionCase{S::gcc_internal, "%R %{", {"0[%R] @0 markup any", "3[%{] @1 markup any"}},
        DetectionCase{S::gcc_internal, "%k", {}},
        DetectionCase{S::gfc_internal, "%L %ld", {"0[%L] @0 value any", "3[%ld] @1 value integer"}},
        DetectionCase{S::gfc_internal, "%f", {}}));

// The closing "%" is required: "%12%" gives key 12 from both digits, while the unclosed "%1" after
// it is dropped. The printf-like forms "%s" and "%|1$s|" are not detected under this syntax.
INSTANTIATE_TEST_SUITE_P(
    Boost, Recogniser,
    ::testing::Values(DetectionCase{S::boost, "%1%", {"0[%1%] 1 value any"}},
                      DetectionCase{S::boost, "%12% %1", {"0[%12%] 12 value any"}},
                      DetectionCase{S::boost, "%s", {}}, DetectionCase{S::boost, "%|1$s|", {}}));

// How many digits make up the key depends on the syntax. For qt_arg all three of "%123" belong to
// it, but for smalltalk "%10" is "%1" followed by a plain "0". "%0" is nothing under ycp. The
// count form belongs to qt_plural alone: "%Ln" has key n with the role selector, and qt_arg
// ignores "%n".
INSTANTIATE_TEST_SUITE_P(
    Qt, Recogniser,
    ::testing::Values(DetectionCase{S::qt_arg, "%L1", {"0[%L1] 1 value any"}},
                      DetectionCase{S::qt_arg, "%123", {"0[%123] 123 value any"}},
                      DetectionCase{S::qt_arg, "%n", {}},
                      DetectionCase{S::qt_plural, "%Ln", {"0[%Ln] n selector count"}},
                      DetectionCase{S::kde, "%1 of %2", {"0[%1] 1 value any", "6[%2] 2 value any"}},
                      DetectionCase{S::ycp, "%0 %9", {"3[%9] 9 value any"}},
                      DetectionCase{S::smalltalk, "%10", {"0[%1] 1 value any"}}));

TEST(QtRecogniser, KeyOffsetsSkipTheLocaleMarker) {
  auto found = detect_placeholders_in_text("%L1", options_for({S::qt_arg}));
  // Stops the test here if nothing was found, since the lines below index the first element.
  ASSERT_EQ(found.size(), 1u);
  // Key offsets count from the start of the text and the end is exclusive: "%" is byte 0, "L" is
  // byte 1, and the key "1" covers bytes 2 to 3.
  EXPECT_EQ(found[0].key_start_byte, 2u);
  EXPECT_EQ(found[0].key_end_byte, 3u);
}

TEST(PrintfRecogniser, KeyOffsets) {
  // An empty Go index still marks where it is written; a sequential conversion has none.
  const auto occurrences =
      detect_placeholders_in_text("%[]d %s %[3]x", options_for({S::go_format}));
  ASSERT_EQ(occurrences.size(), 3u);
  // Start equals end for an empty index: both point at the "]" in byte 2, the place where a number
  // would be written.
  EXPECT_EQ(occurrences[0].key_start_byte, 2u);
  EXPECT_EQ(occurrences[0].key_end_byte, 2u);
  // "%s" has no brackets to point into, so its offsets are absent rather than zero, which would be
  // a valid position.
  EXPECT_EQ(occurrences[1].key_start_byte, std::nullopt);
  EXPECT_EQ(occurrences[1].key_end_byte, std::nullopt);
  EXPECT_EQ(occurrences[2].key, "3");
  // The third placeholder starts at byte 8 and its "[" is byte 9, so the digit is byte 10.
  EXPECT_EQ(occurrences[2].key_start_byte, 10u);
}

}  // namespace
}  // namespace pavix::placeholder::testing
