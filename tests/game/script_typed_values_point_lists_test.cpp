// The point-list built-ins, run from assembled nodes through the procedure and function tables.
// Records of 0x554 bytes from 0x82C7FBE0: +4 + 32n point n (+0 position, +12 direction, +24
// stamp, +28 active byte), +0x504 count, +0x50C farthest, +0x510 nearest, +0x514 re-activated,
// +0x518 delay, +0x51C near and +0x520 far threshold (squared), +0x550 test flags. Clock
// 0x82C0628C; C1 0x82005388, C0 0x82005390, DMAX 0x8200F3B0.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/ppc/fpu.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::ObjectArg;
using tavo::test::script::VectorArg;

constexpr uint32_t kSetEntry = 0x8224F208;
constexpr uint32_t kTestList = 0x8224F190;
constexpr uint32_t kProximity = 0x8224F008;
constexpr uint32_t kTable = 0x82C7FBE0;
constexpr uint32_t kRecordSize = 0x554;
constexpr uint32_t kClock = 0x82C0628C;
constexpr uint32_t kDescriptor = 0x82962000;
constexpr uint32_t kGlobal = 0x82963000;  // the owner's global transform

uint32_t Rec(uint32_t a) {
  return kTable + kRecordSize * a;
}
uint32_t Point(uint32_t a, uint32_t n) {
  return Rec(a) + 4 + 32 * n;
}

class PointListTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200F3B0, 1.0e6f);
    PlantU32(kClock, 5000);
    // The owner's object and node, the node at (1, 2, 3).
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kDescriptor + 12, kOwner);
    PlantU32(kOwner + 36, kGlobal);
    PlantFloat(kGlobal + 52, 1.0f);
    PlantFloat(kGlobal + 56, 2.0f);
    PlantFloat(kGlobal + 60, 3.0f);
  }
  void PlantPoint(uint32_t a, uint32_t n, float x, float y, float z, uint8_t active) {
    PlantFloat(Point(a, n), x);
    PlantFloat(Point(a, n) + 4, y);
    PlantFloat(Point(a, n) + 8, z);
    PlantU32(Point(a, n) + 24, 0);
    PlantU8(Point(a, n) + 28, active);
  }
  uint32_t Proximity(uint32_t a) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(kProximity, a, kOwner);
  }
};

TEST_F(PointListTest, PositionAndNormalisedDirectionOfAPoint) {
  PlantU32(Rec(2) + 0x504, 5);
  const uint32_t v = PlantVector(kConstants, 0.0f, 3.0f, 4.0f);
  EXPECT_EQ(CallProcedure(843, kSetEntry, {IntArg(2), IntArg(4), VectorArg(v)}), AfterArgs(3));
  EXPECT_EQ(ReadFloat(Point(2, 4)), 0.0f);
  EXPECT_EQ(ReadFloat(Point(2, 4) + 4), 3.0f);
  EXPECT_EQ(ReadFloat(Point(2, 4) + 8), 4.0f);
  CallProcedure(844, kSetEntry, {IntArg(2), IntArg(1), VectorArg(v)});
  const float s = 1.0f / std::sqrt(25.0f);
  EXPECT_EQ(ReadFloat(Point(2, 1) + 12), 0.0f);
  EXPECT_EQ(ReadFloat(Point(2, 1) + 16), 3.0f * s);
  EXPECT_EQ(ReadFloat(Point(2, 1) + 20), 4.0f * s);
  // Another index writes nothing but consumes its three arguments.
  PlantFloat(Point(2, 0), 9.0f);
  EXPECT_EQ(CallProcedure(845, kSetEntry, {IntArg(2), IntArg(0), VectorArg(v)}), AfterArgs(3));
  EXPECT_EQ(ReadFloat(Point(2, 0)), 9.0f);
  EXPECT_TRUE(errors().empty());
}

TEST_F(PointListTest, PointIndicesStayBelowTheCountAndTheRecordsRoom) {
  const uint32_t v = PlantVector(kConstants, 7.0f, 7.0f, 7.0f);
  struct Case {
    uint32_t record;
    uint32_t count;
    uint32_t point;
  };
  // Point 40 would lie over the count and thresholds; record 10 past the table.
  for (const Case& c : std::vector<Case>{{1, 5, 5}, {1, 45, 40}, {1, 45, 44}, {10, 5, 0}}) {
    SCOPED_TRACE(c.point);
    PlantFloat(Point(c.record, c.point), 0.0f);
    PlantU32(Rec(c.record) + 0x504, c.count);  // point 40's position is the count
    CallProcedure(843, kSetEntry, {IntArg(static_cast<int32_t>(c.record)),
                                   IntArg(static_cast<int32_t>(c.point)), VectorArg(v)});
    if (c.point != 40) { EXPECT_EQ(ReadFloat(Point(c.record, c.point)), 0.0f); }
    EXPECT_EQ(ReadU32(Rec(c.record) + 0x504), c.count);
    EXPECT_EQ(ReadU32(Rec(c.record) + 0x508), 0u);
  }
}

TEST_F(PointListTest, ProximityTestsByFlags) {
  struct Case {
    const char* what;
    uint8_t flags;
    float near;
    float far;
    uint32_t result;
    int taken;  // the point de-activated, -1 none
    uint32_t stamp;
    uint32_t nearest;
    uint32_t farthest;
  };
  // Points from (1, 2, 3): 0 at squared distance 4, 1 inactive, 2 at 1, 3 at 9, 4 at 9.
  const std::vector<Case> cases = {
      {"near test at the threshold takes the nearest", 1, 1.0f, 0.0f, 2, 2, 5000, 2, 4},
      {"near test beyond the threshold", 1, 0.5f, 0.0f, 0, -1, 0, 2, 4},
      {"far test takes the last farthest", 2, 0.0f, 9.0f, 2, 4, 5000, 2, 4},
      {"flags 3 take the farthest without a stamp", 3, 0.5f, 8.0f, 2, 4, 0, 2, 4},
      {"flags 0 test nothing", 0, 100.0f, 0.0f, 0, -1, 0, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(Rec(3) + 0x504, 5);
    PlantPoint(3, 0, 1.0f, 4.0f, 3.0f, 1);
    PlantPoint(3, 1, 1.0f, 2.0f, 3.0f, 0);
    PlantPoint(3, 2, 2.0f, 2.0f, 3.0f, 1);
    PlantPoint(3, 3, 1.0f, 2.0f, 6.0f, 1);
    PlantPoint(3, 4, 4.0f, 2.0f, 3.0f, 1);
    PlantU8(Rec(3) + 0x550, c.flags);
    PlantFloat(Rec(3) + 0x51C, c.near);
    PlantFloat(Rec(3) + 0x520, c.far);
    EXPECT_EQ(Proximity(3), c.result);
    EXPECT_EQ(ReadU32(Rec(3) + 0x510), c.nearest);
    EXPECT_EQ(ReadU32(Rec(3) + 0x50C), c.farthest);
    for (uint32_t n = 0; n < 5; ++n) {
      const bool taken = static_cast<int>(n) == c.taken;
      EXPECT_EQ(ReadU8(Point(3, n) + 28), taken || n == 1 ? 0 : 1) << n;
      EXPECT_EQ(ReadU32(Point(3, n) + 24), taken ? c.stamp : 0u) << n;
    }
  }
}

TEST_F(PointListTest, DistancesAndDirectionsInThePartsOrderOfFusedSteps) {
  // Coordinates for which every other order of the sums, or unfused sums, round differently.
  using vdk::ppc::Fmadd;
  const float x = -0x1.74eadp+0f, y = 0x1.0b3d4p-3f, z = 0x1.7e75b2p+2f;
  const float dx = x - 1.0f, dy = y - 2.0f, dz = z - 3.0f;
  const float d = Fmadd(dx, dx, Fmadd(dz, dz, dy * dy));  // y first, then z, then x
  struct Case {
    float near;
    uint32_t result;
  };
  // The point is taken at a threshold of exactly its distance, not one step below it.
  for (const Case& c : {Case{d, 2}, Case{std::nextafter(d, 0.0f), 0}}) {
    SCOPED_TRACE(c.result);
    PlantU32(Rec(6) + 0x504, 1);
    PlantPoint(6, 0, x, y, z, 1);
    PlantU8(Rec(6) + 0x550, 1);
    PlantFloat(Rec(6) + 0x51C, c.near);
    EXPECT_EQ(Proximity(6), c.result);
    EXPECT_EQ(ReadU8(Point(6, 0) + 28), c.result == 2 ? 0 : 1);
  }
  // Ties keep the first nearest: of two points at the same distance the first is taken.
  PlantU32(Rec(6) + 0x504, 3);
  PlantPoint(6, 0, 1.0f, 2.0f, 5.0f, 1);
  PlantPoint(6, 1, 1.0f, 4.0f, 3.0f, 1);
  PlantPoint(6, 2, 3.0f, 2.0f, 3.0f, 1);
  PlantFloat(Rec(6) + 0x51C, 4.0f);
  EXPECT_EQ(Proximity(6), 2u);
  EXPECT_EQ(ReadU32(Rec(6) + 0x510), 0u);
  EXPECT_EQ(ReadU32(Rec(6) + 0x50C), 2u);
  EXPECT_EQ(ReadU8(Point(6, 0) + 28), 0);
  EXPECT_EQ(ReadU8(Point(6, 1) + 28), 1);

  // The direction: s = C1 / sqrt(x² + y² + z²), x² first, fused, then each component times s.
  PlantFloat(0x82005388, 2.5f);
  const float vx = 0x1.75a214p+1f, vy = -0x1.192c5cp+1f, vz = -0x1.2d72b4p+1f;
  const float s = 2.5f / std::sqrt(Fmadd(vz, vz, Fmadd(vy, vy, vx * vx)));
  const uint32_t v = PlantVector(kConstants, vx, vy, vz);
  CallProcedure(844, kSetEntry, {IntArg(6), IntArg(2), VectorArg(v)});
  EXPECT_EQ(ReadFloat(Point(6, 2) + 12), vx * s);
  EXPECT_EQ(ReadFloat(Point(6, 2) + 16), vy * s);
  EXPECT_EQ(ReadFloat(Point(6, 2) + 20), vz * s);
}

TEST_F(PointListTest, NoActivePointTakesNothingOutEvenWhenTheThresholdsPass) {
  // With no active point both indices stay 40; DMAX within the near threshold and C0 beyond the
  // far one would take point 40, which lies over the record's count and thresholds.
  PlantU32(Rec(4) + 0x504, 2);
  PlantPoint(4, 0, 0.0f, 0.0f, 0.0f, 0);
  PlantPoint(4, 1, 0.0f, 0.0f, 0.0f, 0);
  PlantU8(Rec(4) + 0x550, 3);
  PlantFloat(Rec(4) + 0x51C, 2.0e6f);
  PlantFloat(Rec(4) + 0x520, 0.0f);
  const std::vector<uint8_t> before = ReadBytes(Rec(4) + 0x504, 0x50);
  EXPECT_EQ(Proximity(4), 0u);
  EXPECT_EQ(ReadU32(Rec(4) + 0x510), 40u);
  EXPECT_EQ(ReadU32(Rec(4) + 0x50C), 40u);
  std::vector<uint8_t> after = ReadBytes(Rec(4) + 0x504, 0x50);
  // Only the two indices (+0x50C, +0x510) were written.
  for (size_t i = 0; i < after.size(); ++i) {
    if (i >= 8 && i < 16) continue;
    EXPECT_EQ(after[i], before[i]) << i;
  }
  // A count past the record's room walks 40 points only.
  PlantU32(Rec(4) + 0x504, 0xFFFFFFFF);
  EXPECT_EQ(Proximity(4), 0u);
  EXPECT_EQ(ReadU32(Rec(4) + 0x504), 0xFFFFFFFFu);
}

TEST_F(PointListTest, TestFunctionAddsTheReactivationAndTheProximity) {
  // Point 0 rested long enough (stamp 1000, delay 100, clock 5000) is re-activated (1); the
  // nearest, point 0 at distance 0, is then taken out again (2): the result 3, type 6.
  PlantU32(Rec(5) + 0x504, 1);
  PlantPoint(5, 0, 1.0f, 2.0f, 3.0f, 0);
  PlantU32(Point(5, 0) + 24, 1000);
  PlantU32(Rec(5) + 0x518, 100);
  PlantU8(Rec(5) + 0x550, 1);
  PlantFloat(Rec(5) + 0x51C, 0.5f);
  PlantValue(tavo::test::script::kValue, 0, 0, 0x1111, 0x2222);
  EXPECT_EQ(CallFunction(1, kTestList, {IntArg(5), ObjectArg(kObject)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 3u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(ValueWord(1), 0x1111u);
  EXPECT_EQ(ReadU8(Point(5, 0) + 28), 0);
  EXPECT_EQ(ReadU32(Point(5, 0) + 24), 5000u);
  // A reference that names no live object tests nothing (error 76): only the re-activation.
  PlantU32(Point(5, 0) + 24, 1000);
  EXPECT_EQ(CallFunction(1, kTestList, {IntArg(5), ObjectArg(0x82970000)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 1u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{76});
}

}  // namespace
