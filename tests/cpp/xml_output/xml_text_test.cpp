// Text rules of the native XML output: escaping that a conforming reader undoes exactly,
// the XML 1.0 character checks with their messages, and locale normalisation.
#include <gtest/gtest.h>

#include <string>

#include "pavix/common/errors.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::xml_output {
namespace {

struct EscapeCase {
  std::string text;
  std::string in_text;
  std::string in_attribute;
};

class Escaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, TextAndAttributeForms) {
  std::string text;
  append_escaped_text(text, GetParam().text);
  EXPECT_EQ(text, GetParam().in_text);
  std::string attribute;
  append_escaped_attribute(attribute, GetParam().text);
  EXPECT_EQ(attribute, GetParam().in_attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Escaping,
    testing::Values(EscapeCase{"plain é", "plain é", "plain é"},
                    EscapeCase{"<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;",
                               "&lt;a href=&quot;x&quot;&gt;&amp;&apos;"},
                    // A reader folds CR (and CR LF) in text, and every white-space character of an
                    // attribute value into a space; character references survive both.
                    EscapeCase{"a\tb\nc\rd", "a\tb\nc&#13;d", "a&#9;b&#10;c&#13;d"},
                    EscapeCase{"\r\n", "&#13;\n", "&#13;&#10;"}, EscapeCase{"", "", ""}));

struct CheckCase {
  std::string text;
  std::string code;  // empty: accepted
};

class Xml10Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Xml10Check, RefusesTheFirstForbiddenCharacterByName) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(is_xml10_text(c.text), c.code.empty());
  if (c.code.empty()) {
    EXPECT_NO_THROW(check_xml10_chars(c.text, "PO msgid"));
    return;
  }
  try {
    check_xml10_chars(c.text, "PO msgid");
    FAIL() << "accepted";
  } catch (const ValueError& error) {
    EXPECT_EQ(std::string(error.what()),
              "PO msgid contains U+" + c.code + ", which is not permitted in XML 1.0");
  }
  try {
    check_xml10_text(c.text, "XML attribute value");
    FAIL() << "accepted";
  } catch (const ValueError& error) {
    EXPECT_EQ(std::string(error.what()), "XML attribute value contains character U+" + c.code +
                                             ", which is not permitted in XML 1.0");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Xml10Check,
    testing::Values(CheckCase{"tab\t lf\n cr\r", ""}, CheckCase{"\xf0\x9f\x98\x80", ""},
                    CheckCase{"\xee\x80\x80\xef\xbf\xbd", ""},  // U+E000, U+FFFD
                    CheckCase{"a\x01\x02", "0001"}, CheckCase{"\x1f", "001F"},
                    CheckCase{"x\xef\xbf\xbe", "FFFE"}, CheckCase{"\xef\xbf\xbf", "FFFF"},
                    CheckCase{"\xed\xa0\x80", "D800"},  // an encoded surrogate
                    CheckCase{"\x0b", "000B"}));

// Long texts are scanned several bytes at a time: a character that needs escaping or is
// refused is found at every offset of a long plain text, with the same result as alone.
TEST(LongTexts, EveryOffsetGivesTheShortTextResult) {
  const std::string plain = "The quick brown fox jumps over the lazy dog \x7f~ ";
  const std::string probes[] = {
      "&",   "<",        ">",    "\"",   "'",    "\r",           "\t",
      "\n",  "\xc3\xa9", "\x01", "\x1f", "\x0b", "\xef\xbf\xbe", "\xed\xa0\x80",
      "\x80"};
  for (const std::string& probe : probes) {
    std::string alone_text;
    append_escaped_text(alone_text, probe);
    std::string alone_attribute;
    append_escaped_attribute(alone_attribute, probe);
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + probe + plain.substr(at);
      EXPECT_EQ(is_xml10_text(text), is_xml10_text(probe)) << at;
      std::string escaped;
      append_escaped_text(escaped, text);
      EXPECT_EQ(escaped, plain.substr(0, at) + alone_text + plain.substr(at)) << at;
      std::string attribute;
      append_escaped_attribute(attribute, text);
      EXPECT_EQ(attribute, plain.substr(0, at) + alone_attribute + plain.substr(at)) << at;
    }
  }
  EXPECT_TRUE(is_xml10_text(plain));
}

struct LocaleCase {
  std::string code;
  std::string normal;
};

class LocaleNormalisation : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleNormalisation, Subtags) {
  EXPECT_EQ(normalize_locale_code(GetParam().code), GetParam().normal);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocaleNormalisation,
                         testing::Values(LocaleCase{"ZH_hant_tw", "zh-Hant-TW"},
                                         LocaleCase{"sl-ROZAJ", "sl-ROZAJ"},
                                         LocaleCase{"en--us", "en--US"},
                                         LocaleCase{"pt_br", "pt-BR"}, LocaleCase{"", ""},
                                         LocaleCase{"DE", "de"}, LocaleCase{"es-419", "es-419"}));

TEST(ReplaceInvalidUtf8, MalformedBytesBecomeTheReplacementCharacter) {
  EXPECT_EQ(replace_invalid_utf8("a\xff"
                                 "b\xc3\xa9"),
            "a\xef\xbf\xbd"
            "b\xc3\xa9");
}

}  // namespace
}  // namespace pavix::xml_output
