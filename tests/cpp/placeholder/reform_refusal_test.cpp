// The quiet reform a matcher asks of every candidate: none exactly where the reform raises
// that the placeholders do not correspond, whatever the refusal, and the reform's own text
// where it succeeds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "placeholder/error.hpp"
#include "placeholder/reform.hpp"

namespace pavix::placeholder {
namespace {

struct Case {
  const char* source;
  const char* target;
  const char* query;
  bool refused;
};

class QuietReform : public ::testing::TestWithParam<Case> {};

TEST_P(QuietReform, AgreesWithTheReformThatRaises) {
  const Case& c = GetParam();
  const PlaceholderOptions defaults{};
  std::optional<std::string> raised_text;
  bool raised = false;
  try {
    raised_text = reform_candidate_target(c.source, c.target, c.query, defaults).text;
  } catch (const PlaceholderError&) {
    raised = true;
  }
  EXPECT_EQ(raised, c.refused);
  std::optional<ReformedText> quiet =
      try_reform_candidate_target(c.source, c.target, c.query, defaults);
  ASSERT_EQ(quiet.has_value(), !c.refused);
  if (quiet) {
    EXPECT_EQ(quiet->text, *raised_text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, QuietReform,
    ::testing::Values(
        Case{"Hello {name}", "Bonjour {name}", "Hello {user}", false},
        Case{"%s of %s", "%2$s de %1$s", "%s of %s", false},
        // The target names a placeholder its source lacks.
        Case{"Copied {count} files", "{anzahl} Dateien kopiert", "Copied {count} files", true},
        // The query's placeholders are not the source's.
        Case{"Hello {name}", "Bonjour {name}", "Hello %s", true},
        // A target placeholder of another type than the source's.
        Case{"%d files", "%s Dateien", "%d files", true},
        // A date format's directives fit only a query printing the same parts of a date.
        Case{"%H:%M", "%H h %M", "%I:%M %p", true}));

}  // namespace
}  // namespace pavix::placeholder
