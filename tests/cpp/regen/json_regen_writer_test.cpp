/*
 * Checks the streaming JSON rewriter and the index of replacement texts it can draw on. In the
 * writer tests a source that gives one byte at a time feeds a UTF-8 chunker, a pull reader and the
 * value writer, which copies tokens to a string and asks a lookup for the text of each string
 * value. Paths are encoded to a single string that serves as the key both in the test's map and in
 * the real index. The index tests then hold how units are replaced, found and reported as
 * unplaced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/utf8_chunks.hpp"
#include "pavix/common/errors.hpp"
#include "regen/json_regen_writer.hpp"
#include "regen/json_replacement_index.hpp"

using namespace pavix::regen::json;

namespace {

class StringSink final : public ByteSink {
 public:
  void put(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Hands out one byte per read, so every multi-byte character is cut between reads.
class ByteByByte final : public pavix::io::ByteSource {
 public:
  explicit ByteByByte(std::string bytes) : bytes_(std::move(bytes)) {}
  // Returning 0 marks the end of the input.
  std::size_t read(char* destination, std::size_t capacity) override {
    if (at_ == bytes_.size() || capacity == 0) return 0;
    *destination = bytes_[at_++];
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Stands in for the index with a plain map. The pointer it returns points into the map, so the
// entry must stay until the writer has used the text.
class MapLookup final : public ReplacementLookup {
 public:
  std::map<std::string, std::string> texts;  // encoded path -> text, slot 0 only
  const std::string* find(const std::vector<std::string>& path, std::size_t slot) override {
    auto found = texts.find(encode_path(path));
    return slot == 0 && found != texts.end() ? &found->second : nullptr;
  }
};

struct Written {
  std::string text;
  std::size_t polls = 0;
};

// Runs one document through the whole chain. Reader, sink and poll are handed on by reference or
// address, so they are declared before the writer and outlive it. Without a lookup no slot is
// given either, and strings are only copied.
Written rewrite(const std::string& json, std::optional<std::size_t> indent,
                ReplacementLookup* lookup = nullptr) {
  pavix::io::Utf8Chunks chunks(std::make_unique<ByteByByte>(json));
  pavix::io::JsonPullReader reader(chunks);
  StringSink sink;
  Written written;
  Poll poll = [&written] { ++written.polls; };
  ValueWriter writer(reader, sink, WriterOptions{indent, {}, &poll});
  std::vector<std::string> path;
  writer.write_value(path, lookup ? std::optional<std::size_t>(0) : std::nullopt, lookup, 0);
  // The writer stops after one value; this call checks that nothing but the end of the document
  // follows it.
  reader.ensure_finished();
  written.text = sink.text;
  return written;
}

// No indent means one line without spaces. An indent of 0 still breaks lines and puts a space
// after each colon, but adds no leading spaces. Empty containers stay closed in every layout, even
// when the source has white space or a line break inside them.
TEST(JsonRegenWriter, LayoutOfEachIndent) {
  const std::string source = R"( { "a" : "s" , "b" : [ 1 , 2 ], "e": { }, "f": [
  ] } )";
  EXPECT_EQ(rewrite(source, std::nullopt).text, R"({"a":"s","b":[1,2],"e":{},"f":[]})");
  EXPECT_EQ(rewrite(source, 0).text,
            "{\n\"a\": \"s\",\n\"b\": [\n1,\n2\n],\n\"e\": {},\n\"f\": []\n}");
  EXPECT_EQ(rewrite(source, 2).text,
            "{\n  \"a\": \"s\",\n  \"b\": [\n    1,\n    2\n  ],\n  \"e\": {},\n  \"f\": []\n}");
}

// List items add nothing to the path: "x" and the nested "y" both lie at ["l"] and become "L",
// while the "z" under the inner key lies at ["l","l"] and stays. The number at ["n"] is kept
// although the lookup has a text for it, because only strings are replaced.
TEST(JsonRegenWriter, ReplacesStringsByPathAndKeepsOtherTokens) {
  MapLookup lookup;
  lookup.texts[encode_path({"a"})] = "q\"\\\b\f\n\r\t\x01\x1b/\x7f é";
  lookup.texts[encode_path({"l"})] = "L";
  lookup.texts[encode_path({"n"})] = "not a string";
  const Written written =
      rewrite(R"({"a":"caf\u00e9","l":["x",["y"],{"l":"z"}],"n":1E+2,"t":true,"m":"\u00e9"})",
              std::nullopt, &lookup);
  EXPECT_EQ(written.text,
            "{\"a\":\"q\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001b/\x7f é\",\"l\":[\"L\",[\"L\"],"
            "{\"l\":\"z\"}],\"n\":1E+2,\"t\":true,\"m\":\"\\u00e9\"}");
  EXPECT_GT(written.polls, 0u);
}

TEST(JsonRegenWriter, RefusesWhatTheDecoderRefuses) {
  for (const char* bad : {R"({"a":1,})", R"({"a":tru})", R"({"a":01})", R"({"a":"\x"})"}) {
    EXPECT_THROW(rewrite(bad, 2), pavix::json_i18n::InvalidJsonString) << bad;
  }
  // The two kinds of error for an unquoted key depend on whether white space stands between it and
  // the colon.
  EXPECT_THROW(rewrite(R"({1:"a"})", 2), pavix::json_i18n::InvalidJsonString);
  EXPECT_THROW(rewrite(R"({1 :"a"})", 2), pavix::io::JsonReadError);
  // NaN and the infinities are no standard JSON but count as values here.
  EXPECT_TRUE(is_json_value("-Infinity"));
  EXPECT_TRUE(is_json_value("[1, {\"a\": NaN}]"));
  EXPECT_FALSE(is_json_value("[1,]"));
}

// The limit is inclusive: 256 nested arrays are written, the 257th level is refused.
TEST(JsonRegenWriter, NestingLimit) {
  auto nested = [](int levels) {
    return std::string(levels, '[') + "1" + std::string(levels, ']');
  };
  EXPECT_NO_THROW(rewrite(nested(256), std::nullopt));
  try {
    rewrite(nested(257), std::nullopt);
    FAIL() << "257 levels were written";
  } catch (const pavix::io::JsonReadError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("JSON nesting exceeds the 256-level"));
  }
}

// The encoding is a compact JSON array, so a dot, an empty key or a quote within a key cannot make
// two paths look alike. Non-ASCII text stays raw. A path may have up to 256 keys.
TEST(JsonRegenIndex, EncodedPaths) {
  EXPECT_EQ(encode_path({}), "[]");
  EXPECT_EQ(encode_path({"a.b", "", "é\n\""}), "[\"a.b\",\"\",\"é\\n\\\"\"]");
  EXPECT_NO_THROW(encode_path(std::vector<std::string>(256, "k")));
  EXPECT_THROW(encode_path(std::vector<std::string>(257, "k")), pavix::ValueError);
}

TEST(JsonRegenIndex, LaterUnitReplacesEarlierAndUnmetAreCounted) {
  ReplacementIndex index(2);
  index.add(encode_path({"untranslated"}), {std::nullopt, std::nullopt}, "u");
  index.add(encode_path({"a"}), {"A0", "A1"}, "first a");
  // The later unit replaces the earlier one as a whole, not slot by slot: slot 0 of "a" is then
  // empty instead of falling back to "A0".
  index.add(encode_path({"a"}), {std::nullopt, "again"}, "second a");
  index.add(encode_path({"never"}), {"N", std::nullopt}, "n");
  index.add(encode_path({"later"}), {"L", std::nullopt}, "l");
  EXPECT_EQ(index.find({"a"}, 0), nullptr);
  ASSERT_NE(index.find({"a"}, 1), nullptr);
  EXPECT_EQ(*index.find({"a"}, 1), "again");
  // The three are "untranslated", "never" and "later". The path "a" was added twice but counts
  // once, and the lookups above have met it.
  EXPECT_EQ(index.unmet(), 3u);
  // Translated units never met, in the order added; an untranslated one loses nothing.
  EXPECT_EQ(index.first_unplaced(), "n");
  // A successful find also marks the unit as met, which moves first_unplaced() on to the next one.
  EXPECT_EQ(index.find({"never"}, 0) != nullptr, true);
  EXPECT_EQ(index.first_unplaced(), "l");
  EXPECT_NE(index.find({"later"}, 0), nullptr);
  EXPECT_EQ(index.first_unplaced(), std::nullopt);
  // What remains is the untranslated unit, which unmet() counts and first_unplaced() passes over.
  EXPECT_EQ(index.unmet(), 1u);
  // The source root's copy has no name a killed process could leave behind.
  struct stat root {};
  ASSERT_EQ(::stat(index.source_root_path().c_str(), &root), 0);
  // A link count of 0 means the file has been unlinked and exists only as long as something holds
  // it open.
  EXPECT_EQ(root.st_nlink, 0u);
  index.close();
}

}  // namespace
