// Path slots: the table's services called as the event-track player and the world sequencer call
// them, and the path slot built-ins run from assembled nodes through the image's tables. Records
// are planted and read at literal offsets:
//   count word 0x82B3CAA4; table 0x82C7FBE0, 1364 bytes a slot: +0 owner, +4 points (32 bytes:
//   +0 x y z, +12 three extra floats, +24 time stamp, +28 active byte), +1284 points in use,
//   +1288 capacity, +1292 word A, +1296 word B, +1300 last activated, +1304 delay, +1308 limit 1,
//   +1312 limit 2, +1316 mask, +1320 shape, +1324 x y z, +1336 two widths, +1344, +1348, +1352
//   cleared words, +1360 flag byte. Engine clock 0x82C0628C.

#include <gtest/gtest.h>

#include "script/builtins/builtins_api.h"
#include "script_builtins_call_fixture.h"

namespace {

namespace builtins = tavo::script::builtins;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::ObjectArg;
using tavo::test::script::VectorArg;

constexpr uint32_t kCount = 0x82B3CAA4;
constexpr uint32_t kTable = 0x82C7FBE0;
constexpr uint32_t kSlotSize = 1364;
constexpr uint32_t kClock = 0x82C0628C;
constexpr uint32_t Slot(uint32_t s) {
  return kTable + kSlotSize * s;
}
constexpr uint32_t Point(uint32_t s, uint32_t k) {
  return Slot(s) + 4 + 32 * k;
}

// Handlers of the built-ins.
constexpr uint32_t kCreatePathSlot = 0x82240218;
constexpr uint32_t kGetPathSlotWord = 0x822402A8;
constexpr uint32_t kSetSquaredLimit = 0x82240348;
constexpr uint32_t kSetDelay = 0x822403A8;
constexpr uint32_t kSetOwner = 0x82240410;
constexpr uint32_t kSetFlagByte = 0x82240480;
constexpr uint32_t kAddPathPoint = 0x822404E8;
constexpr uint32_t kClearPathSlot = 0x82240560;
constexpr uint32_t kSetPointState = 0x82240598;
constexpr uint32_t kConfigureShape = 0x82240628;
constexpr uint32_t kSetMaskBit = 0x82240728;
constexpr uint32_t kDrawTextLine = 0x82296640;

constexpr uint16_t kErrorIndexOutOfRange = 93;

class PathSlotTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);   // K1
    PlantFloat(0x820091D4, 7.5f);   // limit 2's start value
    PlantFloat(0x82005DB8, 10.0f);  // K3
    PlantFloat(0x820104D4, 0.5f);   // K4
    PlantU32(kCount, 0);
    RegisterDouble<uint32_t(uint32_t)>(kDrawTextLine, [this](uint32_t text) {
      lines_.push_back(text);
      return 0u;
    });
  }
  void PlantPoint(uint32_t s, uint32_t k, uint32_t stamp, uint8_t active) {
    PlantU32(Point(s, k) + 24, stamp);
    PlantU8(Point(s, k) + 28, active);
  }
  std::vector<uint32_t> lines_;
};

TEST_F(PathSlotTest, SlotsAreHandedOutInOrderUntilTenAreTaken) {
  for (int32_t s = 0; s < 10; ++s)
    EXPECT_EQ(builtins::kAddPathSlot(5, 0x1000 + s), s);
  EXPECT_EQ(builtins::kAddPathSlot(5, 0x2000), -1);
  EXPECT_EQ(ReadU32(kCount), 10u);
  EXPECT_EQ(ReadU32(Slot(9)), 0x1009u);
  builtins::kResetPathSlotCount();
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(builtins::kAddPathSlot(5, 0x3000), 0);
  EXPECT_EQ(ReadU32(Slot(0)), 0x3000u);
}

TEST_F(PathSlotTest, InitialisationLimitsTheCapacityAndSetsTheDefaults) {
  PlantU32(Slot(2) + 1284, 9);
  PlantU32(Slot(2) + 1304, 77);
  PlantU32(Slot(2) + 1348, 5);
  builtins::kInitPathSlot(2, 100, 0xABCD);
  EXPECT_EQ(ReadU32(Slot(2) + 1288), 40u);
  EXPECT_EQ(ReadU32(Slot(2) + 1284), 0u);
  EXPECT_EQ(ReadU32(Slot(2)), 0xABCDu);
  EXPECT_EQ(ReadU32(Slot(2) + 1304), 0u);
  EXPECT_EQ(ReadU32(Slot(2) + 1348), 0u);
  EXPECT_EQ(ReadU8(Slot(2) + 1360), 1);
  EXPECT_EQ(ReadFloat(Slot(2) + 1308), 1.0f);
  EXPECT_EQ(ReadFloat(Slot(2) + 1312), 7.5f);
  builtins::kInitPathSlot(3, 7, 0);
  EXPECT_EQ(ReadU32(Slot(3) + 1288), 7u);
}

TEST_F(PathSlotTest, PointsAreAppendedUpToTheCapacity) {
  builtins::kInitPathSlot(0, 2, 0);
  const uint32_t xyz = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  PlantFloat(Point(0, 0) + 12, 9.0f);
  for (int i = 0; i < 3; ++i)
    builtins::kAppendPathPoint(0, xyz);
  EXPECT_EQ(ReadU32(Slot(0) + 1284), 2u);
  EXPECT_EQ(ReadFloat(Point(0, 1) + 8), 3.0f);
  EXPECT_EQ(ReadFloat(Point(0, 0) + 12), 0.0f);  // the image's zero
  EXPECT_EQ(ReadU8(Point(0, 1) + 28), 1);
  EXPECT_EQ(ReadU8(Point(0, 2) + 28), 0);  // the third was ignored

  builtins::kInitPathSlot(1, 0, 0);
  builtins::kAppendPathPoint(1, xyz);
  EXPECT_EQ(ReadU32(Slot(1) + 1284), 0u);
}

TEST_F(PathSlotTest, ResetClearsEveryFlagOfTheCapacity) {
  builtins::kInitPathSlot(4, 40, 0x55);
  for (uint32_t k = 0; k < 40; ++k)
    PlantU8(Point(4, k) + 28, 1);
  PlantU32(Slot(4) + 1284, 3);
  PlantU32(Slot(4) + 1316, 0xFF);
  PlantU32(Slot(4) + 1304, 12);
  builtins::kResetPathSlot(4);
  for (uint32_t k = 0; k < 40; ++k)
    EXPECT_EQ(ReadU8(Point(4, k) + 28), 0) << k;
  EXPECT_EQ(ReadU32(Slot(4)), 0u);
  EXPECT_EQ(ReadU32(Slot(4) + 1316), 0u);
  EXPECT_EQ(ReadU32(Slot(4) + 1304), 12u);  // the delay stays
  EXPECT_EQ(ReadU32(Slot(4) + 1288), 40u);
}

TEST_F(PathSlotTest, ShapeLowersZAndLimitsTheWidths) {
  const uint32_t xyz = PlantVector(kConstants, 5.0f, 3.0f, 9.0f);
  builtins::kSetPathSlotShape(1, 0x77, xyz, 2.0f, 6.0f);
  EXPECT_EQ(ReadFloat(xyz + 8), 3.0f);  // 5 after step 1, 3 after step 2
  EXPECT_EQ(ReadU32(Slot(1) + 1320), 0x77u);
  EXPECT_EQ(ReadFloat(Slot(1) + 1332), 3.0f);
  EXPECT_EQ(ReadFloat(Slot(1) + 1336), 1.0f);  // 2 * K4
  EXPECT_EQ(ReadFloat(Slot(1) + 1340), 1.0f);  // w2 = w1 = 2

  PlantVector(kConstants, 1.0f, 1.0f, 0.0f);
  builtins::kSetPathSlotShape(1, 0, xyz, 8.0f, 9.0f);  // 8 + 9 > K3 = 10: w2 = 2
  EXPECT_EQ(ReadFloat(Slot(1) + 1336), 4.0f);
  EXPECT_EQ(ReadFloat(Slot(1) + 1340), 1.0f);
}

TEST_F(PathSlotTest, OwnerQueryLooksAtTheSlotsInUseOnly) {
  EXPECT_EQ(builtins::kIsPathSlotOwner(0), 0u);  // no slot in use
  builtins::kAddPathSlot(1, 0x10);
  builtins::kAddPathSlot(1, 0x20);
  PlantU32(Slot(2), 0x30);  // not counted
  EXPECT_EQ(builtins::kIsPathSlotOwner(0x20), 1u);
  EXPECT_EQ(builtins::kIsPathSlotOwner(0x30), 0u);
}

TEST_F(PathSlotTest, DuePointIsActivatedOnceItsDelayHasPassed) {
  builtins::kInitPathSlot(0, 40, 0);
  PlantU32(Slot(0) + 1284, 5);
  PlantU32(Slot(0) + 1304, 100);
  PlantU32(kClock, 1000);
  PlantPoint(0, 1, 950, 0);  // 50 < 100: not yet
  PlantPoint(0, 2, 0, 0);    // no stamp
  PlantPoint(0, 3, 900, 0);  // 100 >= 100: due
  PlantPoint(0, 4, 10, 0);   // due too, but 3 comes first
  EXPECT_EQ(builtins::kActivateDuePathPoint(0), 1u);
  EXPECT_EQ(ReadU32(Slot(0) + 1300), 3u);
  EXPECT_EQ(ReadU8(Point(0, 3) + 28), 1);
  EXPECT_EQ(ReadU32(Point(0, 3) + 24), 0u);
  EXPECT_EQ(ReadU8(Point(0, 4) + 28), 0);

  // GetPathSlotWord (141) reads the point just activated.
  EXPECT_EQ(CallFunction(141, kGetPathSlotWord, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 3u);
  EXPECT_EQ(ValueType(), 6u);

  PlantU32(Slot(0) + 1304, 0);  // a delay of 0: nothing
  EXPECT_EQ(builtins::kActivateDuePathPoint(0), 0u);
  EXPECT_EQ(ReadU32(Slot(0) + 1300), 0u);
  EXPECT_EQ(ReadU8(Point(0, 4) + 28), 0);
}

TEST_F(PathSlotTest, ServicesIgnoreSlotNumbersOutsideTheTable) {
  const uint32_t after_table = kTable + 10 * kSlotSize;
  PlantU32(after_table, 0xC0FFEE);
  const uint32_t xyz = PlantVector(kConstants, 1, 2, 3);
  builtins::kInitPathSlot(10, 4, 1);
  builtins::kResetPathSlot(0xFFFFFFFF);
  builtins::kAppendPathPoint(12, xyz);
  builtins::kSetPathSlotShape(10, 1, xyz, 1, 1);
  builtins::kSetPathPointFlag(10, 0, 1);
  PlantU32(Slot(0) + 1312, 0x3F800000);   // limit 2
  builtins::kSetPathPointFlag(0, 40, 0);  // point 40's flag byte would be limit 2's first byte
  EXPECT_EQ(builtins::kActivateDuePathPoint(200), 0u);
  EXPECT_EQ(ReadU32(after_table), 0xC0FFEEu);
  EXPECT_EQ(ReadU32(Slot(0) + 1312), 0x3F800000u);
  EXPECT_EQ(ReadU8(Slot(1) + 4 + 28), 0);
}

TEST_F(PathSlotTest, CreateGivesTheSlotToTheTargetOrDrawsALineWhenFull) {
  EXPECT_EQ(CallFunction(7, kCreatePathSlot, {IntArg(12)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(ReadU32(Slot(0)), tavo::test::script::kOwner);
  EXPECT_EQ(ReadU32(Slot(0) + 1288), 12u);

  // A pending target is taken when the function's flag byte is set.
  PlantU32(tavo::test::script::kPendingTargetWord, 0x82960000);
  CallFunction(7, kCreatePathSlot, {IntArg(1)}, 1);
  EXPECT_EQ(ReadU32(Slot(1)), 0x82960000u);
  EXPECT_EQ(ReadU32(tavo::test::script::kPendingTargetWord), 0u);

  PlantU32(kCount, 10);
  PlantValue(tavo::test::script::kValue, 0x1234, 20);
  CallFunction(7, kCreatePathSlot, {IntArg(1)});
  EXPECT_EQ(lines_, (std::vector<uint32_t>{0x82014F38}));
  EXPECT_EQ(ValueWord(0), 0x1234u);  // the result is not written
  EXPECT_EQ(ReadU32(kCount), 10u);
}

TEST_F(PathSlotTest, WordReaderAnswersByIndex) {
  PlantU32(Slot(2) + 1296, 0xB);
  PlantU32(Slot(2) + 1292, 0xA);
  const struct {
    uint32_t index;
    uint32_t word;
  } cases[] = {{139, 0xB}, {140, 0xA}, {142, 0}};
  for (const auto& c : cases) {
    CallFunction(c.index, kGetPathSlotWord, {IntArg(2)});
    EXPECT_EQ(ValueWord(0), c.word) << c.index;
    EXPECT_EQ(ValueType(), 6u);
  }
}

TEST_F(PathSlotTest, SettersWriteTheSlotFields) {
  // Squared limits: 837 to limit 1, any other index to limit 2.
  EXPECT_EQ(CallProcedure(837, kSetSquaredLimit, {IntArg(1), FloatArg(1.5f)}), AfterArgs(2));
  EXPECT_EQ(ReadFloat(Slot(1) + 1308), 2.25f);
  CallProcedure(838, kSetSquaredLimit, {IntArg(1), FloatArg(1.5f)});
  EXPECT_EQ(ReadFloat(Slot(1) + 1312), 2.25f);
  // Delay, flag byte (low 8 bits), owner (the object's handle).
  CallProcedure(300, kSetDelay, {IntArg(1), IntArg(250)});
  EXPECT_EQ(ReadU32(Slot(1) + 1304), 250u);
  CallProcedure(300, kSetFlagByte, {IntArg(1), IntArg(0x1FE)});
  EXPECT_EQ(ReadU8(Slot(1) + 1360), 0xFE);
  constexpr uint32_t kGameObject = 0x82960100;
  constexpr uint32_t kState = 0x82960200;
  PlantU32(kGameObject + 4, kState);
  PlantU32(kState + 12, 0x82960300);
  PlantU32(0x82960300 + 4, kGameObject);  // the handle names its object again
  LiveObject(0x82960300, kGameObject);
  CallProcedure(300, kSetOwner, {IntArg(1), ObjectArg(kGameObject)});
  EXPECT_EQ(ReadU32(Slot(1)), 0x82960300u);
  PlantU32(kGameObject + 4, 0);  // no state record: handle 0
  CallProcedure(300, kSetOwner, {IntArg(1), ObjectArg(kGameObject)});
  EXPECT_EQ(ReadU32(Slot(1)), 0u);
}

TEST_F(PathSlotTest, PointBuiltinsAppendClearAndSwitchPoints) {
  builtins::kInitPathSlot(0, 2, 0);
  const uint32_t xyz = PlantVector(kConstants, 4.0f, 5.0f, 6.0f);
  CallProcedure(845, kAddPathPoint, {IntArg(0), VectorArg(xyz)});
  CallProcedure(845, kAddPathPoint, {IntArg(0), VectorArg(xyz)});
  CallProcedure(845, kAddPathPoint, {IntArg(0), VectorArg(xyz)});  // full: ignored
  EXPECT_EQ(ReadU32(Slot(0) + 1284), 2u);
  EXPECT_EQ(ReadFloat(Point(0, 1) + 4), 5.0f);

  CallProcedure(846, kSetPointState, {IntArg(0), IntArg(1)});  // any index but 847: off
  EXPECT_EQ(ReadU8(Point(0, 1) + 28), 0);
  CallProcedure(847, kSetPointState, {IntArg(0), IntArg(1)});
  EXPECT_EQ(ReadU8(Point(0, 1) + 28), 1);
  CallProcedure(847, kSetPointState, {IntArg(0), IntArg(2)});  // not in use: nothing
  EXPECT_EQ(ReadU8(Point(0, 2) + 28), 0);

  CallProcedure(848, kClearPathSlot, {IntArg(0)});
  EXPECT_EQ(ReadU32(Slot(0) + 1284), 0u);
  EXPECT_EQ(ReadU8(Point(0, 0) + 28), 0);
}

TEST_F(PathSlotTest, ShapeBuiltinTakesNumbersForTheWidths) {
  const uint32_t xyz = PlantVector(kConstants, 5.0f, 3.0f, 9.0f);
  EXPECT_EQ(CallProcedure(850, kConfigureShape,
                          {IntArg(3), IntArg(0x42), VectorArg(xyz), IntArg(2), FloatArg(6.0f)}),
            AfterArgs(5));
  EXPECT_EQ(ReadU32(Slot(3) + 1320), 0x42u);
  EXPECT_EQ(ReadFloat(Slot(3) + 1332), 3.0f);
  EXPECT_EQ(ReadFloat(Slot(3) + 1336), 1.0f);  // the integer 2 taken as 2.0, times K4
  EXPECT_EQ(ReadFloat(xyz + 8), 9.0f);         // the script's constant is not rewritten
}

TEST_F(PathSlotTest, MaskBitsCountFromOne) {
  const struct {
    uint32_t start;
    int32_t bit;
    int32_t mode;
    uint32_t expected;
  } cases[] = {
      {0, 1, 1, 0x1},                   // bit 1 is the lowest
      {0xFFFFFFFF, 32, 0, 0x7FFFFFFF},  // bit 32 is bit 31
      {0x5, 0, 1, 0x5},                 // bit 0 names none
      {0x5, 40, 1, 0x5},                // nor do 33 to 64
      {0x5, 3, 7, 0x1},                 // any mode but 1 clears
  };
  for (const auto& c : cases) {
    PlantU32(Slot(0) + 1316, c.start);
    CallProcedure(849, kSetMaskBit, {IntArg(0), IntArg(c.bit), IntArg(c.mode)});
    EXPECT_EQ(ReadU32(Slot(0) + 1316), c.expected) << c.bit;
  }
  PlantU32(Slot(0) + 1316, 0);
  EXPECT_EQ(CallProcedure(850, kSetMaskBit, {IntArg(0), IntArg(1), IntArg(1)}), AfterArgs(3));
  EXPECT_EQ(ReadU32(Slot(0) + 1316), 0u);  // only 849 acts
}

TEST_F(PathSlotTest, HostileSlotNumbersAreReportedAndWriteNothing) {
  const uint32_t after_table = kTable + 10 * kSlotSize;
  PlantBytes(after_table, std::vector<uint8_t>(kSlotSize, 0xAB));
  const uint32_t xyz = PlantVector(kConstants, 1, 2, 3);
  EXPECT_EQ(CallProcedure(837, kSetSquaredLimit, {IntArg(10), FloatArg(2)}), AfterArgs(2));
  CallProcedure(300, kSetDelay, {IntArg(-1), IntArg(5)});
  CallProcedure(845, kAddPathPoint, {IntArg(11), VectorArg(xyz)});
  CallProcedure(849, kSetMaskBit, {IntArg(1000), IntArg(1), IntArg(1)});
  CallFunction(139, kGetPathSlotWord, {IntArg(10)});
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>(5, kErrorIndexOutOfRange));
  EXPECT_EQ(ReadBytes(after_table, kSlotSize), std::vector<uint8_t>(kSlotSize, 0xAB));
}

}  // namespace
