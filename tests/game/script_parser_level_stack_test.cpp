// The parse level stack: pushes hand out records that are kept for reuse,
// GetParseLevel reaches enclosing levels and the record of the next push
// (growing the array), an error puts the count back, the reset frees every
// record, and the stack's bounds.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

constexpr uint32_t kLevelSize = 1624;
constexpr uint32_t kCapacityAddress = kLevelStackAddress + 8;

class LevelStackTest : public ParserTest {
 protected:
  // A push that raises an error gives 0 here, the fallback passed to RunRecoverable, so the tests
  // can tell a refused push from a record's address.
  uint32_t Push() {
    return RunRecoverable(0u, [] { return PushParseLevel().address(); });
  }
  // Counts from the innermost level: 0 is that level, -1 the one enclosing it, 1 the record the
  // next push will take. Gives 0 on an error.
  uint32_t Get(int32_t n) {
    return RunRecoverable(0u, [&] { return GetParseLevel(n).address(); });
  }
  uint32_t Slots() const { return ReadU32(kLevelStackAddress); }
  // A slot is eight bytes, the record's address and then its state. The array's address is read
  // afresh each time because growing the array may move it.
  uint32_t SlotItem(uint32_t i) const { return ReadU32(Slots() + 8 * i); }
  // A push sets 2 and a pop sets 1, leaving the record in its slot for reuse.
  uint32_t SlotState(uint32_t i) const { return ReadU32(Slots() + 8 * i + 4); }
};

TEST_F(LevelStackTest, APushStampsANewZeroFilledRecord) {
  const uint32_t level = Push();
  ASSERT_NE(level, 0u);
  EXPECT_EQ(LevelCount(), 1u);
  EXPECT_EQ(ReadU32(kCapacityAddress), 100u);
  EXPECT_EQ(SlotItem(0), level);
  EXPECT_EQ(SlotState(0), 2u);
  EXPECT_EQ(ReadU32(level), 0u) << "slot index";
  EXPECT_EQ(ReadU8(level + 4), 0u) << "block";
  EXPECT_EQ(ReadBytes(level + 5, kLevelSize - 5), std::vector<uint8_t>(kLevelSize - 5, 0));
  const uint32_t second = Push();
  EXPECT_EQ(ReadU32(second), 1u);
}

TEST_F(LevelStackTest, PushPopPushReusesTheRecordUncleared) {
  const uint32_t level = Push();
  // A marker in the old record: it survives only if neither the pop nor the next push clears the
  // record.
  PlantU32(level + 1472, 77);  // lineNumber
  PopParseLevel();
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_EQ(SlotState(0), 1u);
  EXPECT_EQ(SlotItem(0), level) << "the record stays";
  EXPECT_EQ(Push(), level);
  EXPECT_EQ(ReadU32(level + 1472), 77u);
  EXPECT_EQ(SlotState(0), 2u);
}

TEST_F(LevelStackTest, GetReachesTheInnermostAndTheEnclosingLevels) {
  const uint32_t first = Push();
  const uint32_t second = Push();
  EXPECT_EQ(Get(0), second);
  EXPECT_EQ(Get(-1), first);
  EXPECT_EQ(LevelCount(), 2u);
}

TEST_F(LevelStackTest, TheNextPushsRecordCanBeFilledBeforeThePush) {
  const uint32_t next = Get(1);
  ASSERT_NE(next, 0u);
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_EQ(ReadBytes(next, kLevelSize), std::vector<uint8_t>(kLevelSize, 0));
  PlantU8(next + 5, 3);  // mode
  // Junk in the slot index, which the push must overwrite, unlike the mode byte above.
  PlantU32(next, 0xFFFF);
  const uint32_t pushed = Push();
  EXPECT_EQ(pushed, next);
  EXPECT_EQ(ReadU32(pushed), 0u) << "stamped with index 0";
  EXPECT_EQ(ReadU8(pushed + 5), 3u) << "what the caller wrote stays";
}

TEST_F(LevelStackTest, AFarLevelGrowsTheArrayInStepsWithoutPushing) {
  // With no level entered, level 150 is slot 0 + 150 - 1 = 149. Capacity goes from 0 to 100 to
  // 200, and each growth puts a record in its first new slot, 0 and 100.
  const uint32_t far = Get(150);
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_EQ(ReadU32(kCapacityAddress), 200u);
  EXPECT_EQ(SlotItem(149), far);
  EXPECT_EQ(SlotState(149), 0u) << "its state does not change";
  EXPECT_NE(SlotItem(0), 0u) << "the first growth's record";
  EXPECT_EQ(SlotState(0), 1u);
  EXPECT_NE(SlotItem(100), 0u) << "the second growth's record";
  EXPECT_EQ(SlotState(100), 1u);
  EXPECT_EQ(ReadBytes(far, kLevelSize), std::vector<uint8_t>(kLevelSize, 0));
}

TEST_F(LevelStackTest, AFailedOperationPutsTheCountBackAndKeepsTheRecords) {
  Push();
  std::vector<uint32_t> pushed;
  RunRecoverable([&] {
    pushed.push_back(PushParseLevel().address());
    pushed.push_back(PushParseLevel().address());
    RaiseParse(kSectionNotFound);
  });
  EXPECT_EQ(LevelCount(), 1u);
  // Only the count is restored, from 3 to 1, so a slot in state 2 may lie above the count; the
  // count alone tells which levels are entered.
  EXPECT_EQ(SlotState(1), 2u) << "not popped";
  EXPECT_EQ(Push(), pushed[0]) << "reused by the next push";
}

TEST_F(LevelStackTest, TheResetFreesEveryRecordAboveTheCountToo) {
  Push();
  // With one level entered this fills slot 1 + 120 - 1 = 120, far above the count, so a reset that
  // stopped at the count would miss it.
  Get(120);
  RunRecoverable([] { ResetParseLevelStack(); });
  EXPECT_EQ(ReadBytes(kLevelStackAddress, 12), std::vector<uint8_t>(12, 0));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(LevelStackTest, AFailedRecordAllocationRaisesError18) {
  FailAllocation(2);  // the slot array, then the record
  EXPECT_EQ(Push(), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_NE(Push(), 0u) << "the next push gets its record";
}

TEST_F(LevelStackTest, NestingBeyondTheBoundIsRefused) {
  for (int i = 0; i < 512; ++i)
    ASSERT_NE(Push(), 0u) << i;
  EXPECT_EQ(Push(), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{41});
  EXPECT_EQ(LevelCount(), 512u);
  EXPECT_EQ(Get(1), 0u) << "the record of a push beyond the bound";
  EXPECT_EQ(Get(0), SlotItem(511));
}

TEST_F(LevelStackTest, ALevelBelowTheOutermostIsRefused) {
  Push();
  EXPECT_EQ(Get(-1), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{42});
  EXPECT_EQ(Get(-0x7FFFFFFF), 0u);
  // One level plus 0x7FFFFFFF exceeds a signed 32-bit integer; the request must still be refused
  // as too deep (41), not wrap round to a level below the outermost (42).
  EXPECT_EQ(Get(0x7FFFFFFF), 0u);
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{42, 42, 41}));
}

TEST_F(LevelStackTest, APopOfAnEmptyStackChangesNothing) {
  // The count must stay at 0 rather than wrap below it, and no slot array is allocated.
  PopParseLevel();
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_EQ(Slots(), 0u);
}

}  // namespace
}  // namespace tavo::script::parser::test
