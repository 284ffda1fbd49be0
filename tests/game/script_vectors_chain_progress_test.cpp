// A chain's progress update (tiers, elapsed time, the rate, the ends and their states, the log of
// a change) and the built-ins that set a chain's second interval, speed and progress mode and
// read its point count.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/vectors/vectors_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace vec = tavo::script::vectors;

// Plants one chain in slot 2 and checks how its progress moves, then how scripts set the values
// behind that movement. The progress tests call AdvancePathProgress directly on the record and
// read back the progress, the state and the ring entry. The built-in tests reuse that setup,
// register four handlers at spare addresses and call them as a script would, so they find the
// chain through its owner.
constexpr uint32_t kChain = 0x82C73CA0 + 5304 * 2;  // slot 2
constexpr uint32_t kTiers = 0x8283CBE4;
constexpr uint32_t kRingIndex = 0x82C6CF20;
constexpr uint32_t kRing = 0x82C6CF40;

class ChainProgressTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82009C2C, 100.0f);  // upper end
    PlantDouble(0x820036A8, 64.0);   // time numerator
    PlantDouble(0x820151C0, 32.0);   // step cap
    PlantFloat(0x82005DCC, 7.5f);    // default speed
    const uint8_t thresholds[5] = {10, 20, 30, 40, 50};
    // A tier takes 12 bytes: threshold, shrink rate at +4 and grow rate at +8. Growing is twice as
    // fast as shrinking, so a result tells which rate was used.
    for (uint32_t k = 0; k < 5; ++k) {
      PlantU8(kTiers + 12 * k, thresholds[k]);
      PlantFloat(kTiers + 12 * k + 4, 4.0f * float(k + 1));  // shrink rate
      PlantFloat(kTiers + 12 * k + 8, 8.0f * float(k + 1));  // grow rate
    }
    // Freeing all the slots first leaves slot 2 as the only chain a lookup by owner can find.
    for (uint32_t n = 0; n < 8; ++n) PlantU32(0x82C73CA0 + 5304 * n + 4, 0);
    PlantU8(kChain, 2);
    PlantU32(kChain + 4, kOwner);
    PlantU32(0x82C6CF10, 1);  // log every kind
  }
};

struct ProgressCase {
  const char* name;
  uint32_t mode;
  uint8_t count;
  float progress;
  uint32_t elapsed;
  float expected;
  uint32_t state;  // 9: unchanged
  bool logged;
};

TEST_F(ChainProgressTest, TiersRatesEndsAndStates) {
  // In mode 0 the change is rate x factor / step, where step is 64 / elapsed, at most 32. For 4 ms
  // that is 64 / 4 = 16, so growing from 15 adds 8 x 2 / 16 = 1 and shrinking takes off 4 x 2 / 16
  // = 0.5. Elapsed 1 would give 64, is capped to 32 and adds 0.5. The tier is the last one whose
  // threshold the progress has reached.
  const std::vector<ProgressCase> cases = {
      {"two points grow", 0, 2, 15, 4, 16.0f, 9, true},       // step 16, grow 8, factor 2
      {"three points shrink", 0, 3, 15, 4, 14.5f, 9, true},   // shrink 4
      {"at tier 0's threshold", 0, 3, 10, 4, 9.5f, 9, true},
      {"tier 1", 0, 3, 25, 4, 24.0f, 9, true},                // shrink 8
      {"above every threshold: tier 4", 0, 3, 55, 4, 52.5f, 9, true},  // shrink 20
      {"elapsed 0 counts as 1, step capped", 0, 2, 15, 0, 15.5f, 9, true},
      {"elapsed 1", 0, 2, 15, 1, 15.5f, 9, true},
      {"huge elapsed reaches the upper end", 0, 2, 15, 0xFFFFFFFF, 100.0f, 2, true},
      {"counting mode clamps without a state", 1, 3, 90, 4, 100.0f, 9, true},
      {"lower end in either mode", 0, 3, 0.25f, 4, 0.0f, 3, true},
      {"already at the lower end", 0, 3, 0.0f, 4, 0.0f, 3, false},
      {"already at the upper end", 1, 3, 100.0f, 4, 100.0f, 9, false},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    // With the index back at 0, a logged change lands in the ring's first entry and leaves the
    // index at 1.
    PlantU16(kRingIndex, 0);
    PlantU32(kChain + 24, 9);
    PlantU32(kChain + 36, c.mode);
    PlantU8(kChain + 28, c.count);
    PlantFloat(kChain + 40, c.progress);
    PlantFloat(kChain + 48, 2.0f);
    PlantU32(kChain + 5280, 1000);
    // For the huge case the sum wraps to 999; the unsigned difference of the two clocks still
    // yields 0xFFFFFFFF.
    PlantU32(kChain + 5284, 1000 + c.elapsed);
    vec::AdvancePathProgress(kChain);
    EXPECT_EQ(ReadFloat(kChain + 40), c.expected);
    EXPECT_EQ(ReadU32(kChain + 24), c.state);
    // Only a changed progress is logged: a chain already at 0 enters state 3 again without a new
    // entry.
    EXPECT_EQ(ReadU16(kRingIndex), c.logged ? 1u : 0u);
    if (c.logged) {
      EXPECT_EQ(ReadU32(kRing + 4), 105u);
      EXPECT_EQ(ReadFloat(kRing + 16), c.expected);
    }
  }
}

// The lower end in counting mode: a non-zero mode still enters state 3 there.
TEST_F(ChainProgressTest, CountingModeAtTheLowerEndEntersStateThree) {
  PlantU32(kChain + 24, 9);
  PlantU32(kChain + 36, 1);
  PlantU8(kChain + 28, 3);
  PlantFloat(kChain + 40, 0.25f);
  // The factor's sign gives the direction in this mode: 2 raised the progress in the table above,
  // so a negative one is needed to reach the lower end.
  PlantFloat(kChain + 48, -2.0f);
  PlantU32(kChain + 5284, 4);
  vec::AdvancePathProgress(kChain);
  EXPECT_EQ(ReadFloat(kChain + 40), 0.0f);
  EXPECT_EQ(ReadU32(kChain + 24), 3u);
}

class ChainProgressBuiltinTest : public ChainProgressTest {
 protected:
  static constexpr uint32_t kInterval = kFirstDouble + 0x400;
  static constexpr uint32_t kCount = kInterval + 4;
  static constexpr uint32_t kSpeed = kInterval + 8;
  static constexpr uint32_t kMode = kInterval + 12;
  void SetUp() override {
    ChainProgressTest::SetUp();
    RegisterTyped<&vec::ProcSetPathInterval>(kInterval);
    RegisterTyped<&vec::FuncGetPathPointCount>(kCount);
    RegisterTyped<&vec::ProcSetPathSpeed>(kSpeed);
    RegisterTyped<&vec::ProcSetPathMode>(kMode);
  }
};

TEST_F(ChainProgressBuiltinTest, IntervalSpeedAndMode) {
  // An interval of 0 selects the default of 2000, while 1 is stored as it is.
  EXPECT_EQ(CallProcedure(410, kInterval, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kChain + 5260), 2000u);
  CallProcedure(410, kInterval, {IntArg(1)});
  EXPECT_EQ(ReadU32(kChain + 5260), 1u);

  CallProcedure(411, kSpeed, {IntArg(-1)});
  // As unsigned, -1 is 4294967295, which a float cannot hold; the nearest one is 4294967296.
  EXPECT_EQ(ReadFloat(kChain + 32), 4294967296.0f);  // read unsigned
  CallProcedure(411, kSpeed, {IntArg(0)});
  // A speed of 0 takes the default that SetUp planted, 7.5.
  EXPECT_EQ(ReadFloat(kChain + 32), 7.5f);
  CallProcedure(411, kSpeed, {IntArg(3)});
  EXPECT_EQ(ReadFloat(kChain + 32), 3.0f);

  // Setting the mode also restarts the progress: at 30 for mode 0 and at 0 for any other, with the
  // mode word kept as given.
  CallProcedure(412, kMode, {IntArg(0)});
  EXPECT_EQ(ReadU32(kChain + 36), 0u);
  EXPECT_EQ(ReadFloat(kChain + 40), 30.0f);
  CallProcedure(412, kMode, {IntArg(5)});
  EXPECT_EQ(ReadU32(kChain + 36), 5u);
  EXPECT_EQ(ReadFloat(kChain + 40), 0.0f);
}

TEST_F(ChainProgressBuiltinTest, PointCountAndATargetWithoutAChain) {
  PlantU8(kChain + 28, 17);
  EXPECT_EQ(CallFunction(413, kCount, {}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kValue), 17u);
  EXPECT_EQ(ReadU32(kValue + 12), 6u);
  PlantU32(kChain + 4, 0x82951000);  // the owner has no chain now
  CallFunction(413, kCount, {});
  EXPECT_EQ(ReadU32(kValue), 0u);
  // The 5 would turn into 2000 if the setter still reached this record. Without a chain the
  // setters return their first argument's node, leaving it unevaluated.
  PlantU32(kChain + 5260, 5);
  EXPECT_EQ(CallProcedure(410, kInterval, {IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(CallProcedure(411, kSpeed, {IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(CallProcedure(412, kMode, {IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kChain + 5260), 5u);
}

}  // namespace
}  // namespace tavo::test::script
