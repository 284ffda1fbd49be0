// The level segment query of the motion steps, the candidate lookup by hit record and the
// projection of a point into a render view.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <vdk/guest/registry.h>

#include "render/resources/point_transforms_api.h"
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

TEST_F(MotionSupportTest, TheFollowControllersServicesAnswerAtTheirAddresses) {
  // The projection, the motion-record bit test (registered as the linked-flag test) and the
  // word-to-truth routine.
  for (const uint32_t address : {0x8227AC50u, 0x82281438u, 0x82281428u})
    EXPECT_NE(vdk::guest::Registry::Global().Find(address), nullptr) << std::hex << address;
}

TEST_F(MotionSupportTest, AnyNonZeroWordIsTrue) {
  for (const uint32_t word : {1u, 2u, 0x80000000u, 0xFFFFFFFFu, 0x82944000u})
    EXPECT_EQ(vc::kToBoolean(word), 1u) << word;
  EXPECT_EQ(vc::kToBoolean(0), 0u);
}

// A render view of 400 x 200 pixels at (10, 4) whose camera is parallel (kind 100) with an
// identity rotation, a translation of (10, 20, 30), screen scales (2, 4) and centre (100, 50):
// the point (5, 6, 7) lands on (130, 154) before the view's rectangle and aspect apply.
class ProjectPointToViewTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kView = 0x82944100;
  static constexpr uint32_t kCell = 0x82944180;
  static constexpr uint32_t kCamera = 0x82944200;
  static constexpr uint32_t kPoint = 0x82944300;
  static constexpr uint32_t kOut = 0x82944320;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DC0, 2.0f);
    PlantU32(kView + 8, 200);
    PlantU32(kView + 12, 400);
    PlantU32(kView + 32, 4);
    PlantU32(kView + 40, 10);
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantU32(kCamera, 100);
    PlantU32(kCamera + 4, 1);
    for (uint32_t k = 0; k < 16; ++k) PlantFloat(kCamera + 8 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(kCamera + 56, 10);
    PlantFloat(kCamera + 60, 20);
    PlantFloat(kCamera + 64, 30);
    PlantFloat(kCamera + 108, 2);  // screen scale x, y
    PlantFloat(kCamera + 112, 4);
    PlantFloat(kCamera + 120, 100);  // screen centre x, y
    PlantFloat(kCamera + 124, 50);
    PlantVector(kPoint, 5, 6, 7);
    PlantVector(kOut, -9, -9, -9);
  }
};

TEST_F(ProjectPointToViewTest, TheAspectFactorsComeFromTheViewsPercentages) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    uint32_t word48;
    uint32_t word52;
    float x;
    float y;
  };
  // x = 2 * (((130 - 10) / 400) * b), y = 2 * (((154 - 4) / 200) * a).
  const Case cases[] = {
      {50, 100, 0.6f, 3.0f},   // q = 2: a = 2, b = 1/2 raised to 1
      {100, 350, 0.6f, 4.5f},  // q = 350 / 100 = 3 as integers
      {100, 100, 0.6f, 1.5f},  // q = 1
      {0, 100, 0.6f, 1.5f},    // either word 0: a = b = 1
      {100, 0, 0.6f, 1.5f},
      {100, 30, kInf, 1.5f},  // q = 0: b = 1/0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.word48 << " " << c.word52);
    PlantU32(kView + 48, c.word48);
    PlantU32(kView + 52, c.word52);
    vc::kProjectPointToView(kOut, kPoint, kView);
    EXPECT_FLOAT_EQ(ReadFloat(kOut), c.x);
    EXPECT_FLOAT_EQ(ReadFloat(kOut + 4), c.y);
    EXPECT_EQ(ReadFloat(kOut + 8), ::tavo::render::resources::kProjectionNumerator);
  }
}

TEST_F(ProjectPointToViewTest, ThePerspectiveDepthIsPassedThrough) {
  // Kind 102: r = 1 / z = 1 / 37, screen x = (15 * r * focal) * 2 + 100.
  PlantU32(kCamera, 102);
  PlantFloat(kCamera + 104, 37.0f);  // focal x: the point's x scale becomes 1
  PlantFloat(kCamera + 128, 0.0f);
  PlantU32(kView + 48, 100);
  PlantU32(kView + 52, 100);
  vc::kProjectPointToView(kOut, kPoint, kView);
  EXPECT_FLOAT_EQ(ReadFloat(kOut), 2.0f * ((130.0f - 10.0f) / 400.0f));
  EXPECT_FLOAT_EQ(ReadFloat(kOut + 8),
                  ::tavo::render::resources::kProjectionNumerator / 37.0f *
                      ::tavo::render::resources::kProjectionDepthScale);
}

TEST_F(ProjectPointToViewTest, NoViewCellOrCameraLeavesTheOutputAlone) {
  PlantU32(kView + 48, 100);
  PlantU32(kView + 52, 100);
  const auto untouched = [&] {
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadFloat(kOut + 4 * k), -9.0f);
  };
  vc::kProjectPointToView(kOut, kPoint, 0);
  untouched();
  PlantU32(kCell, 0);
  vc::kProjectPointToView(kOut, kPoint, kView);
  untouched();
  PlantU32(kView + 104, 0);
  vc::kProjectPointToView(kOut, kPoint, kView);
  untouched();
}

}  // namespace
}  // namespace tavo::test::script
