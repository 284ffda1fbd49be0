// Script records: variable resets by level, marked and whole (every copy inside the values
// buffer), saving of tagged variables, instance restarts, creation and the carved copy with its
// sizes (a source that would carve more than its size is refused), the stepping of the two
// instances and the error module registration.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/typed_values/script_records_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace records = ::tavo::script::typed_values;

inline constexpr uint32_t kTypeSize = 0x82267E58;
inline constexpr uint32_t kValueType = 0x82268A20;
inline constexpr uint32_t kSaveBlock = 0x822193C8;
inline constexpr uint32_t kSaveEight = 0x822192D0;
inline constexpr uint32_t kSetPendingTarget = 0x82266778;
inline constexpr uint32_t kRunInstance = 0x82265420;
inline constexpr uint32_t kInitErrorRecords = 0x82296290;
inline constexpr uint32_t kEngineAlloc = 0x82189610;
inline constexpr uint32_t kInterpreterModule = 0x82839830;

inline constexpr uint32_t kRec = 0x82960000;    // the script record (holder)
inline constexpr uint32_t kModel = 0x82960040;  // +0, +4 sets, +8 the variable model
inline constexpr uint32_t kVars = 0x82960080;   // variable model
inline constexpr uint32_t kBlock = 0x829600C0;  // variable block
inline constexpr uint32_t kDescs = 0x82960100;  // descriptors
inline constexpr uint32_t kDefaults = 0x82960400;
inline constexpr uint32_t kInitial = 0x82960500;
inline constexpr uint32_t kLive = 0x82960600;
inline constexpr uint32_t kBufferSize = 36;

struct Descriptor {
  uint32_t offset, type;
  uint16_t tag;
  int32_t level;
};

class ScriptRecordsTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    // Variable type sizes: 0 one byte, 1 to 7 four, 8 twelve, 9 eight, 24 to 34 an array of count
    // elements (twelve bytes each for 26) after an 8-byte header.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kTypeSize, [](uint32_t type, uint32_t count) {
      if (type == 0) return 1u;
      if (type == 8) return 12u;
      if (type == 9) return 8u;
      if (type >= 24 && type <= 34) return 8 + (type == 26 ? 12 : 4) * count;
      return type < 35 ? 4u : 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(
        kValueType, [](uint32_t type) { return type >= 24 && type <= 34 ? 42u : 6u; });
  }
  void PlantVariables(const std::vector<Descriptor>& descriptors, bool initial) {
    PlantU32(kRec + 0, kModel);
    PlantU32(kRec + 12, kBlock);
    PlantU32(kModel + 8, kVars);
    PlantU32(kVars + 0, kDefaults);
    PlantU32(kVars + 4, kDescs);
    PlantU32(kVars + 8, kBufferSize);
    PlantU8(kVars + 12, static_cast<uint8_t>(descriptors.size()));
    PlantU32(kBlock + 0, kModel + 8);
    PlantU32(kBlock + 4, initial ? kInitial : 0);
    PlantU32(kBlock + 8, kLive);
    for (size_t i = 0; i < descriptors.size(); ++i) {
      const uint32_t d = kDescs + 16 * static_cast<uint32_t>(i);
      PlantU32(d, descriptors[i].offset);
      PlantU32(d + 4, descriptors[i].type);
      PlantU16(d + 8, descriptors[i].tag);
      PlantU32(d + 12, static_cast<uint32_t>(descriptors[i].level));
    }
    for (uint32_t i = 0; i < kBufferSize + 4; ++i) {
      PlantU8(kDefaults + i, static_cast<uint8_t>(0x40 + i));
      PlantU8(kInitial + i, static_cast<uint8_t>(0x80 + i));
      PlantU8(kLive + i, 0xEE);
    }
  }
  std::vector<uint8_t> Live() const {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < kBufferSize + 4; ++i)
      out.push_back(ReadU8(kLive + i));
    return out;
  }
  // The live buffer expected: 0xEE where untouched, else from base + offset.
  static std::vector<uint8_t> Expected(uint8_t base,
                                       const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
    std::vector<uint8_t> out(kBufferSize + 4, 0xEE);
    for (const auto& [from, to] : ranges) {
      for (uint32_t i = from; i < to; ++i)
        out[i] = static_cast<uint8_t>(base + i);
    }
    return out;
  }
};

// v0 level 2 at 0, v1 level 3 at 4, v2 level -1 at 8, v3 a list header (type 9) at 12 with
// level 0, v4 an array (type 24) of level 5 at 20 whose default count (byte +4) is 2: 16 bytes.
const std::vector<Descriptor> kFive = {
    {0, 1, 0, 2}, {4, 1, 0, 3}, {8, 1, 0, -1}, {12, 9, 0, 0}, {20, 24, 0, 5}};

TEST_F(ScriptRecordsTest, LevelResetsRestoreVariablesAtOrAboveTheLevelAndPartOfEachList) {
  PlantVariables(kFive, true);
  PlantU8(kDefaults + 24, 2);
  records::kResetVariablesFromLevel(kRec, 3);
  std::vector<uint8_t> expected = Expected(0x80, {{4, 8}, {13, 14}, {16, 20}, {20, 36}});
  expected[12] = 0;  // the list's first byte cleared
  EXPECT_EQ(Live(), expected);

  PlantVariables(kFive, true);
  PlantU8(kDefaults + 24, 2);
  records::kResetVariablesFromLevel(kRec, -2);
  expected = Expected(0x80, {{0, 12}, {13, 14}, {16, 20}, {20, 36}});
  expected[12] = 0;
  EXPECT_EQ(Live(), expected);

  // Without initial values the defaults are the source.
  PlantVariables(kFive, false);
  PlantU8(kDefaults + 24, 2);
  records::kResetVariablesFromLevel(kRec, 6);
  expected = Expected(0x40, {{13, 14}, {16, 20}});
  expected[12] = 0;
  EXPECT_EQ(Live(), expected);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ScriptRecordsTest, MarkedAndWholeResets) {
  std::vector<Descriptor> descriptors = kFive;
  descriptors[3].level = 1;  // a marked list header is copied whole
  PlantVariables(descriptors, true);
  PlantU8(kDefaults + 24, 2);
  records::kResetMarkedVariables(kRec);
  EXPECT_EQ(Live(), Expected(0x80, {{0, 36}}));

  PlantVariables(kFive, true);
  PlantU8(kDefaults + 24, 2);
  records::kResetMarkedVariables(kRec);
  EXPECT_EQ(Live(), Expected(0x80, {{0, 12}, {20, 36}}));

  PlantVariables(kFive, false);
  records::kResetAllVariables(kRec);
  EXPECT_EQ(Live(), Expected(0x40, {{0, 36}}));

  for (const uint32_t record : {0u}) {
    records::kResetAllVariables(record);
    records::kResetMarkedVariables(record);
    records::kResetVariablesFromLevel(record, 0);
  }
}

TEST_F(ScriptRecordsTest, VariablesPastTheValuesBufferAreReportedAndCopyNothing) {
  // An offset past the buffer, an array whose default count makes it run past the buffer, and a
  // list header straddling the buffer's end.
  PlantVariables({{100, 1, 0, 5}, {20, 24, 0, 5}, {32, 9, 0, 5}}, true);
  PlantU8(kDefaults + 24, 200);
  records::kResetVariablesFromLevel(kRec, 0);
  EXPECT_EQ(Live(), Expected(0x80, {}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{78, 78, 78}));
}

TEST_F(ScriptRecordsTest, SavingRecordsTaggedVariablesByType) {
  std::vector<std::string> saves;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kSaveBlock, [&](uint32_t a, uint32_t size, uint32_t tag) {
        saves.push_back("block " + std::to_string(a - kLive) + " " + std::to_string(size) + " " +
                        std::to_string(tag));
        return 1u;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSaveEight, [&](uint32_t a, uint32_t tag) {
    saves.push_back("eight " + std::to_string(a - kLive) + " " + std::to_string(tag));
    return 1u;
  });
  const struct {
    uint32_t type;
    std::string expected;
  } types[] = {{0, "block 0 1 3"},
               {10, "eight 0 3"},
               {19, "eight 0 3"},
               {12, "block 0 4 3"},
               {31, "block 0 8 3"},
               {34, "block 0 8 3"},
               {40, "block 0 0 3"},
               {9, ""},
               {24, ""},
               {30, ""},
               {33, ""}};
  for (const auto& t : types) {
    saves.clear();
    records::kSaveVariableValue(kLive, t.type, 3);
    EXPECT_EQ(saves, t.expected.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{t.expected})
        << t.type;
  }

  // v0 tagged, v1 untagged, v2 an 8-byte type, v3 an array of three vectors under one tag.
  PlantVariables({{0, 1, 5, 0}, {4, 1, 0, 0}, {8, 10, 6, 0}, {0, 26, 7, 0}}, true);
  PlantU32(kVars + 8, 64);
  PlantU32(kLive + 0, 8);  // element type 8 (vectors, 12 bytes each)
  PlantU8(kLive + 4, 3);
  saves.clear();
  records::kSaveObjectVariables(kRec);
  EXPECT_EQ(saves, (std::vector<std::string>{"block 0 4 5", "eight 8 6", "block 8 12 7",
                                             "block 20 12 7", "block 32 12 7"}));
  // An element count that runs past the buffer saves what fits and reports it.
  PlantVariables({{0, 26, 7, 0}}, true);
  PlantU32(kLive + 0, 8);
  PlantU8(kLive + 4, 200);
  saves.clear();
  records::kSaveObjectVariables(kRec);
  EXPECT_EQ(saves, (std::vector<std::string>{"block 8 12 7", "block 20 12 7"}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{78}));
}

TEST_F(ScriptRecordsTest, SavedValuesThatRunPastTheValuesBufferAreReportedAndNotRead) {
  std::vector<std::string> saves;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kSaveBlock, [&](uint32_t a, uint32_t size, uint32_t tag) {
        saves.push_back("block " + std::to_string(a - kLive) + " " + std::to_string(size) + " " +
                        std::to_string(tag));
        return 1u;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSaveEight, [&](uint32_t a, uint32_t tag) {
    saves.push_back("eight " + std::to_string(a - kLive) + " " + std::to_string(tag));
    return 1u;
  });
  // In the 36-byte buffer: an 8-byte value at 32 and a 12-byte one at 28 run past its end, a
  // 4-byte one at 32 fits; a list at 20 of two 8-byte elements (4 bytes apart) ends at 36 + 4.
  PlantVariables({{32, 10, 1, 0}, {28, 8, 2, 0}, {32, 12, 3, 0}, {20, 24, 4, 0}}, true);
  PlantU32(kLive + 20, 10);  // element type 10: eight bytes each
  PlantU8(kLive + 24, 2);
  records::kSaveObjectVariables(kRec);
  EXPECT_EQ(saves, (std::vector<std::string>{"block 32 4 3", "eight 28 4"}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{78, 78, 78}));
}

TEST_F(ScriptRecordsTest, RestartsClearThePendingTargetAndResetEachInstance) {
  std::vector<std::pair<uint32_t, uint32_t>> targets;
  RegisterDouble<void(uint32_t, uint32_t)>(kSetPendingTarget, [&](uint32_t a, uint32_t b) {
    targets.push_back({a, b});
  });
  PlantInstance({}, 0x82900040, 2);
  PlantU32(kInstance + 8, 0x82950B00);  // another current state
  PlantVariables(kFive, true);
  PlantU32(kRec + 4, kInstance);
  PlantU32(kRec + 8, 0);
  records::kRestartScriptRunners(kRec);
  EXPECT_EQ(targets, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
  EXPECT_EQ(ReadU32(kInstance + 8), kState);
  EXPECT_EQ(ReadU32(kInstance + 12), kState);
  EXPECT_EQ(ReadU32(kInstance + 4), 0x82900040u);

  PlantU32(kInstance + 8, 0x82950B00);
  PlantU8(kDefaults + 24, 2);
  records::kReinitialiseScriptRecordForLevel(kRec, 3);
  EXPECT_EQ(ReadU32(kInstance + 8), kState);
  std::vector<uint8_t> expected = Expected(0x80, {{4, 8}, {13, 14}, {16, 20}, {20, 36}});
  expected[12] = 0;
  EXPECT_EQ(Live(), expected);

  PlantVariables(kFive, false);
  records::kReinitialiseScriptRecordFully(kRec);
  EXPECT_EQ(Live(), Expected(0x40, {{0, 36}}));
  PlantVariables(kFive, true);
  PlantU8(kDefaults + 24, 2);
  records::kReinitialiseScriptRecord(kRec);
  EXPECT_EQ(Live(), Expected(0x80, {{0, 12}, {20, 36}}));

  targets.clear();
  records::kReinitialiseScriptRecord(0);
  records::kReinitialiseScriptRecordForLevel(0, 2);
  EXPECT_TRUE(targets.empty());
  records::kRestartScriptRunners(0);
  EXPECT_EQ(targets.size(), 1u);
}

class ScriptRecordCopyTest : public ScriptRecordsTest {
 protected:
  static constexpr uint32_t kSetA = 0x82961000;
  static constexpr uint32_t kSetB = 0x82961010;
  static constexpr uint32_t kSrcRunnerA = 0x82961100;
  static constexpr uint32_t kSrcRunnerB = 0x82961200;
  static constexpr uint32_t kSrcTable = 0x82961300;
  static constexpr uint32_t kDst = 0x82970000;
  static constexpr uint32_t kCopySize = 592;

  // Both sets with one state and suspension capacity 2, both source instances with tables of
  // two entries, a 40-byte variable buffer with initial values.
  void PlantSource() {
    PlantVariables({}, true);
    PlantU32(kVars + 8, 40);
    PlantU32(kModel + 0, kSetA);
    PlantU32(kModel + 4, kSetB);
    for (const uint32_t set : {kSetA, kSetB}) {
      PlantU32(set + 0, 0x82962000);
      PlantU32(set + 4, 1);
      PlantU32(set + 8, 0x82962000);
      PlantU32(set + 12, 0x02000000);
    }
    PlantU32(kRec + 4, kSrcRunnerA);
    PlantU32(kRec + 8, kSrcRunnerB);
    PlantU32(kSrcRunnerA + 16, kSrcTable);
    PlantU32(kSrcRunnerB + 16, kSrcTable);
    PlantU32(kSrcRunnerA + 20, 0x82963000);  // a source initial state the copy keeps
    PlantU32(kSrcRunnerB + 20, 0x82964000);
    PlantU8(kSrcTable + 4, 2);
    PlantBytes(kDst, std::vector<uint8_t>(kCopySize + 8, 0xAB));
    PlantU8(kDeferredDelayByte, 1);
    PlantU8(kDeferredStatusByte, 0x20);
  }
};

TEST_F(ScriptRecordCopyTest, TheCopyCarvesExactlyItsSizeBehindTheDestination) {
  PlantSource();
  EXPECT_EQ(records::kGetScriptRecordCopySize(kRec), kCopySize);  // 20+32+208+32+208+12+40+40
  EXPECT_EQ(records::kGetScriptRecordCopySize(0), 0u);
  records::kCopyScriptRecord(kRec, kDst);
  EXPECT_EQ(ReadU32(kDst + 0), kModel);
  const uint32_t runner_a = kDst + 20;
  const uint32_t runner_b = kDst + 20 + 240;
  const uint32_t block = runner_b + 240;
  EXPECT_EQ(ReadU32(kDst + 4), runner_a);
  EXPECT_EQ(ReadU32(kDst + 8), runner_b);
  EXPECT_EQ(ReadU32(kDst + 12), block);
  EXPECT_EQ(ReadU8(kDst + 16), 0xAB);  // not touched by the copy
  const struct {
    uint32_t runner, set_field, initial;
  } runners[] = {{runner_a, kModel, 0x82963000}, {runner_b, kModel + 4, 0x82964000}};
  for (const auto& r : runners) {
    EXPECT_EQ(ReadU32(r.runner + 0), r.set_field);
    EXPECT_EQ(ReadU32(r.runner + 4), 0u);
    EXPECT_EQ(ReadU32(r.runner + 8), r.initial);
    EXPECT_EQ(ReadU32(r.runner + 12), r.initial);
    EXPECT_EQ(ReadU32(r.runner + 20), r.initial);
    const uint32_t table = ReadU32(r.runner + 16);
    EXPECT_EQ(table, r.runner + 24);
    EXPECT_EQ(ReadU32(table), table + 8);
    EXPECT_EQ(ReadU8(table + 4), 2);
    EXPECT_EQ(ReadU8(table + 5), 0);
    EXPECT_EQ(ReadU8(table + 6), 0);
    EXPECT_EQ(ReadU8(table + 8 + 102), 1);
    EXPECT_EQ(ReadU8(table + 8 + 104 + 103), 0x20);
    EXPECT_EQ(ReadU32(table + 8 + 96), 0u);
  }
  EXPECT_EQ(ReadU32(block + 0), kModel + 8);
  EXPECT_EQ(ReadU32(block + 8), block + 12);
  EXPECT_EQ(ReadU32(block + 4), block + 52);
  for (uint32_t i = 0; i < 40; ++i) {
    EXPECT_EQ(ReadU8(block + 12 + i), 0x80 + i);  // live values from the initial values
    EXPECT_EQ(ReadU8(block + 52 + i), 0x80 + i);
  }
  EXPECT_EQ(ReadU32(kDst + kCopySize), 0xABABABABu);  // nothing past the size
  EXPECT_EQ(records::kGetScriptRecordCopySize(kDst), kCopySize);
}

// The copy's variables (a spawned object's) are live records of the script data, of the first
// channel current at the copy, so that a script may name them; a later copy into the same
// destination replaces them, wherever its block lies.
TEST_F(ScriptRecordCopyTest, TheCopysVariablesAreLiveUntilTheNextCopyReplacesThem) {
  using engine::objects::IsLiveRecord;
  using engine::objects::LiesInLiveRecord;
  using engine::objects::LiveKind;
  constexpr uint32_t kFirstChannel = 0x82C07F00;
  PlantSource();
  PlantU32(kFirstChannel, 2);
  records::kCopyScriptRecord(kRec, kDst);
  const uint32_t block = kDst + 20 + 240 + 240;
  ASSERT_EQ(ReadU32(kDst + 12), block);
  EXPECT_TRUE(IsLiveRecord(LiveKind::kVariableBlock, block, 12));
  EXPECT_TRUE(IsLiveRecord(LiveKind::kStorageBlock, block + 12, 40));

  PlantU32(kModel + 4, 0);  // one set only: the block moves up
  PlantU32(kRec + 8, 0);
  records::kCopyScriptRecord(kRec, kDst);
  const uint32_t moved = kDst + 20 + 240;
  ASSERT_EQ(ReadU32(kDst + 12), moved);
  EXPECT_FALSE(IsLiveRecord(LiveKind::kVariableBlock, block, 12));
  EXPECT_FALSE(LiesInLiveRecord(LiveKind::kStorageBlock, block + 12, 4));
  EXPECT_TRUE(IsLiveRecord(LiveKind::kVariableBlock, moved, 12));
  EXPECT_TRUE(IsLiveRecord(LiveKind::kStorageBlock, moved + 12, 40));
  engine::objects::RemoveLiveRecordsOfChannel(2);
  EXPECT_FALSE(IsLiveRecord(LiveKind::kVariableBlock, moved, 12));
}

TEST_F(ScriptRecordCopyTest, WithoutInitialValuesTheLiveValuesComeFromTheDefaults) {
  PlantSource();
  PlantU32(kBlock + 4, 0);
  PlantU32(kModel + 4, 0);  // no second set
  PlantU32(kRec + 8, 0);
  EXPECT_EQ(records::kGetScriptRecordCopySize(kRec), 20u + 240 + 52);
  records::kCopyScriptRecord(kRec, kDst);
  const uint32_t block = kDst + 20 + 240;
  EXPECT_EQ(ReadU32(kDst + 8), 0u);
  EXPECT_EQ(ReadU32(block + 4), 0u);
  EXPECT_EQ(ReadU8(block + 12), 0x40);
  EXPECT_EQ(ReadU8(block + 12 + 39), 0x40 + 39);
  EXPECT_EQ(ReadU32(kDst + 312), 0xABABABABu);
}

TEST_F(ScriptRecordCopyTest, SetsWithoutStatesOrSlotsCarveLess) {
  PlantSource();
  PlantU32(kSetB + 4, 0);   // no states: no instance
  PlantU32(kSetA + 12, 0);  // no suspension entries: an instance without a table
  PlantU32(kRec + 8, 0);
  PlantU32(kSrcRunnerA + 16, 0);
  EXPECT_EQ(records::kGetScriptRecordCopySize(kRec), 20u + 24 + 92);
  records::kCopyScriptRecord(kRec, kDst);
  EXPECT_EQ(ReadU32(kDst + 4), kDst + 20);
  EXPECT_EQ(ReadU32(kDst + 20 + 16), 0u);
  EXPECT_EQ(ReadU32(kDst + 8), 0u);
  EXPECT_EQ(ReadU32(kDst + 12), kDst + 44);
  EXPECT_EQ(ReadU32(kDst + 136), 0xABABABABu);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ScriptRecordCopyTest, ASourceThatWouldCarveMoreThanItsSizeIsRefused) {
  PlantSource();
  PlantU32(kRec + 4, 0);  // no first instance, though its set has states
  records::kCopyScriptRecord(kRec, kDst);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{80}));
  EXPECT_EQ(ReadU32(kDst), 0xABABABABu);
  EXPECT_EQ(ReadU32(kDst + 352), 0xABABABABu);
}

TEST_F(ScriptRecordCopyTest, VariableStoragePastAnyScriptsHasNoCopySizeAndIsNotCopied) {
  // The clone-memory sizing hands the copy size to the engine allocator: a storage size no
  // script has (past 782340 bytes) gives 0, not a size near 4 GB, and the copy carves nothing.
  for (const uint32_t size : {782341u, 0xFFFFFFF0u}) {
    PlantSource();
    PlantU32(kVars + 8, size);
    const std::vector<uint16_t> before = errors();
    EXPECT_EQ(records::kGetScriptRecordCopySize(kRec), 0u) << size;
    EXPECT_EQ(records::kGetScriptModelStorageSize(kRec), 0u) << size;
    records::kCopyScriptRecord(kRec, kDst);
    std::vector<uint16_t> expected = before;
    expected.insert(expected.end(), {81, 81, 81});  // one report each
    EXPECT_EQ(errors(), expected) << size;
    EXPECT_EQ(ReadU32(kDst), 0xABABABABu);
    EXPECT_EQ(ReadU32(kDst + 20), 0xABABABABu);
  }
  PlantSource();
  PlantU32(kVars + 8, 782340);  // the limit itself is sized as usual
  EXPECT_EQ(records::kGetScriptRecordCopySize(kRec), kCopySize - 80 + 2 * 782340);
}

TEST_F(ScriptRecordCopyTest, ModelStorageCountsSetsStatesSlotsNodesAndPayloads) {
  ScriptNodes nodes;
  nodes.Add(kTypeText, 0x82965000, 1);            // a text of three letters: 8 + 4
  nodes.Add(kTypeVectorConstant, 0x82965100, 1);  // a vector payload: 8 + 12
  nodes.Add(kTypeText, 0, 1);                     // no payload: 8
  nodes.Add(kTypeEnd, 0, 0);                      // 8
  PlantScript(kNodes, nodes);
  PlantString(0x82965000, "abc");
  PlantU32(kRec + 0, kModel);
  PlantU32(kRec + 4, 0);
  PlantU32(kRec + 8, 0);
  PlantU32(kRec + 12, 0);
  PlantU32(kModel + 0, kSetA);
  PlantU32(kModel + 4, 0);
  PlantU32(kModel + 8, 0);
  PlantU32(kSetA + 0, 0x82966000);  // one state, one slot
  PlantU32(kSetA + 4, 1);
  PlantU32(0x82966000 + 256, 0x82966200);
  PlantU8(0x82966000 + 264, 1);
  PlantU32(0x82966200, kNodes);
  EXPECT_EQ(records::kGetScriptModelStorageSize(kRec), 20u + 20 + 16 + 268 + 4 + 12 + 20 + 8 + 8);
  EXPECT_EQ(records::kGetScriptModelStorageSize(0), 0u);
  // A state count no script has is reported and counted no further.
  PlantU32(kSetA + 4, 0x7FFFFFFF);
  PlantU8(0x82966000 + 264, 0);
  Commit(0x82966000, 0x1000 * 268);
  EXPECT_EQ(records::kGetScriptModelStorageSize(kRec), 20u + 20 + 16 + 268u * 0x1000);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{80}));
}

TEST_F(ScriptRecordsTest, CreationCarvingAndDefaults) {
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t c) {
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(c, 0u);
    PlantBytes(0x82968000, std::vector<uint8_t>(24, 0xCC));
    return 0x82968000u;
  });
  EXPECT_EQ(records::kGetScriptRecordSize(), 20u);
  EXPECT_EQ(records::kCreateScriptRecord(), 0x82968000u);
  for (uint32_t i = 0; i < 17; ++i)
    EXPECT_EQ(ReadU8(0x82968000 + i), 0) << i;
  records::kSetRunnerSlotDefaults();
  EXPECT_EQ(ReadU8(kDeferredDelayByte), 1);
  EXPECT_EQ(ReadU8(kDeferredStatusByte), 32);

  PlantBytes(0x82969000, std::vector<uint8_t>(64, 0xCC));
  PlantU32(0x82968100, 0x82969000);  // the cursor
  EXPECT_EQ(records::kCarveZeroedBlock(0x82968100, 12), 0x82969000u);
  EXPECT_EQ(ReadU32(0x82968100), 0x8296900Cu);
  EXPECT_EQ(ReadU32(0x82969008), 0u);
  EXPECT_EQ(ReadU8(0x8296900C), 0xCC);
  EXPECT_EQ(records::kCarveRunnerSlotTable(0x82968100, 0), 0u);
  EXPECT_EQ(ReadU32(0x82968100), 0x8296900Cu);
  PlantU32(0x82968200, 0);  // a set field holding no set
  EXPECT_EQ(records::kCarveScriptRunner(0x82968100, 0x82968200, 2), 0u);
  EXPECT_EQ(ReadU32(0x82968100), 0x8296900Cu);
}

TEST_F(ScriptRecordsTest, SteppingMarksTheInstanceAndRunsItWhenPresent) {
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kRunInstance, [&](uint32_t owner, uint32_t i) {
    runs.push_back({owner, i});
    return 0x101u;  // only the low byte is the answer
  });
  PlantU32(kHolder + 4, 0x82950A04);
  PlantU32(kHolder + 8, 0);
  PlantU8(kHolder + 16, 7);
  EXPECT_EQ(records::kRunSecondRunner(kOwner), 0);
  EXPECT_EQ(ReadU8(kHolder + 16), 0);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(records::kRunFirstRunner(kOwner), 1);
  EXPECT_EQ(ReadU8(kHolder + 16), 1);
  EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, uint32_t>>{{kOwner, 0x82950A04}}));
  PlantU32(kObject + 12, 0);  // no script slot: nothing runs
  EXPECT_EQ(records::kRunFirstRunner(kOwner), 0);
  EXPECT_EQ(runs.size(), 1u);
}

// The flagged objects' refresh runs both steps on a script record at their entries: the record,
// its instances and its variables are left as they are.
TEST_F(ScriptRecordsTest, TheRefreshStepsLeaveTheRecordAsItIs) {
  for (uint32_t i = 0; i < 0x200; i += 4) PlantU32(kRec + i, 0xA5000000u + i);
  const std::vector<uint8_t> before = ReadBytes(kRec, 0x200);
  records::kScriptObjectStepA(kRec);
  records::kScriptObjectStepB(kRec);
  EXPECT_EQ(ReadBytes(kRec, 0x200), before);
}

TEST_F(ScriptRecordsTest, TheErrorModuleRegistersOnce) {
  uint8_t next = 5;
  RegisterDouble<uint32_t()>(kInitErrorRecords, [&] { return uint32_t{next++}; });
  PlantU8(kInterpreterModule, 255);
  records::kRegisterScriptErrorModule();
  records::kRegisterScriptErrorModule();
  EXPECT_EQ(ReadU8(kInterpreterModule), 5);
  EXPECT_EQ(next, 6);
  EXPECT_EQ(records::kGetRecordWordAt4(kOwner), kObject);
}

}  // namespace
}  // namespace tavo::test::script
