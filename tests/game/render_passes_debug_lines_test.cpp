// The effect view, the debug line list and the debug line pass set-up: the inverse camera
// transform's first two rows as the billboard axes, segments appended up to 50, a circle of
// segments from the image's constants, and the line material prepared in order.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace passes = tavo::render::passes;

constexpr uint32_t kEffectView = 0x82B27DF0, kAxisX = 0x82B28958, kAxisY = 0x82B37FD4;
constexpr uint32_t kLines = 0x82B27FF8, kLineCount = 0x82B38340, kLineMaterial = 0x8288B484;
constexpr uint32_t kOne = 0x82005388, kZero = 0x82005390;
constexpr uint32_t kInvertTransform = 0x8221C470;
constexpr uint32_t kFlush = 0x821E1988, kPrepareBlock = 0x821DBED0, kPrepare = 0x821ECCD8,
                   kApplyStage = 0x821D0BF8, kUploadTimesView = 0x821DA598;
constexpr uint32_t kDeviceCell = 0x829A45D0, kContextCell = 0x82C42194;
constexpr uint32_t kCircleStart = 0x820091B8, kRadius = 0x820099DC, kCentreX = 0x82009398,
                   kCentreY = 0x82010AA0, kHeight = 0x82010A9C, kStep = 0x82009990,
                   kEnd = 0x8200F454;

constexpr uint32_t kWork = 0x30100000;
constexpr uint32_t kView = kWork, kCell = kWork + 0x80, kCamera = kWork + 0x100,
                   kPoints = kWork + 0x200, kMaterial = kWork + 0x400;
constexpr uint32_t kContext = 0x30200000;

class DebugLinesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kWork, 0x1000);
    Commit(kContext, 0x60000);
    InstallRegisteredFunctions();
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantU32(kView + 0x68, kCell);
    PlantU32(kCell, kCamera);
    // The inverse: a matrix of the numbers 1 .. 16, so each row is told apart.
    RegisterDouble<void(uint32_t, uint32_t)>(kInvertTransform, [this](uint32_t out, uint32_t in) {
      calls_.push_back("invert");
      inverted_from_ = in;
      EXPECT_EQ(out, kEffectView);
      PlantU32(out, 3);
      for (uint32_t i = 0; i < 16; ++i)
        PlantFloat(out + 4 + 4 * i, static_cast<float>(i + 1));
    });
    PlantU32(kLineCount, 0);
  }

  void PlantPoint(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }

  // Segment i: start x, y, z, w then end x, y, z, w.
  std::vector<float> Segment(uint32_t i) {
    std::vector<float> out;
    for (uint32_t k = 0; k < 8; ++k)
      out.push_back(ReadFloat(kLines + 32 * i + 4 * k));
    return out;
  }

  std::vector<std::string> calls_;
  uint32_t inverted_from_ = 0;
};

TEST_F(DebugLinesTest, TheEffectViewKeepsRowsZeroAndOneOfTheInverse) {
  PlantFloat(kZero, -0.0f);  // the fourth components come from the image's zero
  passes::kSetEffectViewInverse(kView);
  EXPECT_EQ(inverted_from_, kCamera + 4);
  const float x[] = {1, 2, 3}, y[] = {5, 6, 7};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadFloat(kAxisX + 4 * i), x[i]);
    EXPECT_EQ(ReadFloat(kAxisY + 4 * i), y[i]);
  }
  EXPECT_EQ(ReadU32(kAxisX + 12), 0x80000000u);
  EXPECT_EQ(ReadU32(kAxisY + 12), 0x80000000u);
}

TEST_F(DebugLinesTest, SegmentsAreCopiedWithAUnitFourthComponentUpToFifty) {
  PlantFloat(kOne, 2.5f);
  PlantPoint(kPoints, 1, 2, 3);
  PlantPoint(kPoints + 12, 4, 5, 6);
  PlantU32(kLineCount, 48);
  passes::kAddDebugLine(kPoints, kPoints + 12);
  EXPECT_EQ(Segment(48), (std::vector<float>{1, 2, 3, 2.5f, 4, 5, 6, 2.5f}));
  passes::kAddDebugLine(kPoints + 12, kPoints);
  EXPECT_EQ(ReadU32(kLineCount), 50u);
  const auto before = ReadBytes(kLines, 1600);
  passes::kAddDebugLine(kPoints, kPoints);
  EXPECT_EQ(ReadU32(kLineCount), 50u);
  EXPECT_EQ(ReadBytes(kLines, 1600), before);
  EXPECT_EQ(ReadU32(kLines + 1600), 0u);
}

class DebugCircleTest : public DebugLinesTest {
 protected:
  void SetUp() override {
    DebugLinesTest::SetUp();
    PlantDouble(kCircleStart, 1.0);
    PlantFloat(kRadius, 2.0f);
    PlantFloat(kCentreX, 10.0f);
    PlantFloat(kCentreY, 20.0f);
    PlantFloat(kHeight, 5.0f);
    PlantFloat(kStep, 0.5f);
    PlantFloat(kEnd, 2.0f);
  }
  // P(a) = (cos a x radius + cx, sin a x radius - cy, z), sine and cosine rounded first.
  static std::vector<float> At(double a) {
    const float c = static_cast<float>(vdk::crt::Cos(a)), s = static_cast<float>(vdk::crt::Sin(a));
    return {vdk::ppc::Fmadd(c, 2.0f, 10.0f), vdk::ppc::Fmsub(s, 2.0f, 20.0f), 5.0f};
  }
  static std::vector<float> Line(double from, double to) {
    auto a = At(from), b = At(to);
    return {a[0], a[1], a[2], 1.0f, b[0], b[1], b[2], 1.0f};
  }
};

// The loop's first point is at the step itself, it runs while the angle is below the end, and
// the circle closes back to the start angle.
TEST_F(DebugCircleTest, TheCircleStartsAtTheStartAngleThenStepsAndCloses) {
  passes::kAddDebugCircle();
  ASSERT_EQ(ReadU32(kLineCount), 4u);
  EXPECT_EQ(Segment(0), Line(1.0, 0.5));
  EXPECT_EQ(Segment(1), Line(0.5, 1.0));
  EXPECT_EQ(Segment(2), Line(1.0, 1.5));
  EXPECT_EQ(Segment(3), Line(1.5, 1.0));
}

TEST_F(DebugCircleTest, ANearlyFullListCutsTheCircleClosingSegmentIncluded) {
  PlantU32(kLineCount, 48);
  passes::kAddDebugCircle();
  EXPECT_EQ(ReadU32(kLineCount), 50u);
  EXPECT_EQ(Segment(48), Line(1.0, 0.5));
  EXPECT_EQ(Segment(49), Line(0.5, 1.0));
}

// An angle step of zero never reaches the end angle: the circle stops once the list is full.
TEST_F(DebugCircleTest, AZeroStepEndsWithAFullList) {
  PlantFloat(kStep, 0.0f);
  passes::kAddDebugCircle();
  EXPECT_EQ(ReadU32(kLineCount), 50u);
  EXPECT_EQ(Segment(0), Line(1.0, 0.0));
  EXPECT_EQ(Segment(49), Line(0.0, 0.0));
}

class DebugLinePassTest : public DebugLinesTest {
 protected:
  void SetUp() override {
    DebugLinesTest::SetUp();
    PlantU32(kContextCell, kContext);
    PlantU32(kDeviceCell, 0x40001000);
    PlantU32(kLineMaterial, kMaterial);
    PlantU32(kMaterial, 0x12345678);
    PlantU32(kLineCount, 3);
    PlantFloat(kContext + 0x5A6CC, 0.25f);
    PlantU32(kContext + 0x5A6BC, 0);
    auto note = [this](const char* what) {
      return [this, what] {
        calls_.push_back(std::string(what) + " " +
                         std::to_string(ReadU32(kContext + 8) == 0xFFFFFBFF));
      };
    };
    RegisterDouble<void()>(kFlush, note("flush"));
    RegisterDouble<void()>(kPrepareBlock, note("block"));
    RegisterDouble<void()>(kPrepare, note("prepare"));
    RegisterDouble<void()>(kApplyStage, [this] {
      calls_.push_back("stage " + std::to_string(ReadU32(kContext + 0x5A6BC)));
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kUploadTimesView, [this](uint32_t device, uint32_t kind, uint32_t matrix) {
          EXPECT_EQ(device, 0x40001000u);
          EXPECT_EQ(kind, 0u);
          EXPECT_EQ(matrix, 0x82838AE8u);
          calls_.push_back("upload");
          return 0u;
        });
  }
};

TEST_F(DebugLinePassTest, TheLineMaterialIsPreparedInOrderWithFullAlpha) {
  PlantFloat(kOne, 0.75f);  // the bound is written as it is
  passes::kBeginDebugLinePass(kView);
  EXPECT_EQ(calls_, (std::vector<std::string>{"invert", "flush 0", "block 1", "prepare 1",
                                              "stage 1", "upload"}));
  EXPECT_EQ(inverted_from_, kCamera + 4);
  EXPECT_EQ(ReadFloat(kContext + 0x5A6CC), 0.75f);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial);
  EXPECT_EQ(ReadU32(kMaterial), 0xFFFFFBFFu);
  EXPECT_EQ(ReadU32(kContext + 0x0C), 0xFFFFFBFFu);
}

TEST_F(DebugLinePassTest, WithoutMaterialOrLinesNothingHappensNotEvenTheFlush) {
  for (auto [material, count] : {std::pair{0u, 3u}, std::pair{kMaterial, 0u}}) {
    calls_.clear();
    PlantU32(kLineMaterial, material);
    PlantU32(kLineCount, count);
    passes::kBeginDebugLinePass(kView);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(ReadFloat(kContext + 0x5A6CC), 0.25f);
    EXPECT_EQ(ReadU32(kMaterial), 0x12345678u);
  }
}

}  // namespace
