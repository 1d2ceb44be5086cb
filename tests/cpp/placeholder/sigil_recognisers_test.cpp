// Placeholders that begin with "$", "\" or "~": one table per recogniser family.
#include <gtest/gtest.h>

#include "detection_harness.hpp"

namespace pavix::placeholder::testing {
namespace {

using S = PlaceholderSyntax;

// Spaces inside the braces stay in the matched text but are trimmed from the key. A dotted path is
// a key; an operator, an index or empty braces make the text no placeholder. In shell text the key
// stops before ":-default", and a bare name ends at the first character that cannot belong to it,
// as at "/" and "." in "$HOME/$_x1.".
INSTANTIATE_TEST_SUITE_P(
    Template, Recogniser,
    ::testing::Values(
        DetectionCase{S::ecmascript_template, "${ total }", {"0[${ total }] total value any"}},
        DetectionCase{S::ecmascript_template, "${a.b.c}", {"0[${a.b.c}] a.b.c value any"}},
        DetectionCase{S::ecmascript_template, "${a + b} ${items[0]} $name ${}", {}},
        DetectionCase{S::ecmascript_template, "${total}", {"0[${total}] total value any"}, true},
        DetectionCase{
            S::shell_parameter, "${name:-default}", {"0[${name:-default}] name value any"}},
        DetectionCase{S::shell_parameter, "${#name}", {}},
        DetectionCase{S::shell_parameter,
                      "$HOME/$_x1.",
                      {"0[$HOME] HOME value any", "6[$_x1] _x1 value any"}},
        DetectionCase{S::shell_parameter, "$1 $@ $$ $", {}}));

// Here the key may be a whole expression. Parentheses are matched in pairs, so "f(x)" is kept
// complete, and only the outer spaces are trimmed: "a + b" keeps its inner ones. Empty or unclosed
// parentheses give nothing.
INSTANTIATE_TEST_SUITE_P(
    Swift, Recogniser,
    ::testing::Values(
        DetectionCase{S::swift_interpolation, "\\(count)", {"0[\\(count)] count value any"}},
        DetectionCase{S::swift_interpolation, "\\( a + b )", {"0[\\( a + b )] a + b value any"}},
        DetectionCase{S::swift_interpolation, "\\(f(x))", {"0[\\(f(x))] f(x) value any"}},
        DetectionCase{S::swift_interpolation, "\\() \\n \\(x", {}}));

// Parameters and modifiers between "~" and the letter belong to the match, and the letter decides
// the type: "~10,2F" is one float starting at byte 3. "~%" and a lone "~" give nothing.
INSTANTIATE_TEST_SUITE_P(
    Directive, Recogniser,
    ::testing::Values(
        DetectionCase{
            S::lisp,
            "~a ~10,2F ~:d",
            {"0[~a] @0 value string", "3[~10,2F] @1 value float", "10[~:d] @2 value integer"}},
        DetectionCase{S::lisp, "~% ~", {}},
        DetectionCase{S::scheme, "~{~}", {"0[~{] @0 value any"}},
        DetectionCase{S::scheme, "~'x10d", {"0[~'x] @0 value integer"}},
        DetectionCase{S::lisp, "~c ~@R", {"0[~c] @0 value character", "3[~@R] @1 value integer"}},
        DetectionCase{S::lisp, "~~a", {"1[~a] @0 value string"}}));

}  // namespace
}  // namespace pavix::placeholder::testing
