// The level entry recording and the registered objects: the scene walks look each node's level
// value up in the level loader's keys and record a word and a byte or a visibility word per
// entry; the registered objects are found, appended, read and counted.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace passes = tavo::render::passes;

constexpr uint32_t kKeysWord = 0x82B385A0, kCountWord = 0x82B385A4, kWordsWord = 0x82B385A8,
                   kVisibilityWord = 0x82B385AC, kObjectsWord = 0x82B385B0,
                   kObjectCountWord = 0x82B385B4, kBytesWord = 0x82B385B8, kSavedA = 0x82B385C0,
                   kSavedB = 0x82B385C4, kSearchIndex = 0x82C3E544, kObjectStore = 0x82C3E560;
constexpr uint32_t kGetObjectPart = 0x822321A8;
constexpr uint32_t kIsPersistentObject = 0x8211F378;
constexpr uint32_t kReadFirstWord = 0x82222840;

constexpr uint32_t kWork = 0x30100000;
constexpr uint32_t kKeys = kWork, kWords = kWork + 0x100, kVisibility = kWork + 0x200,
                   kBytes = kWork + 0x300, kObjects = kWork + 0x400;
constexpr uint32_t kNodes = kWork + 0x1000;    // 128 bytes a node
constexpr uint32_t kRecords = kWork + 0x4000;  // 0x100 bytes a record with its table
constexpr uint32_t kEntries = 3;

uint32_t Node(uint32_t k) {
  return kNodes + 128 * k;
}
uint32_t Record(uint32_t k) {
  return kRecords + 0x100 * k;
}

class LevelEntriesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kWork, 0x10000);
    InstallRegisteredFunctions();
    RegisterDouble<void(uint32_t, uint32_t)>(kGetObjectPart, [this](uint32_t r, uint32_t part) {
      parts_.push_back({r, part});
    });
    RegisterDouble<uint32_t(uint32_t)>(kReadFirstWord, [this](uint32_t a) { return ReadU32(a); });
    RegisterDouble<uint32_t(uint32_t)>(kIsPersistentObject,
                                       [this](uint32_t o) { return o == persistent_ ? 1u : 0u; });
    const uint32_t keys[kEntries + 1] = {0x111, 0x222, 0x333, 0x999};  // key[n] read past the end
    for (uint32_t i = 0; i <= kEntries; ++i)
      PlantU32(kKeys + 4 * i, keys[i]);
    for (uint32_t i = 0; i < kEntries; ++i) {
      PlantU32(kWords + 4 * i, 0xAAAA0000 + i);
      PlantU32(kVisibility + 4 * i, 7);
      PlantU8(kBytes + i, 0);
    }
    PlantU32(kKeysWord, kKeys);
    PlantU32(kCountWord, kEntries);
    PlantU32(kWordsWord, kWords);
    PlantU32(kVisibilityWord, kVisibility);
    PlantU32(kBytesWord, kBytes);
    for (uint32_t a = kNodes; a < kRecords; a += 4)
      PlantU32(a, 0);
  }

  // A node of the flags word with the record of level value v (first word non-zero unless
  // empty), its second word w, the node's byte +0x7E and word +44.
  void PlantTableNode(uint32_t k, uint32_t flags, uint32_t value, uint32_t second, uint8_t byte,
                      uint32_t word44 = 0, bool empty = false) {
    const uint32_t r = Record(k), owner = r + 0x20, table = r + 0x40, table_keys = r + 0x60,
                   values = r + 0x70;
    PlantU32(Node(k), flags);
    PlantU32(Node(k) + 4, r);
    PlantU32(Node(k) + 44, word44);
    PlantU8(Node(k) + 0x7E, byte);
    PlantU32(r, empty ? 0 : owner);
    PlantU32(r + 4, second);
    PlantU32(owner, table);
    PlantU16(table + 4, 1);
    PlantU16(table + 6, 0);
    PlantU32(table + 8, table_keys);
    PlantU32(table + 12, values);
    PlantFloat(table_keys, 0.0f);
    PlantU32(values, value);
  }

  // A mesh node (word +0 = flags) whose object's mesh has one part per value; a part flagged
  // skip has its u16 +0xC set.
  void PlantMeshNode(uint32_t k, uint32_t flags, uint32_t object, std::vector<uint32_t> values,
                     uint8_t byte) {
    const uint32_t mesh = object + 0x20, entries = object + 0x40, parts = object + 0x100;
    PlantU32(Node(k), flags);
    PlantU32(Node(k) + 4, object);
    PlantU8(Node(k) + 0x7E, byte);
    PlantU32(object + 0x10, mesh);
    PlantU32(mesh + 4, entries);
    PlantU16(mesh + 0xC, static_cast<uint16_t>(values.size()));
    for (uint32_t j = 0; j < values.size(); ++j) {
      const uint32_t e = entries + 20 * j, m = parts + 0x20 * j, t = m + 8, cell = m + 0x18;
      PlantU32(e + 4, m);
      PlantU16(e + 0xC, 0);
      PlantU32(m, t);
      PlantU16(t + 6, 0);
      PlantU32(t + 0xC, cell);
      PlantU32(cell, values[j]);
    }
  }

  void Link(uint32_t parent, std::vector<uint32_t> children) {
    PlantU32(Node(parent) + 8, children.empty() ? 0 : Node(children[0]));
    for (size_t i = 0; i < children.size(); ++i) {
      PlantU32(Node(children[i]) + 20, i + 1 < children.size() ? Node(children[i + 1]) : 0);
    }
  }

  std::vector<std::pair<uint32_t, uint32_t>> parts_;
  uint32_t persistent_ = 0;
};

TEST_F(LevelEntriesTest, ATableNodeRecordsItsEntrysWordAndByteAndItsChildrenToo) {
  PlantTableNode(0, 0x20, 0x222, 0xBEEF, 9);
  PlantTableNode(1, 0x40, 0x333, 0xCAFE, 4);
  Link(0, {1});
  passes::kRecordSceneNodeEntries(Node(0));
  EXPECT_EQ(ReadU32(kWords + 4), 0xBEEFu);
  EXPECT_EQ(ReadU8(kBytes + 1), 9u);
  EXPECT_EQ(ReadU32(kWords + 8), 0xCAFEu);
  EXPECT_EQ(ReadU8(kBytes + 2), 4u);
  EXPECT_EQ(ReadU32(kWords + 0), 0xAAAA0000u);
  EXPECT_EQ(parts_, (std::vector<std::pair<uint32_t, uint32_t>>{{Record(0), 0}, {Record(1), 0}}));
  // The entry point continues into the same walk.
  PlantU32(kWords + 4, 0);
  passes::kRecordSceneNodeEntriesEntry(Node(0));
  EXPECT_EQ(ReadU32(kWords + 4), 0xBEEFu);
}

TEST_F(LevelEntriesTest, ARecordWithoutAFirstWordEndsTheWalkAtItsNode) {
  PlantTableNode(0, 0x60, 0x111, 0xBEEF, 9, 0, /*empty=*/true);
  PlantTableNode(1, 0x20, 0x333, 0xCAFE, 4);
  Link(0, {1});
  passes::kRecordSceneNodeEntries(Node(0));
  passes::kRecordSceneNodeVisibility(Node(0));
  EXPECT_EQ(ReadU32(kWords + 8), 0xAAAA0002u);
  EXPECT_EQ(ReadU32(kVisibility + 8), 7u);
  EXPECT_TRUE(parts_.empty());
}

TEST_F(LevelEntriesTest, AnAbsentValueChangesNoEntryAndLeavesTheSearchAtTheCount) {
  PlantTableNode(0, 0x20, 0x999, 0xBEEF, 9);  // equal to key[n]: still absent
  passes::kRecordSceneNodeEntries(Node(0));
  EXPECT_EQ(ReadU32(kSearchIndex), kEntries);
  for (uint32_t i = 0; i < kEntries; ++i) {
    EXPECT_EQ(ReadU32(kWords + 4 * i), 0xAAAA0000u + i);
    EXPECT_EQ(ReadU8(kBytes + i), 0u);
  }
  EXPECT_TRUE(parts_.empty());
  PlantTableNode(0, 0x20, 0x111, 0xBEEF, 9);
  passes::kRecordSceneNodeEntries(Node(0));
  EXPECT_EQ(ReadU32(kSearchIndex), 0u);
}

TEST_F(LevelEntriesTest, MeshPartsMarkTheirEntriesBytesPersistentObjectsWithOne) {
  struct Case {
    const char* what;
    uint32_t flags;
    bool persistent;
    uint8_t before, after;
  } cases[] = {
      {"a zero byte takes the node's", 2, false, 0, 6},
      {"a non-zero byte stays", 2, false, 3, 3},
      {"a persistent object forces one", 2, true, 3, 1},
      {"word +0 not exactly 2", 2 | 0x100, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t object = Record(5);
    PlantMeshNode(0, c.flags, object, {0x555, 0x333}, 6);  // 0x555 absent: skipped
    PlantU8(kBytes + 2, c.before);
    persistent_ = c.persistent ? object : 0;
    passes::kRecordSceneNodeEntries(Node(0));
    EXPECT_EQ(ReadU8(kBytes + 2), c.after);
    EXPECT_EQ(ReadU8(kBytes + 0), 0u);
  }
}

TEST_F(LevelEntriesTest, VisibilityFollowsBit31OfTheNodesWord44) {
  PlantTableNode(0, 0x20, 0x111, 0, 0, 0x7FFFFFFF);
  PlantTableNode(1, 0x20, 0x222, 0, 0, 0x80000000);
  Link(0, {1});
  passes::kRecordSceneNodeVisibility(Node(0));
  EXPECT_EQ(ReadU32(kVisibility + 0), 1u);
  EXPECT_EQ(ReadU32(kVisibility + 4), 0u);
  EXPECT_EQ(ReadU32(kVisibility + 8), 7u);
}

// The lists as a level's load leaves them: no per-entry bytes (none built in memory phase 2), no
// visibility marks before the set-up makes them, and no list at all for a level without meshes.
// The walks find and write through no list that is not there.
TEST_F(LevelEntriesTest, ListsThatAreNotThereAreNeitherReadNorWritten) {
  struct Case {
    const char* what;
    uint32_t keys, count, words, visibility, bytes;
  } cases[] = {
      {"no bytes and no marks", kKeys, kEntries, kWords, 0, 0},
      {"no list at all", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kKeysWord, c.keys);
    PlantU32(kCountWord, c.count);
    PlantU32(kWordsWord, c.words);
    PlantU32(kVisibilityWord, c.visibility);
    PlantU32(kBytesWord, c.bytes);
    PlantTableNode(0, 0x20, 0x222, 0xBEEF, 9);
    PlantMeshNode(1, 2, Record(5), {0x333}, 6);
    Link(0, {1});
    const std::vector<uint8_t> before = ReadBytes(kWork, 0x400);
    passes::kRecordSceneNodeEntries(Node(0));
    passes::kRecordSceneNodeVisibility(Node(0));
    std::vector<uint8_t> after = ReadBytes(kWork, 0x400);
    if (c.words != 0) {
      EXPECT_EQ(ReadU32(kWords + 4), 0xBEEFu);  // the list that is there is still written
      for (uint32_t b = 0; b < 4; ++b) after[0x104 + b] = before[0x104 + b];
    }
    EXPECT_EQ(after, before);
    PlantU32(kWords + 4, 0xAAAA0001);
  }
}

// A level whose sibling links loop ends the walk (bounded).
TEST_F(LevelEntriesTest, ALoopingSiblingLinkEndsTheWalk) {
  PlantTableNode(0, 0x20, 0x333, 0xBEEF, 9);
  PlantTableNode(1, 0x20, 0x222, 0xCAFE, 4);
  Link(0, {1});
  PlantU32(Node(1) + 20, Node(1));  // its own sibling
  passes::kRecordSceneNodeEntries(Node(0));
  passes::kRecordSceneNodeVisibility(Node(0));
  EXPECT_EQ(ReadU32(kWords + 4), 0xCAFEu);
}

// A forged entry count (cut to 65536 entries, all read by a search for an absent value) and a
// mesh of two thousand parts would make billions of key compares: the walk stops searching once
// it has made its share, so the last part's entry is not found; a mesh of two parts finds it.
TEST_F(LevelEntriesTest, ForgedCountsEndTheWalkAfterItsShareOfKeyCompares) {
  constexpr uint32_t kBig = 0x30200000, kAll = 1u << 16, kParts = 2048;
  Commit(kBig, 0x60000);
  for (uint32_t i = 0; i <= kAll; ++i)
    PlantU32(kBig + 4 * i, 0x1000 + i);
  PlantU32(kKeysWord, kBig);
  PlantU32(kCountWord, 0xFFFFFFFF);
  const uint32_t object = kBig + 0x50000, mesh = object + 0x20, entries = object + 0x40;
  const uint32_t absent = object + 0xB000, present = object + 0xB100;
  for (uint32_t m : {absent, present}) {
    PlantU32(m, m + 8);
    PlantU16(m + 8 + 6, 0);
    PlantU32(m + 8 + 0xC, m + 0x18);
  }
  PlantU32(absent + 0x18, 0x7);
  PlantU32(present + 0x18, 0x1005);  // entry 5
  for (uint32_t j = 0; j < kParts; ++j) {
    PlantU32(entries + 20 * j + 4, j + 1 < kParts ? absent : present);
    PlantU16(entries + 20 * j + 0xC, 0);
  }
  PlantU32(object + 0x10, mesh);
  PlantU32(mesh + 4, entries);
  PlantU16(mesh + 0xC, kParts);
  PlantU32(Node(0), 2);
  PlantU32(Node(0) + 4, object);
  PlantU8(Node(0) + 0x7E, 9);
  passes::kRecordSceneNodeEntries(Node(0));
  EXPECT_EQ(ReadU8(kBytes + 5), 0u);

  PlantU32(entries + 20 * 1 + 4, present);
  PlantU16(mesh + 0xC, 2);
  passes::kRecordSceneNodeEntries(Node(0));
  EXPECT_EQ(ReadU8(kBytes + 5), 9u);
}

TEST_F(LevelEntriesTest, RegisteredObjectsAreFoundAppendedReadAndCounted) {
  const uint32_t objects[] = {0x5000, 0x6000, 0x7000};
  for (uint32_t i = 0; i < 3; ++i)
    PlantU32(kObjects + 4 * i, objects[i]);
  PlantU32(kObjectsWord, kObjects);
  PlantU32(kObjectCountWord, 3);
  EXPECT_EQ(passes::kFindRegisteredObject(0x5000), 0u);
  EXPECT_EQ(passes::kFindRegisteredObject(0x7000), 2u);
  // Absent answers 0xFFFF, not the first object's index.
  EXPECT_EQ(passes::kFindRegisteredObject(0x8000), 0xFFFFu);
  EXPECT_EQ(passes::kGetRegisteredObject(0x10001), 0x6000u);

  passes::kRegisterObject(0x6000);  // present: not appended
  EXPECT_EQ(ReadU32(kObjectCountWord), 3u);
  passes::kRegisterObject(0x8000);
  EXPECT_EQ(ReadU32(kObjectStore + 12), 0x8000u);
  EXPECT_EQ(ReadU32(kObjectCountWord), 4u);

  passes::kMarkRegisteredObjectCountA();
  PlantU32(kObjectCountWord, 9);
  passes::kMarkRegisteredObjectCountB();
  EXPECT_EQ(ReadU32(kSavedA), 4u);
  EXPECT_EQ(ReadU32(kSavedB), 9u);
}

// The appender's store ends at the texture directory's auxiliary text: a full store takes no
// more, with trap 22.
TEST_F(LevelEntriesTest, AFullStoreTakesNoMoreObjects) {
  PlantU32(kObjectsWord, kObjects);
  PlantU32(kObjectCountWord, 256);
  PlantU32(0x82C3E960, 0x41424300);
  int traps = 0;
  {
    tavo::test::LogCapture log;
    passes::kRegisterObject(0x9000);
    for (const auto& line : log.Lines())
      traps += line.find("tw/td trap hit (type 22)") != std::string::npos;
  }
  EXPECT_EQ(traps, 1);
  EXPECT_EQ(ReadU32(0x82C3E960), 0x41424300u);
  EXPECT_EQ(ReadU32(kObjectCountWord), 256u);
}

}  // namespace
