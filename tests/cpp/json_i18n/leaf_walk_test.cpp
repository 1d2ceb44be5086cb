/*
 * Checks the walk that pulls string leaves out of a JSON object, and the index that makes their
 * keys unique. Text flows from a chunk source through the pull reader into the leaf walk, and each
 * leaf is compared as "flat key=text". Most documents are run at several chunk sizes, because the
 * result must not depend on where the input is cut.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_i18n/leaf_walk.hpp"
#include "json_i18n/target_index.hpp"
#include "pavix/common/errors.hpp"

using namespace pavix::json_i18n;

namespace {

// Hands out an ASCII text in chunks of `size` characters, so that every token can fall on a
// chunk boundary.
class AsciiChunks final : public pavix::io::ChunkSource {
 public:
  AsciiChunks(std::string text, size_t size) : text_(std::move(text)), size_(size) {}
  bool next_chunk(pavix::io::TextChunk& chunk) override {
    if (offset_ >= text_.size()) return false;
    size_t length = std::min(size_, text_.size() - offset_);
    // The chunk points into text_ without copying, so this source must outlive whatever still
    // reads the chunk. The last chunk may be shorter than size_.
    chunk = {text_.data() + offset_, length, 1};
    offset_ += length;
    return true;
  }

 private:
  std::string text_;
  size_t size_;
  size_t offset_ = 0;
};

// Collects every leaf as "key=text" in document order. The walk pulls from the reader and the
// reader from the source, so all three live here until the last leaf is copied out. Errors of the
// reader or the walk pass through to the caller.
std::vector<std::string> leaves_of(const std::string& text, size_t chunk) {
  AsciiChunks source(text, chunk);
  pavix::io::JsonPullReader reader(source);
  FileLeaves leaves(reader, ReaderLimits{});
  std::vector<std::string> found;
  while (leaves.next()) found.push_back(flat_key(leaves.path()) + "=" + leaves.text());
  return found;
}

struct LeafCase {
  std::string text;
  std::vector<std::string> leaves;
};

class LeafWalk : public ::testing::TestWithParam<LeafCase> {};

TEST_P(LeafWalk, YieldsTheStringLeavesAtEveryChunkSize) {
  for (size_t chunk : {1, 2, 3, 7, 64}) {
    EXPECT_EQ(leaves_of(GetParam().text, chunk), GetParam().leaves) << "chunk " << chunk;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, LeafWalk,
    ::testing::Values(LeafCase{"{}", {}}, LeafCase{" { } ", {}},
                      LeafCase{
                          R"({"a": {"b": "x"}, "c": "y", "d": 1, "e": ["s"], "f": {}, "g": null})",
                          {"a.b=x", "c=y"}},
                      LeafCase{R"({"f": {}, "g": {"h": {}}, "i": "z"})", {"i=z"}},
                      LeafCase{R"({"a": {"b": {}}, "a": {"c": "2"}})", {"a.c=2"}},
                      LeafCase{R"({"a": "1", "a": "2"})", {"a=1", "a=2"}},
                      LeafCase{R"({"a\u002eb": "t\"q"})", {"a.b=t\"q"}},
                      // An escaped backslash right before the closing quote, at any chunk end.
                      LeafCase{R"({"k\\": "a\\", "m": "\u00e4"})", {"k\\=a\\", "m=\xC3\xA4"}}));

TEST(LeafWalk, RefusesARawControlCharacterWithTheLiteral) {
  for (size_t chunk : {1, 3, 64}) {
    try {
      leaves_of("{\"a\": \"x\ty\"}", chunk);
      ADD_FAILURE() << "chunk " << chunk;
    } catch (const InvalidJsonString& error) {
      // The tab is a real control character inside the literal. The error must carry the whole
      // literal with its quotes, even when it was read in pieces.
      EXPECT_EQ(error.raw, "\"x\ty\"") << "chunk " << chunk;
    }
  }
}

TEST(LeafWalk, DepthLimit) {
  // Wraps one leaf object in `depth` further objects. nested(255) therefore opens 256 objects, the
  // deepest that is accepted, and nested(256) opens 257.
  auto nested = [](size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += R"({"k": )";
    text += R"({"leaf": "x"})";
    text += std::string(depth, '}');
    return text;
  };
  EXPECT_EQ(leaves_of(nested(255), 5).size(), 1u);
  EXPECT_THROW(leaves_of(nested(256), 5), pavix::io::JsonReadError);
}

TEST(LeafWalk, RootMustBeAnObject) {
  EXPECT_THROW(leaves_of("[]", 4), pavix::TypeError);
  EXPECT_THROW(leaves_of("", 4), pavix::TypeError);
}

TEST(LeafWalk, JsonPathText) {
  // The path prints as a JSON array: quotes, backslashes and control characters are escaped, while
  // other non-ASCII text stays as UTF-8.
  EXPECT_EQ(json_path_text({"a", "b\"\\\n\x01", "\xC3\xA4"}),
            "[\"a\", \"b\\\"\\\\\\n\\u0001\", \"\xC3\xA4\"]");
}

TEST(TargetIndex, NumbersRepeatsPerScope) {
  TargetIndex index;
  std::vector<std::string> keys;
  // The second "a" would become "a#2", but a key with that very name was already handed out, so it
  // moves on to "a#3" and the next one to "a#4".
  for (const char* key : {"a", "a#2", "a", "a", "b"}) keys.push_back(index.unique_key("s", key));
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "a#2", "a#3", "a#4", "b"}));
  EXPECT_EQ(index.unique_key("t", "a"), "a");
  index.store_target("a", "de", "x");
  // A second target for the same key and language replaces the first.
  index.store_target("a", "de", "y");
  std::vector<std::pair<std::string, std::string>> found;
  index.targets_for("a", found);
  EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{{"de", "y"}}));
  // Dropping a scope forgets the names used in it, so "a" is free again without a number.
  index.drop_scope("s");
  EXPECT_EQ(index.unique_key("s", "a"), "a");
}

}  // namespace
