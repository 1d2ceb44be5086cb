// The unit-id marker: encoding, and the decoder's refusals in the order it checks them.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "unit/unit_id_text.hpp"

namespace pavix::unit {
namespace {

// Checks the marker text that carries a unit id as hexadecimal digits after a fixed prefix. One
// table pairs ids with their exact markers, another pairs markers with the id they give or with
// nothing when they are refused, and a last loop feeds the encoder's output to the decoder. The
// two directions don't mirror each other fully: an empty id encodes to the bare prefix, which the
// decoder refuses.
struct EncodeCase {
  std::string id;
  std::string marker;
};

class EncodeUnitId : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeUnitId, WritesLowerCaseHexOfTheUtf8Bytes) {
  EXPECT_EQ(encode_unit_id(GetParam().id), GetParam().marker);
}

// Each byte gives two digits, so the two-byte letter c3 a9 becomes four. The id with a zero byte
// is built with its length, as the literal alone would end after "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeUnitId,
    testing::Values(EncodeCase{"", "pavix-unit-id-v1:"}, EncodeCase{"ab", "pavix-unit-id-v1:6162"},
                    EncodeCase{"\xc3\xa9", "pavix-unit-id-v1:c3a9"},
                    EncodeCase{std::string("a\0b", 3), "pavix-unit-id-v1:610062"},
                    EncodeCase{"\xf0\x9f\x98\x80", "pavix-unit-id-v1:f09f9880"}));

// An id of nullopt means that the decoder must refuse the text.
struct DecodeCase {
  std::string text;
  std::optional<std::string> id;
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside the struct.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) {
  *out << c.text;
}
void PrintTo(const EncodeCase& c, std::ostream* out) {
  *out << c.marker;
}

class DecodeUnitId : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUnitId, ReturnsTheIdOrNothing) {
  EXPECT_EQ(decode_unit_id(GetParam().text), GetParam().id) << GetParam().text;
}

// Upper-case digits are accepted although the encoder writes lower case. Tab, line feed and
// carriage return pass, while 00, 01 and 1f are refused. Several cases sit on either side of a
// limit: U+D7FF and U+E000 pass but the surrogate eda080 between them doesn't, and U+FFFD passes
// but U+FFFE doesn't.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUnitId,
    testing::Values(
        DecodeCase{"pavix-unit-id-v1:6162", "ab"}, DecodeCase{"pavix-unit-id-v1:6A6B", "jk"},
        DecodeCase{"pavix-unit-id-v1:c3a9", "\xc3\xa9"}, DecodeCase{"pavix-unit-id-v1:09", "\t"},
        DecodeCase{"pavix-unit-id-v1:0a0d", "\n\r"}, DecodeCase{"pavix-unit-id-v1:20", " "},
        DecodeCase{"pavix-unit-id-v1:f09f9880", "\xf0\x9f\x98\x80"},
        DecodeCase{"pavix-unit-id-v1:", std::nullopt},          // no digits
        DecodeCase{"pavix-unit-id-v1:616", std::nullopt},       // odd length
        DecodeCase{"pavix-unit-id-v1:6g", std::nullopt},        // not hexadecimal
        DecodeCase{"PAVIX-unit-id-v1:61", std::nullopt},        // prefix case
        DecodeCase{"pavix-unit-id-v1 61", std::nullopt},        // prefix text
        DecodeCase{"pavix-unit-id", std::nullopt},              // shorter than prefix
        DecodeCase{"pavix-unit-id-v1:ff", std::nullopt},        // not UTF-8
        DecodeCase{"pavix-unit-id-v1:c0af", std::nullopt},      // overlong
        DecodeCase{"pavix-unit-id-v1:e081bf", std::nullopt},    // overlong "?"
        DecodeCase{"pavix-unit-id-v1:f0828280", std::nullopt},  // overlong U+2080
        DecodeCase{"pavix-unit-id-v1:eda080", std::nullopt},    // surrogate
        DecodeCase{"pavix-unit-id-v1:c3", std::nullopt},        // truncated
        DecodeCase{"pavix-unit-id-v1:01", std::nullopt},        // control
        DecodeCase{"pavix-unit-id-v1:1f", std::nullopt},
        DecodeCase{"pavix-unit-id-v1:00", std::nullopt},
        DecodeCase{"pavix-unit-id-v1:efbfbe", std::nullopt},      // U+FFFE
        DecodeCase{"pavix-unit-id-v1:efbfbf", std::nullopt},      // U+FFFF
        DecodeCase{"pavix-unit-id-v1:efbfbd", "\xef\xbf\xbd"},    // U+FFFD
        DecodeCase{"pavix-unit-id-v1:ed9fbf", "\xed\x9f\xbf"},    // U+D7FF
        DecodeCase{"pavix-unit-id-v1:ee8080", "\xee\x80\x80"}));  // U+E000

TEST(UnitIdMarker, EveryByteSequenceOfValidTextSurvivesTheRoundTrip) {
  // These ids stay within what the decoder accepts: the tab is an allowed control character, and
  // the last id is U+10FFFF, the highest code point there is.
  for (const std::string id :
       {"msg\xc3\xa9[2]", "a:b\tc", "\xe4\xb8\xad\xe6\x96\x87", "\xf4\x8f\xbf\xbf"}) {
    EXPECT_EQ(decode_unit_id(encode_unit_id(id)), id);
  }
}

}  // namespace
}  // namespace pavix::unit
