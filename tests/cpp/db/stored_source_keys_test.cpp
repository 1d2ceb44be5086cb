// The digest the stored rows' keys come from, against digests Python's hashlib gives (lengths
// around the one- and two-block tails), and the keys: a packed list holds what it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/md5.hpp"
#include "db/stored_source_keys.hpp"

namespace pavix::db {
namespace {

std::string hex(const std::array<unsigned char, 16>& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : digest) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 15]);
  }
  return out;
}

TEST(Md5Digest, EqualsHashlibAcrossBlockTails) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
      {std::string(119, 'x'), "ab347a5f68c8a443cfcddc633f12c24f"},
      {std::string(120, 'x'), "fb98667f98096de92620b64f46e1c5b5"},
      {"Datei \xc3\xb6"
       "ffnen",
       "7218d047aef7c010fca8f2487ad00611"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(hex(md5_digest(text)), expected) << text;
}

TEST(StoredSourceKeys, HoldsThePackedKeysAndTellsTargetsApart) {
  const std::uint64_t translated = stored_source_key("Close", "de", std::string_view("Zu"));
  const std::uint64_t untranslated = stored_source_key("Close", "de", std::nullopt);
  const std::uint64_t other_locale = stored_source_key("Close", "fr", std::string_view("Zu"));
  EXPECT_NE(translated, untranslated);
  EXPECT_NE(translated, other_locale);
  // The target "-" and no target are told apart by the target's length.
  EXPECT_NE(untranslated, stored_source_key("Close", "de", std::string_view("-")));
  std::string packed(16, '\0');
  std::memcpy(packed.data(), &translated, 8);
  std::memcpy(packed.data() + 8, &other_locale, 8);
  StoredSourceKeys keys;
  keys.add_packed(packed);
  EXPECT_TRUE(keys.holds(translated));
  EXPECT_TRUE(keys.holds(other_locale));
  EXPECT_FALSE(keys.holds(untranslated));
}

}  // namespace
}  // namespace pavix::db
