// The compiled script's header, the script reader (versions 6, 8 and 9), the entry name index and
// the event table, with hostile scripts refused at load.
#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/streams/stream_base_api.h"

namespace {

using namespace tavo::sound::script;
using tavo::test::SoundScriptRunTest;
using vdk::GuestPtr;

constexpr uint32_t kNone = 0xFFFFFFFF;

// Field offsets of the script object and its header member, as laid out in guest memory.
constexpr uint32_t kHeader = 20;
constexpr uint32_t kHeaderWord24 = kHeader + 96;
constexpr uint32_t kEventTable = kHeader + 112;
constexpr uint32_t kIndexCount = kHeader + 108;
constexpr uint32_t kFlags = 264;
constexpr uint32_t kData = 268;
constexpr uint32_t kChildOffsets = 280;
constexpr uint32_t kIdCount = 284;
constexpr uint32_t kIds = 288;

class SoundScriptHeaderTest : public SoundScriptRunTest {
 protected:
  GuestPtr<SoundScriptHeader> Header(uint32_t script) {
    return GuestPtr<SoundScriptHeader>(script + kHeader);
  }
  int32_t Event(uint32_t script, uint32_t e) {
    return static_cast<int32_t>(ReadU32(script + kEventTable + 4 * e));
  }
  std::string EventName(uint32_t e) { return ReadString(ScriptEventNameAddress(e)); }
  // A script whose loaded data block and header words are the given (hostile) ones, its name
  // index and event table built from them.
  template <typename Words>
  uint32_t PlantHostile(const std::vector<uint8_t>& data, const Words& h) {
    ScriptImage planted;
    const uint32_t script = PlantScript(planted);
    const uint32_t block = tavo::sound::framework::kSoundAlloc(static_cast<uint32_t>(data.size()));
    PlantBytes(block, data);
    for (uint32_t w = 0; w < 25; ++w)
      PlantU32(script + kHeader + 4 * w, h[w]);
    PlantU32(script + kData, block);
    PlantU32(script + kData + 4, static_cast<uint32_t>(data.size()));
    PlantU8(script + kData + 8, 1);
    BuildScriptEventTable(Header(script), block, static_cast<uint32_t>(data.size()));
    return script;
  }
  // An image whose entries carry the given names, each ending the run at once.
  ScriptImage Named(const std::vector<std::string>& names) {
    ScriptImage image;
    for (const auto& name : names)
      image.Entry(name, ScriptCode().Op(tavo::test::kTestCodeEnd));
    return image;
  }
};

TEST_F(SoundScriptHeaderTest, DefaultsAndEquality) {
  const uint32_t a = kBlocks, b = kBlocks + 0x200;
  ASSERT_TRUE(SoundScriptHeaderConstruct(GuestPtr<SoundScriptHeader>(a)));
  ASSERT_TRUE(SoundScriptHeaderConstruct(GuestPtr<SoundScriptHeader>(b)));
  const uint32_t expected[25] = {24,    8,     0,     0,     0,     0,     0, 0,     kNone,
                                 0,     kNone, 0,     kNone, 0,     kNone, 0, kNone, 0,
                                 kNone, 0,     kNone, 0,     kNone, 0,     0};
  for (uint32_t w = 0; w < 25; ++w)
    EXPECT_EQ(ReadU32(a + 4 * w), expected[w]) << "word " << w;
  for (uint32_t e = 0; e < 33; ++e)
    EXPECT_EQ(ReadU32(a + 112 + 4 * e), kNone);
  EXPECT_TRUE(
      SoundScriptHeaderEquals(GuestPtr<SoundScriptHeader>(a), GuestPtr<SoundScriptHeader>(b)));
  PlantU32(a + 96, 7);  // word 24 is not compared
  EXPECT_TRUE(
      SoundScriptHeaderEquals(GuestPtr<SoundScriptHeader>(a), GuestPtr<SoundScriptHeader>(b)));
  for (uint32_t w = 0; w < 24; ++w) {
    const uint32_t old = ReadU32(a + 4 * w);
    PlantU32(a + 4 * w, old + 1);
    EXPECT_FALSE(
        SoundScriptHeaderEquals(GuestPtr<SoundScriptHeader>(a), GuestPtr<SoundScriptHeader>(b)))
        << "word " << w;
    PlantU32(a + 4 * w, old);
  }
  SoundScriptHeaderDestruct(GuestPtr<SoundScriptHeader>(a));
  SoundScriptHeaderDestruct(GuestPtr<SoundScriptHeader>(b));
  EXPECT_EQ(LeakedBlocks(), 0);
}

TEST_F(SoundScriptHeaderTest, EventTableOfTheEightNamedEvents) {
  const uint32_t named[] = {0, 1, 2, 3, 4, 6, 12, 22};
  std::vector<std::string> names = {"unrelated"};
  for (uint32_t e : named)
    names.push_back(EventName(e));
  ScriptImage image = Named(names);
  const uint32_t script = PlantScript(image);
  for (uint32_t e = 0; e < 33; ++e) {
    int32_t expected = -1;
    for (uint32_t i = 0; i < 8; ++i) {
      if (named[i] == e) expected = static_cast<int32_t>(i + 1);
    }
    EXPECT_EQ(Event(script, e), expected) << "event " << e;
  }
  EXPECT_EQ(GetScriptEventEntry(Header(script), 18), -1);
  EXPECT_EQ(GetScriptEventEntry(Header(script), 33), -1);  // past the table
  DeleteScript(script);
  EXPECT_EQ(LeakedBlocks(), 0);
}

TEST_F(SoundScriptHeaderTest, NameIndexOrderDuplicatesAndCase) {
  // Entry 3 repeats entry 1's name: the lower index keeps it. Names differing in case are
  // different keys; a prefix sorts first; bytes above 127 after those below.
  const std::string start = EventName(4);
  ScriptImage image = Named({"b\xC3", start, "B", start, "b", "ba"});
  const uint32_t script = PlantScript(image);
  EXPECT_EQ(ReadU32(script + kIndexCount), 5u);
  EXPECT_EQ(Event(script, 4), 1);
  // In-order walk of the index: its keys ascend as unsigned bytes.
  std::vector<std::string> keys;
  uint32_t head = ReadU32(script + kHeader + 100);
  for (uint32_t node = ReadU32(head); node != head && keys.size() < 10;
       node = tavo::sound::framework::SoundTreeNext(node)) {
    keys.push_back(ReadString(ReadU32(node + 16)));
  }
  const std::vector<std::string> expected = {"B", start, "b", "ba", "b\xC3"};
  EXPECT_EQ(keys, expected);
  DeleteScript(script);
}

TEST_F(SoundScriptHeaderTest, NoEventNamesOrNoEntriesGiveMinusOneEverywhere) {
  ScriptImage unnamed = Named({"alpha", "beta"});
  const uint32_t a = PlantScript(unnamed);
  ScriptImage empty;
  empty.TableBlock(ScriptCode().Op(tavo::test::kTestCodeEnd), 0);  // section 4, no entries
  const uint32_t b = PlantScript(empty);
  ASSERT_NE(ReadU32(b + kHeader + 32 + 8 * 4), kNone);
  for (uint32_t e = 0; e < 33; ++e) {
    EXPECT_EQ(Event(a, e), -1);
    EXPECT_EQ(Event(b, e), -1);
  }
  EXPECT_EQ(ReadU32(b + kIndexCount), 0u);
  DeleteScript(a);
  DeleteScript(b);
}

// The reader by version: 6 has no flags word and no child offsets, 8 a flags word, 9 both.
struct VersionCase {
  uint32_t version;
  uint32_t flags_expected;
  uint32_t children_expected;
};
class SoundScriptReaderVersionTest : public SoundScriptHeaderTest,
                                     public ::testing::WithParamInterface<VersionCase> {};

TEST_P(SoundScriptReaderVersionTest, ReadsTheHeaderTheVersionCarries) {
  const VersionCase c = GetParam();
  ScriptImage image = Named({"x", EventName(0)});
  image.DataSize(16);
  const auto bytes = ScriptStream(image, c.version, "bank.script", 3, {4, 8},
                                  {0x0102030405060708ull, 0x1112131415161718ull});
  bool loaded = false;
  const uint32_t script = ReadScript(bytes, loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(ReadU32(script + 12), c.version);
  EXPECT_EQ(ReadString(ReadU32(script + 16)), "bank.script");
  for (uint32_t w = 0; w < 24; ++w)
    EXPECT_EQ(ReadU32(script + kHeader + 4 * w), image.Header()[w]);
  EXPECT_EQ(ReadU32(script + kFlags), c.flags_expected);
  EXPECT_EQ(ReadU32(script + kHeaderWord24), c.children_expected);
  if (c.children_expected != 0) {
    EXPECT_EQ(ReadU16(ReadU32(script + kChildOffsets)), 4);
    EXPECT_EQ(ReadU16(ReadU32(script + kChildOffsets) + 2), 8);
  }
  ASSERT_EQ(ReadU32(script + kIdCount), 2u);
  EXPECT_EQ(ReadU32(ReadU32(script + kIds)), 0x01020304u);
  EXPECT_EQ(ReadU32(ReadU32(script + kIds) + 12), 0x15161718u);
  const std::vector<uint8_t> data = image.Build();
  const uint32_t block = SoundScriptGetData(SoundScriptPtr(script));
  ASSERT_NE(block, 0u);
  for (size_t i = 0; i < data.size(); ++i)
    ASSERT_EQ(ReadU8(block + i), data[i]) << i;
  EXPECT_EQ(Event(script, 0), 1);
  EXPECT_EQ(SoundScriptGetLifetimeMode(SoundScriptPtr(script)), c.flags_expected & 7);
  DeleteScript(script);
  EXPECT_EQ(LeakedBlocks(), 0);
}
INSTANTIATE_TEST_SUITE_P(Versions, SoundScriptReaderVersionTest,
                         ::testing::Values(VersionCase{6, 0, 0}, VersionCase{8, 3, 0},
                                           VersionCase{9, 3, 2}));

TEST_F(SoundScriptHeaderTest, VersionBelowSixKeepsTheDefaultsAndLoadsNothing) {
  ScriptImage image;
  bool loaded = true;
  const uint32_t script = ReadScript(ScriptStream(image, 5, "old", 0), loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(SoundScriptGetData(SoundScriptPtr(script)), 0u);
  EXPECT_EQ(ReadU32(script + kHeader), 24u);
  DeleteScript(script);
  EXPECT_EQ(LeakedBlocks(), 0);
}

// A script read a second time: the names and events of the first load (whose keys lay in the
// freed data block) are gone, and so is its child offset count; the second load's are there.
TEST_F(SoundScriptHeaderTest, ASecondLoadForgetsTheFirstLoadsNames) {
  ScriptImage first = Named({EventName(0), "kept"});
  first.DataSize(16);
  bool loaded = false;
  const uint32_t script = ReadScript(ScriptStream(first, 9, "one", 0, {4, 8}), loaded);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(Event(script, 0), 0);
  ASSERT_EQ(ReadU32(script + kHeaderWord24), 2u);
  // The second is version 8: no word 24 and no child offsets of its own.
  ScriptImage second = Named({"zz", EventName(1)});
  const auto bytes = ScriptStream(second, 8, "two", 0);
  namespace fw = tavo::sound::framework;
  const uint32_t buffer = fw::kSoundAlloc(static_cast<uint32_t>(bytes.size()));
  PlantBytes(buffer, bytes);
  tavo::sound::streams::kSoundMemoryStreamConstruct(kStreamObject, buffer,
                                                    static_cast<uint32_t>(bytes.size()), 1);
  EXPECT_TRUE(ReadSoundScript(SoundScriptPtr(script), kStreamObject));
  tavo::sound::streams::kSoundMemoryStreamDestruct(kStreamObject);
  fw::kSoundFree(buffer);
  EXPECT_EQ(ReadU32(script + kIndexCount), 2u);
  EXPECT_EQ(Event(script, 0), -1);
  EXPECT_EQ(Event(script, 1), 1);
  EXPECT_EQ(ReadU32(script + kHeaderWord24), 0u);
  EXPECT_EQ(ReadU32(script + kChildOffsets), 0u);
  DeleteScript(script);
  EXPECT_EQ(LeakedBlocks(), 0);
}

// Hostile names: an offset past the pool and a text without terminator before the pool's end
// are refused (the entry gets no name); the other entries keep theirs.
TEST_F(SoundScriptHeaderTest, NamesOutsideThePoolOrUnterminatedAreNotIndexed) {
  ScriptImage image = Named({"first", EventName(1), "third"});
  std::vector<uint8_t> data = image.Build();
  const auto& h = image.Header();
  const uint32_t pool_size = h[9];
  const uint32_t records = h[16];
  // Entry 0's name far past the pool; entry 2's name at the pool's last byte, which is then
  // made non-zero (no terminator inside the pool).
  auto put = [&data](uint32_t at, uint32_t w) {
    for (int i = 0; i < 4; ++i)
      data[at + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
  };
  put(records + 12, 0x7FFFFFF0);
  put(records + 32 + 12, pool_size - 1);
  data[h[8] + pool_size - 1] = 'x';
  const uint32_t script = PlantHostile(data, h);
  EXPECT_EQ(ReadU32(script + kIndexCount), 1u);
  EXPECT_EQ(Event(script, 1), 1);
  DeleteScript(script);
  EXPECT_EQ(LeakedBlocks(), 0);
}

// A declared entry count near 2^32 with two records in section 4: the walk stops at the records
// that are there (it used to go on for 2^32 steps) and both names are indexed.
TEST_F(SoundScriptHeaderTest, AHugeEntryCountWalksOnlyTheRecordsThere) {
  ScriptImage image = Named({"first", EventName(1)});
  std::vector<uint8_t> data = image.Build();
  std::vector<uint32_t> h(image.Header().begin(), image.Header().end());
  h[5] = 0xFFFFFFFF;
  const uint32_t script = PlantHostile(data, h);
  EXPECT_EQ(ReadU32(script + kIndexCount), 2u);
  EXPECT_EQ(Event(script, 1), 1);
  // An instance of it builds only the entries whose records are there.
  const uint32_t instance = NewInstance(script);
  ASSERT_NE(instance, 0u);
  EXPECT_NE(ReadU32(instance + 32 + 8 + 4), 0u);  // the entry array
  DeleteInstance(instance);
  DeleteScript(script);
  EXPECT_EQ(LeakedBlocks(), 0);
}

// Hostile streams: each is refused with nothing loaded and every block given back.
struct HostileStream {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> spoil;
};

class SoundScriptHostileStreamTest : public SoundScriptHeaderTest,
                                     public ::testing::WithParamInterface<HostileStream> {};

TEST_P(SoundScriptHostileStreamTest, IsRefusedWithoutLeaks) {
  ScriptImage image = Named({"a", "b"});
  std::vector<uint8_t> bytes = ScriptStream(image, 9, "s", 0, {0}, {7});
  GetParam().spoil(bytes);
  bool loaded = true;
  const uint32_t script = ReadScript(bytes, loaded);
  EXPECT_FALSE(loaded) << GetParam().what;
  EXPECT_EQ(SoundScriptGetData(SoundScriptPtr(script)), 0u);
  DeleteScript(script);
  EXPECT_EQ(LeakedBlocks(), 0);
}

// Offsets in the version 9 stream: version 0, name length 4, name 8 (1 byte), word 12, header
// words from 13 (word k at 13 + 4k), flags 109, child count 113, data from 117.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t w) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
}
INSTANTIATE_TEST_SUITE_P(
    Streams, SoundScriptHostileStreamTest,
    ::testing::Values(HostileStream{"truncated in the data block",
                                    [](std::vector<uint8_t>& b) { b.resize(130); }},
                      HostileStream{"truncated before the ids",
                                    [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }},
                      HostileStream{"a section past 16 MB",
                                    [](std::vector<uint8_t>& b) {
                                      PutWord(b, 13 + 4 * 22, 0x7FFFFFF0);  // section 7 offset
                                      PutWord(b, 13 + 4 * 23, 0x100);
                                    }},
                      HostileStream{"a section whose offset + size wraps",
                                    [](std::vector<uint8_t>& b) {
                                      PutWord(b, 13 + 4 * 20, 0xFFFFFFF0);  // section 6
                                      PutWord(b, 13 + 4 * 21, 0x20);
                                    }},
                      HostileStream{"a huge child count",
                                    [](std::vector<uint8_t>& b) { PutWord(b, 113, 0x40000000); }},
                      HostileStream{
                          "a huge id count",
                          [](std::vector<uint8_t>& b) { PutWord(b, b.size() - 12, 0xFFFFFFFF); }}),
    [](const auto& test) { return "Case" + std::to_string(test.index); });

}  // namespace

namespace {

// The reader's allocations refused one after the other: each refusal leaves the script
// unloaded and gives back what it had taken.
TEST_F(SoundScriptHeaderTest, RefusedAllocationsLeaveTheScriptUnloaded) {
  ScriptImage image = Named({"a", EventName(0)});
  const auto bytes = ScriptStream(image, 9, "s", 0, {4}, {1});
  for (int allowed = 0; allowed < 6; ++allowed) {
    // The test's own stream buffer and script object come first.
    RefuseAllocationsAfter(2 + allowed);
    bool loaded = true;
    const uint32_t script = ReadScript(bytes, loaded);
    RefuseAllocationsAfter(-1);
    if (script == 0) continue;
    if (!loaded) { EXPECT_EQ(SoundScriptGetData(SoundScriptPtr(script)), 0u) << allowed; }
    DeleteScript(script);
    EXPECT_EQ(LeakedBlocks(), 0) << allowed;
  }
}

}  // namespace
