// The level segment query of the motion steps and the candidate lookup by hit record.
#include <cstdint>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kQueryStart = 0x82C7F8B0;
constexpr uint32_t kQueryDelta = 0x82C7F8A0;
constexpr uint32_t kQueryMode = 0x82839518;
constexpr uint32_t kQueryClock = 0x82B3CAF4;
constexpr uint32_t kQueryHitObject = 0x82C7F87C;
constexpr uint32_t kQueryHitSurface = 0x82C7F878;
constexpr uint32_t kGameClock = 0x82C0628C;
constexpr uint32_t kQueryLevelSegment = 0x822592A8;
constexpr uint32_t kRecord = 0x82C6C460 + 684;  // the record of view slot 1

using MotionSupportTest = BuiltinCallTest;

TEST_F(MotionSupportTest, TheSegmentQueryIsSetUpBeforeItRuns) {
  PlantU32(kGameClock, 0x1234);
  PlantU32(kQueryHitObject, 0x82990000);
  PlantU32(kQueryHitSurface, 0x82990100);
  const uint32_t start = PlantVector(kConstants, 1, 2, 3);
  const uint32_t vector = PlantVector(kConstants + 16, -4, 5, 0.5f);
  int runs = 0;
  RegisterDouble<void(uint32_t)>(kQueryLevelSegment, [&](uint32_t ignored) {
    ++runs;
    EXPECT_EQ(ignored, kOwner);
    EXPECT_EQ(ReadFloat(kQueryStart), 1.0f);
    EXPECT_EQ(ReadFloat(kQueryStart + 8), 3.0f);
    EXPECT_EQ(ReadFloat(kQueryDelta), -4.0f);
    EXPECT_EQ(ReadFloat(kQueryDelta + 8), 0.5f);
    EXPECT_EQ(ReadU32(kQueryMode), 2u);
    EXPECT_EQ(ReadU32(kQueryClock), 0x1234u);
    EXPECT_EQ(ReadU32(kQueryHitObject), 0u);
    EXPECT_EQ(ReadU32(kQueryHitSurface), 0u);
    PlantU32(kQueryHitObject, 0x82990200);
  });
  vc::kRunMotionSegmentQuery(kOwner, start, vector, 2);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ReadU32(kQueryHitObject), 0x82990200u);
}

TEST_F(MotionSupportTest, TheFirstCandidateWithTheHitRecordIsFound) {
  struct Case {
    int16_t count;
    uint32_t hit;
    uint32_t expected;
  };
  // Candidates 0xA0 to 0xA3 with hit records 0xB0, 0xB1, 0xB1, 0xB3.
  const Case cases[] = {
      {4, 0xB0, 0xA0}, {4, 0xB1, 0xA1}, {4, 0xB3, 0xA3}, {3, 0xB3, 0},  {0, 0xB0, 0},
      {-1, 0xB0, 0},   {4, 0xB9, 0},    {4, 0, 0},
      // A count past the four entries reads only the four.
      {32767, 0xB3, 0xA3}, {32767, 0xA0, 0},
  };
  const uint32_t hits[4] = {0xB0, 0xB1, 0xB1, 0xB3};
  for (uint32_t k = 0; k < 4; ++k) {
    PlantU32(kRecord + 116 + 4 * k, 0xA0 + k);
    PlantU32(kRecord + 132 + 4 * k, hits[k]);
  }
  PlantU32(kRecord + 152, 0xA0);  // the word after the arrays
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.hit);
    PlantU16(kRecord + 148, static_cast<uint16_t>(c.count));
    EXPECT_EQ(vc::FindCandidateNode(kRecord, c.hit), c.expected);
  }
}

TEST_F(MotionSupportTest, ProjectionBuiltInUsesTheViewOfTheTargetsSlot) {
  constexpr uint32_t kState = 0x82960100;
  constexpr uint32_t kCurrent = 0x82960400;
  PlantU32(kObject + 16, kState);
  PlantU32(kState + 4, kCurrent);
  CallLog calls;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      0x8227AC50, [&](uint32_t out, uint32_t point, uint32_t view) {
        calls.push_back(N(view));
        for (uint32_t k = 0; k < 3; ++k) PlantFloat(out + 4 * k, ReadFloat(point + 4 * k) * 2);
        return out;
      });
  const uint32_t v = PlantVector(kConstants, 1, 2, 3);
  struct Case {
    int32_t slot;
    bool projects;
  };
  for (const Case& c : {Case{2, true}, Case{0, true}, Case{-1, false}, Case{3, false}}) {
    SCOPED_TRACE(c.slot);
    calls.clear();
    PlantU32(kCurrent + 116, static_cast<uint32_t>(c.slot));
    const uint32_t handler = PlantFunction(450, vc::FuncProjectPointToView);
    EXPECT_EQ(CallFunction(450, handler, {VectorArg(v)}), AfterArgs(1));
    EXPECT_EQ(ValueType(), 21u);
    if (c.projects) {
      EXPECT_EQ(calls, CallLog{N(0x82C06314 + 112 * static_cast<uint32_t>(c.slot))});
      EXPECT_EQ(ValueFloat(2), 6.0f);
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(ValueWord(0), 0u);
    }
  }
}

}  // namespace
}  // namespace tavo::test::script
