// The unit-id registry: the move from memory to the temporary files at its exact limits,
// answers that survive the move, failure states, and files that never keep a name.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "unit_ids/keyed_hash.hpp"
#include "unit_ids/limits.hpp"
#include "unit_ids/registry.hpp"

namespace pavix::unit_ids {
namespace {

// A distinct key of exactly `size` bytes (size >= 8) for index i.
std::string sized_key(std::uint64_t i, std::size_t size) {
  std::string key = std::to_string(i) + ":";
  // The colon ends the number and the rest is padding, so different indices give different keys:
  // index 12 at size 8 gives "12:kkkkk". The max keeps resize from cutting digits off a key that
  // is already longer than `size`.
  key.resize(std::max<std::size_t>(size, key.size()), 'k');
  return key;
}

// Stores each key under its own index as value. A failed ASSERT leaves only this helper, not the
// test that called it.
void fill(UnitIdRegistry& registry, std::uint64_t count, std::size_t size = 8) {
  for (std::uint64_t i = 0; i < count; ++i) {
    auto result = registry.register_unit_id(sized_key(i, size), i);
    ASSERT_TRUE(result.ok()) << result.error().text();
    ASSERT_FALSE(result.value().already_present);
  }
}

// --- Keyed hash ------------------------------------------------------------------------

// Reference vectors of SipHash-2-4 (key 00..0f, message 00..len-1), from the authors' paper
// and reference code; the tables run the same code with fewer rounds.
TEST(KeyedHash, SipHash24MatchesTheReferenceVectors) {
  // The key bytes 00..0f are read as two little-endian words, so byte 00 is the lowest byte of the
  // first word.
  const HashKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  const std::vector<std::pair<std::size_t, std::uint64_t>> vectors = {
      {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL}, {2, 0x0d6c8009d9a94f5aULL},
      {3, 0x85676696d7fb7e2dULL}, {8, 0x93f5f5799a932462ULL}, {15, 0xa129ca6149be45e5ULL},
  };
  for (const auto& [length, expected] : vectors) {
    std::string message;
    // Builds the message 00, 01, 02 and so on. Length 8 is exactly one full SipHash word, and 15
    // is one full word plus the longest possible tail of seven bytes.
    for (std::size_t i = 0; i < length; ++i) message += static_cast<char>(i);
    // The inner parentheses are needed: without them the macro would split its arguments at the
    // comma in `siphash<2, 4>`.
    EXPECT_EQ((siphash<2, 4>(key, message)), expected) << "length " << length;
  }
}

TEST(KeyedHash, EveryTableDrawsItsOwnKey) {
  const HashKey a = draw_hash_key();
  const HashKey b = draw_hash_key();
  // Two keys count as equal only when both halves match, so one equal half alone does not fail the
  // test.
  EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
  EXPECT_NE(keyed_hash(a, "unit-1"), keyed_hash(b, "unit-1"));
}

// --- Spill limits ----------------------------------------------------------------------

struct SpillCase {
  // Becomes part of the test name, which GoogleTest limits to letters, digits and underscores.
  const char* name;
  std::vector<std::size_t> key_sizes;  // registered in order
  bool on_disk;
  std::uint64_t slot_count;  // after the last key; 0 while in memory
};

class Spill : public testing::TestWithParam<SpillCase> {};

// The parentheses matter: with braces this would be a two-element list holding `count` and `size`.
std::vector<std::size_t> repeated(std::size_t count, std::size_t size) {
  return std::vector<std::size_t>(count, size);
}

// Registers all keys first, then checks the mode, then registers them all again. The second round
// must find every key, whether it stayed in memory, was moved by the spill or was copied by a
// later growth.
TEST_P(Spill, MovesToDiskExactlyPastTheLimitsAndKeepsEveryValue) {
  const SpillCase& c = GetParam();
  UnitIdRegistry registry;
  for (std::size_t i = 0; i < c.key_sizes.size(); ++i) {
    // Values start at 1000, so a stored value cannot be confused with the 7 offered in the second
    // round.
    auto result = registry.register_unit_id(sized_key(i, c.key_sizes[i]), 1000 + i);
    ASSERT_TRUE(result.ok()) << result.error().text();
    ASSERT_FALSE(result.value().already_present);
  }
  EXPECT_EQ(registry.on_disk(), c.on_disk);
  EXPECT_EQ(registry.disk_slot_count(), c.slot_count);
  for (std::size_t i = 0; i < c.key_sizes.size(); ++i) {
    // Registering a known key must leave its value alone: the 7 is ignored and the first value,
    // 1000 + i, comes back with already_present set.
    auto again = registry.register_unit_id(sized_key(i, c.key_sizes[i]), 7);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), (Registration{true, 1000 + i})) << i;
  }
  // The index one past the last was never used, so this key is new in every case, including those
  // with very large keys.
  auto absent = registry.unit_id_is_registered(sized_key(c.key_sizes.size(), 8));
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent.value());
}

// Two keys of this size add up to exactly the byte limit, which must still fit in memory.
const std::size_t kHalf = kMaxMemoryKeyBytes / 2;

// Either limit alone causes the move: more than 16,384 keys, or more than 2 MiB of key bytes. A
// spill by count starts with 262,144 slots, while a spill by bytes with one or three keys gets
// 1,024. In the growth case, 70 % of 262,144 is about 183,500, so 200,000 keys need 524,288 slots,
// whose own mark of about 367,000 is not reached.
INSTANTIATE_TEST_SUITE_P(
    Registry, Spill,
    testing::Values(
        SpillCase{"keys_16384_stay", repeated(kMaxMemoryKeys, 8), false, 0},
        SpillCase{"key_16385_spills_to_262144_slots", repeated(kMaxMemoryKeys + 1, 8), true,
                  262144},
        SpillCase{"bytes_exactly_2MiB_stay", {kHalf, kHalf}, false, 0},
        SpillCase{"one_byte_past_2MiB_spills", {kHalf, kHalf, 8}, true, 1024},
        SpillCase{
            "one_key_past_2MiB_spills_an_empty_registry", {kMaxMemoryKeyBytes + 1}, true, 1024},
        SpillCase{"one_key_of_exactly_2MiB_stays", {kMaxMemoryKeyBytes}, false, 0},
        // 200,000 keys outgrow the first disk table (262,144 slots at 70 %): one doubling.
        SpillCase{"growth_keeps_every_key", repeated(200000, 12), true, 524288}),
    [](const auto& info) { return std::string(info.param.name); });

// A key is prepared one registration ahead of its own, so the key prepared in memory just
// before the spill is registered on disk, where its memory hash means nothing.
TEST(Registry, PreparedKeysAnswerAsPlainOnesAcrossTheSpill) {
  UnitIdRegistry registry;
  const std::uint64_t count = kMaxMemoryKeys + 3000;
  // Primes the loop: key 0 is prepared while the registry is still empty.
  PreparedKey prepared = registry.prepare_unit_id(sized_key(0, 8));
  for (std::uint64_t i = 0; i < count; ++i) {
    // The next key is prepared before the current one is registered, and this order is the point
    // of the test. At i = 16,384 key 16,385 is prepared in memory, then registering key 16,384
    // spills, and the following pass registers key 16,385 on disk with the old preparation.
    const PreparedKey next = registry.prepare_unit_id(sized_key(i + 1, 8));
    auto result = registry.register_unit_id(sized_key(i, 8), i, prepared);
    ASSERT_TRUE(result.ok()) << result.error().text();
    ASSERT_EQ(result.value(), (Registration{false, i})) << i;
    prepared = next;
  }
  ASSERT_TRUE(registry.on_disk());
  for (std::uint64_t i = 0; i < count; ++i) {
    auto plain = registry.register_unit_id(sized_key(i, 8), 7);
    ASSERT_TRUE(plain.ok());
    ASSERT_EQ(plain.value(), (Registration{true, i})) << i;
    // The same lookup with a key prepared after the spill must agree with the plain call above.
    auto again =
        registry.register_unit_id(sized_key(i, 8), 7, registry.prepare_unit_id(sized_key(i, 8)));
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(again.value(), (Registration{true, i})) << i;
  }
  // Key 0 was stored with value 0, and the stored value is the next suffix to hand out, so the
  // first free id ends in "#0".
  auto fresh = unique_unit_id(registry, sized_key(0, 8), registry.prepare_unit_id(sized_key(0, 8)));
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(fresh.value(), sized_key(0, 8) + "#0");
}

// --- Keys that look alike ---------------------------------------------------------------

class Modes : public testing::TestWithParam<bool> {
 protected:
  // A registry in the mode under test: on disk after filler keys that spill it.
  UnitIdRegistry make() {
    UnitIdRegistry registry;
    // Filler keys look like "0:kkkkkk". None of the ids used by the tests below has that form, so
    // the fillers never count as duplicates of them.
    if (GetParam()) fill(registry, kMaxMemoryKeys + 1);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(registry.on_disk(), GetParam());
    return registry;
  }
};

TEST_P(Modes, KeysAreComparedByteForByte) {
  UnitIdRegistry registry = make();
  const std::string long_key(20000, 'x');  // three comparison blocks on disk
  // Same length and same first 19,999 bytes as long_key, so a comparison that stopped before the
  // last block would take the two for one key.
  std::string long_variant = long_key;
  long_variant[19999] = 'y';
  const std::string huge_key(70000, 'h');  // larger than the write buffer
  std::string huge_variant = huge_key;
  huge_variant[100] = 'H';
  // Near neighbours that must stay distinct: prefixes, another case, and the two Unicode spellings
  // of the same accented letter, which are not normalised. The key with an embedded NUL is given
  // its length 3 explicitly; as a plain literal it would end at "a" and repeat an earlier key.
  const std::vector<std::string> keys = {
      "",  "a",         "ab",     "abc",        "abd",    "Abc",       std::string("a\0b", 3),
      "é", "e\xCC\x81", long_key, long_variant, huge_key, huge_variant};
  // No key may be reported as present here, which would mean it was mistaken for one registered
  // before it.
  for (const std::string& key : keys) {
    auto result = registry.register_unit_id(key, 5);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_FALSE(result.value().already_present) << key.substr(0, 10);
  }
  for (const std::string& key : keys) {
    auto result = registry.register_unit_id(key, 9);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().already_present) << key.substr(0, 10);
  }
  // Each absent key is close to a stored one: one byte longer than "abc", the last letter of "ab",
  // and long_key with one byte added or removed.
  for (const std::string& absent :
       {std::string("abcd"), std::string("b"), long_key + "x", std::string(long_key, 0, 19999)}) {
    auto result = registry.unit_id_is_registered(absent);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.value()) << absent.substr(0, 10);
  }
}

// The value stored with an id doubles as its suffix counter: each call returns the current value
// and stores the next. Asking for an id that was never registered is an error and does not create
// it.
TEST_P(Modes, SuffixCounterAdvancesAndStopsAtTheSignedMaximum) {
  UnitIdRegistry registry = make();
  ASSERT_TRUE(registry.register_unit_id("u", 2).ok());
  for (std::uint64_t expected : {2, 3, 4}) {
    auto next = registry.next_unit_id_suffix("u");
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.value(), expected);
  }
  auto unknown = registry.next_unit_id_suffix("v");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().text(), "unit ID is not registered");

  // Starts one below the maximum, so exactly one more suffix can be handed out. That call leaves
  // the counter at the maximum, from where it may not advance.
  ASSERT_TRUE(registry.register_unit_id("top", kMaxSuffixCounter - 1).ok());
  auto last = registry.next_unit_id_suffix("top");
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(last.value(), kMaxSuffixCounter - 1);
  for (int attempt = 0; attempt < 2; ++attempt) {  // fails without changing anything
    auto over = registry.next_unit_id_suffix("top");
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().text(), "unit ID suffix counter overflow");
  }
  // Registering a known id reads its counter without changing it, which shows that the two refused
  // calls left it at the maximum.
  auto stored = registry.register_unit_id("top", 0);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.value().stored_value, kMaxSuffixCounter);
  // An overflow concerns one id only; the registry goes on answering for the others.
  EXPECT_TRUE(registry.unit_id_is_registered("u").value());
}

// `expected[i]` is the id given out for `ids[i]`, in order within one registry.
struct SuffixCase {
  std::vector<std::string> ids;
  std::vector<std::string> expected;
};

// In the second case "a#2" arrives as an id of its own, so the later "a" finds #2 taken and moves
// on to "a#3". In the third, "a#2" was already given to the second "a", so an incoming "a#2" is
// itself a repeat and becomes "a#2#2".
TEST_P(Modes, RepeatedIdsGetTheNextFreeSuffix) {
  const std::vector<SuffixCase> cases = {
      {{"a", "a", "a"}, {"a", "a#2", "a#3"}},
      {{"a", "a#2", "a"}, {"a", "a#2", "a#3"}},
      {{"a", "b", "a", "b", "a#2"}, {"a", "b", "a#2", "b#2", "a#2#2"}},
  };
  for (const SuffixCase& c : cases) {
    // A new registry for each case, since counters left by one case would shift the suffixes of
    // the next.
    UnitIdRegistry registry = make();
    std::vector<std::string> got;
    for (const std::string& id : c.ids) {
      auto unique = unique_unit_id(registry, id);
      ASSERT_TRUE(unique.ok()) << unique.error().text();
      got.push_back(unique.value());
    }
    EXPECT_EQ(got, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, Modes, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "disk" : "memory"; });

// Every key hashes alike: only the stored bytes tell keys apart (in the write buffer, in the
// key file, and in several comparison blocks).
std::uint64_t same_hash(HashKey, std::string_view) {
  return 42;
}

class Collisions : public testing::TestWithParam<bool> {};

TEST_P(Collisions, EqualHashesAreResolvedByTheStoredKeys) {
  UnitIdRegistry registry(open_unnamed_temp_file, same_hash);
  if (GetParam()) {
    // One key past the byte limit spills the empty registry at once. Spilling by count would take
    // 16,385 fillers that all collide with one another as well.
    ASSERT_TRUE(registry.register_unit_id(std::string(kMaxMemoryKeyBytes + 1, 'z'), 1).ok());
    ASSERT_TRUE(registry.on_disk());
  }
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) {  // 90 KB of keys of one length: past the write buffer
    std::string key(300, 'k');
    const std::string tail = std::to_string(i);
    // Overwrites the end instead of appending, so all 300 keys keep one length and differ only in
    // their last digits: key 7 is 299 times 'k' and then "7".
    key.replace(key.size() - tail.size(), tail.size(), tail);
    keys.push_back(key);
  }
  std::string long_key(20000, 'l');
  keys.push_back(long_key);
  long_key[19999] = 'm';
  keys.push_back(long_key);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto result = registry.register_unit_id(keys[i], i);
    ASSERT_TRUE(result.ok());
    ASSERT_FALSE(result.value().already_present) << i;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto result = registry.register_unit_id(keys[i], 0);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), (Registration{true, i})) << i;
  }
  // Differs from both stored long keys in the last byte only.
  long_key[19999] = 'n';
  EXPECT_FALSE(registry.unit_id_is_registered(long_key).value());
  // Now the end matches the second stored key and only the first byte differs, so a check of the
  // last block alone would report a false match.
  long_key[0] = 'm';
  long_key[19999] = 'm';
  EXPECT_FALSE(registry.unit_id_is_registered(long_key).value());
  // The same length as the 300 short keys, but without digits at the end.
  EXPECT_FALSE(registry.unit_id_is_registered(std::string(300, 'k')).value());
}

INSTANTIATE_TEST_SUITE_P(Registry, Collisions, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "disk" : "memory"; });

TEST(Registry, SuffixesContinueAcrossTheSpill) {
  UnitIdRegistry registry;
  ASSERT_EQ(unique_unit_id(registry, "a").value(), "a");
  ASSERT_EQ(unique_unit_id(registry, "a").value(), "a#2");
  // Together with "a" and "a#2" these keys bring the count to 16,386, past the 16,384 that memory
  // holds.
  fill(registry, kMaxMemoryKeys);  // the last of these spills
  ASSERT_TRUE(registry.on_disk());
  // The counter of "a" stood at 3 before the move and must not restart at 2. "a#2" is an id with
  // its own counter, so its first repeat gets "#2".
  EXPECT_EQ(unique_unit_id(registry, "a").value(), "a#3");
  EXPECT_EQ(unique_unit_id(registry, "a#2").value(), "a#2#2");
  EXPECT_EQ(unique_unit_id(registry, "a").value(), "a#4");
}

TEST(Registry, RandomIdsAreFoundAfterSeveralGrowths) {
  // The fixed seed gives the same ids on every run, since the standard defines this generator's
  // output exactly. The test needs them to be distinct, as a repeated id would fail the first
  // loop.
  std::mt19937_64 random(20261212);
  std::vector<std::string> ids;
  for (int i = 0; i < 600000; ++i) ids.push_back(std::to_string(random()));
  UnitIdRegistry registry;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto result = registry.register_unit_id(ids[i], i);
    ASSERT_TRUE(result.ok());
    ASSERT_FALSE(result.value().already_present) << i;
  }
  // Two doublings from 262,144: at 70 % full, 524,288 slots take about 367,000 keys and 1,048,576
  // take about 734,000, which is enough for 600,000.
  EXPECT_EQ(registry.disk_slot_count(), 1048576u);
  for (std::size_t i = 0; i < ids.size(); i += 97) {
    auto again = registry.register_unit_id(ids[i], 0);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().stored_value, i);
    EXPECT_FALSE(registry.unit_id_is_registered(ids[i] + "x").value());
  }
}

// Past each full batch of new entries the registry writes them to the slot file; here it
// also grows between the first and the second batch. Keys written before the growth, copied
// by it, written after it and still waiting in memory must all answer with their values, and
// the suffix counter must advance in each of these places.
TEST(Registry, EntriesInBatchesSurviveLaterGrowth) {
  const std::uint64_t count = 2 * kPendingEntries + 300000;
  // The factor is odd, so multiplying by it modulo 2^64 never maps two indices to the same id,
  // while neighbouring ids still look unalike.
  auto id = [](std::uint64_t i) { return "unit-" + std::to_string(i * 2654435761u); };
  UnitIdRegistry registry;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto result = registry.register_unit_id(id(i), i);
    ASSERT_TRUE(result.ok()) << result.error().text();
    ASSERT_FALSE(result.value().already_present) << i;
    if (i == kPendingEntries) {
      // The first batch has just reached the slot file and no growth has followed yet: its
      // keys are found there, through the filter that now covers them.
      for (std::uint64_t j = 0; j < kPendingEntries; j += 997) {
        ASSERT_TRUE(registry.unit_id_is_registered(id(j)).value()) << j;
      }
    }
  }
  EXPECT_EQ(registry.disk_slot_count(), 4194304u);  // last grown after the first batch
  for (std::uint64_t i = 0; i < count; ++i) {
    auto again = registry.register_unit_id(id(i), 0);
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(again.value(), (Registration{true, i})) << i;
    // Ids end in a digit, so the added "x" always makes an absent key. Checking one for every
    // entry also exercises misses on the full table.
    ASSERT_FALSE(registry.unit_id_is_registered(id(i) + "x").value()) << i;
  }
  // One key from before the spill, one from just after it, one from just past the first batch
  // size, and the last one registered. The explicit type on 0 is needed because all elements of
  // the list must have one type.
  for (const std::uint64_t i :
       {std::uint64_t{0}, kMaxMemoryKeys + 1, kPendingEntries + 1, count - 1}) {
    // Entry i holds value i, so the two calls return i and i + 1 and leave i + 2. For key 0 that
    // is 0, then 1, with 2 stored.
    EXPECT_EQ(registry.next_unit_id_suffix(id(i)).value(), i);
    EXPECT_EQ(registry.next_unit_id_suffix(id(i)).value(), i + 1);
    EXPECT_EQ(registry.register_unit_id(id(i), 0).value(), (Registration{true, i + 2}));
  }
}

// --- Failures --------------------------------------------------------------------------

struct FailingOpener {
  int succeed_times;  // opens that work before the failing one
  int error_number;
  int calls = 0;
  IoResult<UniqueFd> operator()() {
    // The counter is compared before it is raised: with succeed_times 1 the first call opens a
    // file and the second fails, and with 0 the first call already fails.
    if (calls++ < succeed_times) return open_unnamed_temp_file();
    return IoError::from_errno(error_number);
  }
};

// The spill opens the slot file first and the key file second, so the number of successful opens
// selects which of the two fails.
struct FailedSpillCase {
  const char* name;
  int succeed_times;
};

class FailedSpill : public testing::TestWithParam<FailedSpillCase> {};

TEST_P(FailedSpill, LeavesTheRegistryUnavailable) {
  // Held through a shared pointer, so that copies of the lambda below still count their calls
  // together.
  auto opener = std::make_shared<FailingOpener>(FailingOpener{GetParam().succeed_times, EMFILE});
  UnitIdRegistry registry([opener] { return (*opener)(); });
  // Fills memory exactly to its limit without opening any file; the next new key is the one that
  // has to spill.
  fill(registry, kMaxMemoryKeys);
  auto spill = registry.register_unit_id("one more", 2);
  ASSERT_FALSE(spill.ok());
  EXPECT_EQ(spill.error().error_number, EMFILE);
  // EMFILE is number 24 on Linux, and the message must carry it.
  EXPECT_NE(spill.error().text().find(" (os error 24)"), std::string::npos);
  EXPECT_TRUE(registry.unavailable());
  const std::string unavailable = "unit ID registry is unavailable after an I/O failure";
  // Even keys registered before the failure get an error, not an answer of present or absent.
  auto lookup = registry.unit_id_is_registered(sized_key(0, 8));  // was registered
  ASSERT_FALSE(lookup.ok());
  EXPECT_EQ(lookup.error().text(), unavailable);
  EXPECT_EQ(registry.register_unit_id("x", 2).error().text(), unavailable);
  EXPECT_EQ(registry.next_unit_id_suffix(sized_key(0, 8)).error().text(), unavailable);
}

INSTANTIATE_TEST_SUITE_P(Registry, FailedSpill,
                         testing::Values(FailedSpillCase{"slot_file", 0},
                                         FailedSpillCase{"key_file", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Registry, AFailedDiskOperationIsFinal) {
  // The key file cannot be written: the spill fits the write buffer, the first flush fails.
  int calls = 0;
  // The first call gives a working slot file. The second gives a descriptor opened only for
  // reading, so writing keys to it fails with EBADF, while opening it succeeds and the spill can
  // complete.
  UnitIdRegistry registry([&calls]() -> IoResult<UniqueFd> {
    if (calls++ == 0) return open_unnamed_temp_file();
    return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  });
  // Two bytes per key keep the 16,385 spilled keys at 32,770 bytes. Keys of 8 bytes would come to
  // about 131 KB, more than the write buffer holds, and the spill itself would fail.
  auto two_bytes = [](std::uint64_t i) { return std::string{char(i >> 8), char(i & 0xff)}; };
  for (std::uint64_t i = 0; i <= kMaxMemoryKeys; ++i) {  // 32 KiB of keys in all
    ASSERT_TRUE(registry.register_unit_id(two_bytes(i), 2).ok());
  }
  ASSERT_TRUE(registry.on_disk());
  // Starts as a success so that the loop is entered; it then adds keys until a flush of the buffer
  // fails, and keeps that first error.
  IoResult<Registration> result = Registration{};
  for (std::uint64_t i = kMaxMemoryKeys + 1; result.ok(); ++i) {
    result = registry.register_unit_id(sized_key(i, 8), 2);
  }
  EXPECT_EQ(result.error().error_number, EBADF);
  const std::string failed = "unit ID registry disk table is unavailable after an I/O failure";
  // This key was registered, yet no lookup is answered any more. The text differs from that of a
  // failed spill, because here the disk table exists and has failed.
  EXPECT_EQ(registry.unit_id_is_registered(two_bytes(1)).error().text(), failed);
  EXPECT_EQ(registry.next_unit_id_suffix(two_bytes(1)).error().text(), failed);
  EXPECT_EQ(registry.register_unit_id("new", 2).error().text(), failed);
  // This flag reports a failed spill only, so it stays false when the disk table fails later.
  EXPECT_FALSE(registry.unavailable());
}

// --- Temporary files -------------------------------------------------------------------

// Descriptors of this process whose target lies in `directory` ("(deleted)" included).
int descriptors_into(const std::string& directory) {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* entry = readdir(fds)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    // readlink adds no terminating NUL, so the result is used with its length n. For "." and "..",
    // which are no links, it returns -1 and they are skipped.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    // rfind from position 0 is a prefix test. The added slash keeps a directory whose name merely
    // starts the same way from matching.
    if (n > 0 && std::string(target, n).rfind(directory + "/", 0) == 0) ++count;
  }
  closedir(fds);
  return count;
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

class TempDirectory : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pavix-registry-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    const char* old = getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv. The flag tells an unset
    // variable from one set to an empty string, so that TearDown can restore either state.
    old_tmpdir_ = old ? old : "";
    had_tmpdir_ = old != nullptr;
    setenv("TMPDIR", directory_.c_str(), 1);
  }
  void TearDown() override {
    if (had_tmpdir_) {
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    // rmdir removes only an empty directory, so it does not delete files that a test left behind.
    rmdir(directory_.c_str());
  }
  std::string directory_;
  std::string old_tmpdir_;
  bool had_tmpdir_ = false;
};

// The inner block destroys the registry before the second pair of checks, which expect its
// descriptors to be closed.
TEST_F(TempDirectory, FilesHaveNoNameAndCloseWithTheRegistry) {
  {
    UnitIdRegistry registry;
    fill(registry, kMaxMemoryKeys + 1);
    ASSERT_TRUE(registry.on_disk());
    EXPECT_EQ(descriptors_into(directory_), 2);  // the slot file and the key file
    EXPECT_TRUE(names_in(directory_).empty());
  }
  EXPECT_EQ(descriptors_into(directory_), 0);
  EXPECT_TRUE(names_in(directory_).empty());
}

TEST_F(TempDirectory, AKilledProcessLeavesNoFile) {
  // The child reports only through the way it ends. A failed GoogleTest assertion there would be
  // recorded in the child's copy of the test state and never reach the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UnitIdRegistry registry;
    for (std::uint64_t i = 0; i <= kMaxMemoryKeys; ++i) {
      registry.register_unit_id(sized_key(i, 8), 2);
    }
    // SIGKILL cannot be caught and runs no destructors, so only the kernel can clean up the files.
    // SIGABRT tells the parent that the registry never reached the disk.
    raise(registry.on_disk() ? SIGKILL : SIGABRT);
    // Keeps the child from running on into the parent's part of the test if raise should return.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);  // killed while spilled
  EXPECT_TRUE(names_in(directory_).empty());
}

}  // namespace
}  // namespace pavix::unit_ids
