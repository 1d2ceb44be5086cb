// Reading the tokens and attributes that projection writes.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"

namespace pavix::placeholder {
namespace {

using unit::StringPairs;
using unit::TagMapEntry;

// "prefix/number", or the error message.
std::string parse(std::string_view token) {
  // Turning the error into text lets accepted and refused tokens be checked by the same
  // comparison. Only PlaceholderError is caught, so an exception of another type still fails the
  // test.
  try {
    const ProjectedToken parsed = parse_projected_token(token);
    return parsed.prefix + "/" + std::to_string(parsed.number);
  } catch (const PlaceholderError& error) {
    return error.what();
  }
}

TEST(ProjectedToken, SplitsAtTheLastMarker) {
  EXPECT_EQ(parse("{PAVIX_P1}"), "PAVIX/1");
  EXPECT_EQ(parse("{PAVIX_X_P3}"), "PAVIX_X/3");
  // The prefix may itself end in "_P": the split is at the last one, which leaves "PAVIX_P" and
  // 12.
  EXPECT_EQ(parse("{PAVIX_P_P12}"), "PAVIX_P/12");
  // A leading plus is accepted and does not survive in the number.
  EXPECT_EQ(parse("{PAVIX_P+7}"), "PAVIX/7");
  // The largest unsigned 64-bit value still parses; one more is among the refused tokens below.
  EXPECT_EQ(parse("{PAVIX_P18446744073709551615}"), "PAVIX/18446744073709551615");
}

TEST(ProjectedToken, RefusesMalformedTokens) {
  // Covers the number (leading zero, zero, no digits, a minus, trailing text, overflow), the
  // prefix (misspelt or empty) and the braces (either one absent, or a lone "}").
  for (std::string_view token :
       {"{PAVIX_P01}", "{PAVIX_P0}", "{PAVIX_P}", "{PAVIX_P+}", "{PAVIX_P-1}", "{PAVIX_P1x}",
        "{PAVX_P1}", "{_P1}", "PAVIX_P1", "{PAVIX_P1", "}", "{PAVIX_P18446744073709551616}"}) {
    EXPECT_EQ(parse(token), "invalid projected placeholder token \"" + std::string(token) + "\"");
  }
}

TagMapEntry entry_with(StringPairs attributes) {
  TagMapEntry entry;
  // The id has to be "e1" because the expected error message below names the entry by it.
  entry.id = "e1";
  entry.attributes = std::move(attributes);
  return entry;
}

std::string metadata(StringPairs attributes) {
  try {
    // An empty result means the entry carries no projection attributes, which is different from
    // carrying bad ones: those raise an error.
    auto found = read_placeholder_metadata(entry_with(std::move(attributes)));
    if (!found) return std::string("none");
    return found->token + " " + std::to_string(found->sequence) +
           (found->kind == ProjectedKind::Inline ? " inline" : " runtime");
  } catch (const PlaceholderError& error) {
    return error.what();
  }
}

TEST(PlaceholderMetadata, ReadsTokenSequenceAndKind) {
  EXPECT_EQ(metadata({{"title", "x"}}), "none");
  // The sequence may have a plus sign, and "+3" agrees with the 3 inside the token.
  EXPECT_EQ(metadata({{std::string(kAttrKind), "inline"},
                      {std::string(kAttrSequence), "+3"},
                      {std::string(kAttrToken), "{PAVIX_P3}"}}),
            "{PAVIX_P3} 3 inline");
}

TEST(PlaceholderMetadata, IncompleteOrRepeatedAttributesAreInvalid) {
  const std::string invalid =
      "tag-map entry \"e1\" already contains Pavix placeholder projection metadata";
  const std::string kind(kAttrKind), sequence(kAttrSequence), token(kAttrToken);
  // A key attribute alone already marks the entry as projected, so the absent kind, sequence and
  // token make it invalid rather than "none".
  EXPECT_EQ(metadata({{std::string(kAttrKey), "name"}}), invalid);
  // The whole sequence value must be a number: "3a" is not read as 3, even though the token beside
  // it says 3.
  EXPECT_EQ(metadata({{kind, "runtime"}, {sequence, "3a"}, {token, "{PAVIX_P3}"}}), invalid);
  EXPECT_EQ(metadata({{kind, "runtime"}, {sequence, "-3"}, {token, "{PAVIX_P3}"}}), invalid);
  EXPECT_EQ(metadata({{kind, "runtime"}, {kind, "runtime"}, {sequence, "1"}, {token, "{P}"}}),
            invalid);
  // Names are exact: a look-alike attribute is an ordinary one.
  EXPECT_EQ(metadata({{"pavix.placeholder.other", "x"}, {"Pavix.placeholder.kind", "x"}}), "none");
}

// Expected prefixes hold the FNV-1a hash of the text, worked out apart from this code.
TEST(TokenPrefix, PlainUnlessTheTextHoldsTokenCharacters) {
  EXPECT_EQ(choose_token_prefix("Hello %s"), "PAVIX");
  // The opening is too short to be a token's, as no "P" follows the underscore, so the plain
  // prefix stays.
  EXPECT_EQ(choose_token_prefix("{PAVIX_"), "PAVIX");
  // With a token's opening in the text, the hash is appended as sixteen uppercase hex digits,
  // leading zero included.
  EXPECT_EQ(choose_token_prefix("see {PAVIX_P1}"), "PAVIX_01932E3C095DCFB8");
}

// Texts that stay unprojected beside the text steer the prefix away from their token text;
// the hash stays that of the text itself.
TEST(TokenPrefix, AvoidsTokenTextOfUnprojectedTexts) {
  const std::string_view target = "literal {PAVIX_P1}";
  EXPECT_EQ(choose_token_prefix("%s", std::span(&target, 1)), "PAVIX_07B53D07B4815E69");
}

TEST(TokenPrefix, HashIsFnv1a) {
  // With no bytes to mix in, the result is the algorithm's starting value.
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
  // A single byte is enough to tell FNV-1a, which XORs before it multiplies, from FNV-1, which
  // does the reverse.
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
}

}  // namespace
}  // namespace pavix::placeholder
