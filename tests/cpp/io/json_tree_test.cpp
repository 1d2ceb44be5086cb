/*
 * Checks a JSON tree that accepts only a common subset of JSON and reports everything else by
 * returning false from parse(). A table of texts fixes the edges of that subset, and a second test
 * parses one object and walks it through member, key and value lookups.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/json_tree.hpp"

using pavix::io::JsonNode;
using pavix::io::JsonTree;

namespace {

struct SubsetCase {
  const char* text;
  bool inside;  // within the subset the tree covers
};

class Subset : public ::testing::TestWithParam<SubsetCase> {};

// The second argument of parse() is the deepest nesting allowed: with 3, `[[[1]]]` is accepted and
// `[[[[1]]]]` is declined.
TEST_P(Subset, ParsesTheCommonSubsetAndDeclinesTheRest) {
  JsonTree tree;
  EXPECT_EQ(tree.parse(GetParam().text, 3), GetParam().inside) << GetParam().text;
}

// False covers both valid JSON outside the subset, such as `1.5` or `1e3`, and malformed text such
// as `[1,]`. The result does not tell the two apart.
INSTANTIATE_TEST_SUITE_P(
    JsonTree, Subset,
    ::testing::Values(SubsetCase{" {\"a\": [1, -2, true, null, \"\\u00e9\"]} ", true},
                      SubsetCase{"-0", true}, SubsetCase{"999999999999999999", true},
                      SubsetCase{"9999999999999999999", false},  // beyond 18 digits
                      SubsetCase{"1.5", false}, SubsetCase{"1e3", false}, SubsetCase{"NaN", false},
                      SubsetCase{"01", false},
                      SubsetCase{"{\"a\":1,\"a\":2}", false},                       // repeated name
                      SubsetCase{"[[[1]]]", true}, SubsetCase{"[[[[1]]]]", false},  // depth 3
                      SubsetCase{"\"a\tb\"", false}, SubsetCase{"[1,]", false},
                      SubsetCase{"{\"a\" 1}", false}, SubsetCase{"[1] 2", false},
                      SubsetCase{"", false}, SubsetCase{"\"\\x\"", false}));

TEST(JsonTree, MembersTextsAndTruth) {
  JsonTree tree;
  ASSERT_TRUE(tree.parse(R"({"s": "a\"b", "n": 0, "l": [], "o": {"k": false}, "e": ""})", 8));
  const JsonNode& root = tree.root();
  ASSERT_EQ(root.kind, JsonNode::object);
  // An object's length counts its members, not its names and values separately.
  EXPECT_EQ(root.length, 5u);
  EXPECT_EQ(tree.text(*tree.member(root, "s")), "a\"b");
  // An absent name gives a null pointer, so the lookups dereferenced here rely on names that are
  // in the text.
  EXPECT_EQ(tree.member(root, "absent"), nullptr);
  for (const char* name : {"n", "l", "e"})
    EXPECT_TRUE(JsonTree::is_false(*tree.member(root, name)));
  const JsonNode& inner = *tree.member(root, "o");
  // A non-empty object is true even though its only member is false: truth depends on the
  // container being empty, not on what it holds.
  EXPECT_FALSE(JsonTree::is_false(inner));
  EXPECT_EQ(tree.text(tree.key(inner, 0)), "k");
  EXPECT_TRUE(JsonTree::is_false(tree.value(inner, 0)));
}

}  // namespace
