// The screen effect command: screen rectangles from two vectors, and values for the material
// slot tables at slots inside the tables only.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/entry.h>

#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace core = tavo::render::core;

constexpr uint32_t kRects = 0x82B7F100;  // ten 28-byte rectangles
constexpr uint32_t kRectCount = kRects + 280;
constexpr uint32_t kVectorA = 0x82C3F000;  // test-owned scratch in the image's data
constexpr uint32_t kVectorB = 0x82C3F010;

struct ViewCall {
  uint32_t view;
  float intensity;
  uint32_t path;
  bool glow;
};

struct SlotCall {
  int32_t slot;
  float x;
  float y;
  uint32_t word;
};

class ScreenEffectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(tavo::render::passes::kSetMaterialSlotBC, [this](int32_t slot, float x, float y) {
      pair_calls_.push_back({slot, x, y, 0});
    });
    RegisterDouble(tavo::render::passes::kSetMaterialSlotD, [this](int32_t slot, uint32_t word) {
      word_calls_.push_back({slot, 0, 0, word});
    });
    RegisterDouble(core::kSetViewGlowIntensity, [this](int32_t view, float intensity) {
      view_calls_.push_back({static_cast<uint32_t>(view), intensity, 0, true});
    });
    RegisterDouble(core::kSetViewPostPath, [this](uint32_t view, uint32_t path) {
      view_calls_.push_back({view, 0, path, false});
    });
  }

  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }

  // Through the function table, as the script built-ins call it.
  void Command(uint16_t operation, int16_t index, uint32_t a, uint32_t b, int32_t value) {
    core::kSetRenderVectorParams(operation, index, a, b, value);
  }

  std::vector<ViewCall> view_calls_;
  std::vector<SlotCall> pair_calls_;
  std::vector<SlotCall> word_calls_;
};

// HS = 640 and VS = 480 scale the truncated corners; +16 holds b.z, +20 a.z, +24 the value.
TEST_F(ScreenEffectTest, OperationZeroRecordsTheScaledRectangle) {
  PlantVector(kVectorA, 0.9f, -1.5f, 3.7f);
  PlantVector(kVectorB, 2.2f, 1.0f, -4.9f);
  Command(0, 0, kVectorA, kVectorB, 0x1234);
  EXPECT_EQ(ReadU32(kRectCount), 1u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kRects + 0)), 0);       // trunc(0.9) = 0
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kRects + 4)), -480);    // trunc(-1.5) = -1
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kRects + 8)), 1280);    // trunc(2.2) = 2
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kRects + 12)), 480);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kRects + 16)), -4);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kRects + 20)), 3);
  EXPECT_EQ(ReadU32(kRects + 24), 0x1234u);
}

TEST_F(ScreenEffectTest, AFirstVectorWithTheNoRectangleDepthAddsNothing) {
  PlantVector(kVectorA, 1.0f, 1.0f, -1.0f);
  PlantVector(kVectorB, 2.0f, 2.0f, 0.0f);
  Command(0, 0, kVectorA, kVectorB, 1);
  EXPECT_EQ(ReadU32(kRectCount), 0u);
  PlantFloat(kVectorA + 8, std::numeric_limits<float>::quiet_NaN());  // a NaN differs
  Command(0, 0, kVectorA, kVectorB, 1);
  EXPECT_EQ(ReadU32(kRectCount), 1u);
}

TEST_F(ScreenEffectTest, TheEleventhRectangleIsDropped) {
  for (int32_t n = 0; n < 11; ++n) core::AddScreenRect(n, 0, 0, 0, 0, 0, static_cast<uint32_t>(n));
  EXPECT_EQ(ReadU32(kRectCount), 10u);
  EXPECT_EQ(ReadU32(kRects + 9 * 28 + 24), 9u);
  EXPECT_EQ(ReadU32(kRects + 10 * 28 + 24), 0u) << "nothing past the list";
  EXPECT_EQ(ReadU32(kRectCount + 4), 0u);
}

// A count word past the list (a forged or stray value, even one negative as a signed word) adds
// nothing and writes nothing outside the ten records.
TEST_F(ScreenEffectTest, ACountPastTheListWritesNothing) {
  for (uint32_t count : {10u, 11u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    PlantU32(kRects - 28 + 24, 0xA5A5A5A5);  // the word a record at index -1 would end with
    PlantU32(kRectCount, count);
    core::AddScreenRect(1, 2, 3, 4, 5, 6, 0x77);
    EXPECT_EQ(ReadU32(kRectCount), count) << count;
    EXPECT_EQ(ReadU32(kRects - 28 + 24), 0xA5A5A5A5u) << count;
    EXPECT_EQ(ReadU32(kRects + 9 * 28 + 24), 0u) << count;
  }
}

// Corners saturate as the processor's conversion does: a NaN gives the most negative value.
TEST_F(ScreenEffectTest, CornersTruncateWithSaturation) {
  PlantVector(kVectorA, std::numeric_limits<float>::quiet_NaN(), 1.0e12f, 0.0f);
  PlantVector(kVectorB, -1.0e12f, 0.5f, 0.0f);
  core::AddScreenRectFromVectors(kVectorA, kVectorB, 0);
  EXPECT_EQ(ReadU32(kRects + 0), 0x80000000u);  // 640 x -2^31 saturates low
  EXPECT_EQ(ReadU32(kRects + 4), 0x7FFFFFFFu);
  EXPECT_EQ(ReadU32(kRects + 8), 0x80000000u);
  EXPECT_EQ(ReadU32(kRects + 12), 0u);
}

TEST_F(ScreenEffectTest, OperationTwoStoresIntoTheMaterialSlotTables) {
  PlantVector(kVectorA, 2.5f, -7.25f, 17.9f);
  Command(2, 1, kVectorA, 0, 0);
  ASSERT_EQ(pair_calls_.size(), 1u);
  EXPECT_EQ(pair_calls_[0].slot, 17);
  EXPECT_EQ(pair_calls_[0].x, 2.5f);
  EXPECT_EQ(pair_calls_[0].y, -7.25f);
  EXPECT_TRUE(word_calls_.empty());
  PlantVector(kVectorA, -3.75f, 0.0f, 199.0f);
  Command(2, 2, kVectorA, 0, 0);
  ASSERT_EQ(word_calls_.size(), 1u);
  EXPECT_EQ(word_calls_[0].slot, 199);
  EXPECT_EQ(word_calls_[0].word, 0xFFFFFFFDu);  // trunc(-3.75) = -3
  Command(2, 3, kVectorA, 0, 0);
  Command(2, 0, kVectorA, 0, 0);
  EXPECT_EQ(pair_calls_.size() + word_calls_.size(), 2u) << "other indices store nothing";
}

// The tables hold 200 entries: a slot outside 0..199 reaches neither setter.
TEST_F(ScreenEffectTest, OperationTwoIgnoresSlotsOutsideTheTables) {
  const float slots[] = {200.0f, -1.0f, -0.5f + -1.0f, 1.0e10f, -1.0e10f,
                         std::numeric_limits<float>::quiet_NaN()};
  for (float slot : slots) {
    PlantVector(kVectorA, 1.0f, 2.0f, slot);
    Command(2, 1, kVectorA, 0, 0);
    Command(2, 2, kVectorA, 0, 0);
  }
  EXPECT_TRUE(pair_calls_.empty());
  EXPECT_TRUE(word_calls_.empty());
  PlantVector(kVectorA, 1.0f, 2.0f, -0.5f);  // truncates to slot 0
  Command(2, 1, kVectorA, 0, 0);
  ASSERT_EQ(pair_calls_.size(), 1u);
  EXPECT_EQ(pair_calls_[0].slot, 0);
}

// Operation 1 addresses view index - 1: a second vector with z = 0.0 (the no-glow value) sets
// the glow intensity x, any other z the post path trunc(z).
TEST_F(ScreenEffectTest, OperationOneSetsTheGlowOrThePostPathOfViewIndexMinusOne) {
  PlantVector(kVectorB, 0.625f, 9.0f, 0.0f);
  Command(1, 1, kVectorA, kVectorB, 0);
  PlantVector(kVectorB, 0.625f, 9.0f, -0.0f);  // -0.0 equals 0.0
  Command(1, 4, kVectorA, kVectorB, 0);
  PlantVector(kVectorB, 0.625f, 9.0f, 5.9f);
  Command(1, 2, kVectorA, kVectorB, 0);
  PlantVector(kVectorB, 0.625f, 9.0f, 255.0f);
  Command(1, 3, kVectorA, kVectorB, 0);
  ASSERT_EQ(view_calls_.size(), 4u);
  EXPECT_TRUE(view_calls_[0].glow);
  EXPECT_EQ(view_calls_[0].view, 0u);
  EXPECT_EQ(view_calls_[0].intensity, 0.625f);
  EXPECT_TRUE(view_calls_[1].glow);
  EXPECT_EQ(view_calls_[1].view, 3u);
  EXPECT_FALSE(view_calls_[2].glow);
  EXPECT_EQ(view_calls_[2].view, 1u);
  EXPECT_EQ(view_calls_[2].path, 5u);
  EXPECT_EQ(view_calls_[3].view, 2u);
  EXPECT_EQ(view_calls_[3].path, 255u);
}

// The post flag words and glow intensities exist for views 0..3 only: index 0 (view -1) and
// indices from 5 reach neither setter.
TEST_F(ScreenEffectTest, OperationOneIgnoresViewsOutsideTheFlagTable) {
  for (int16_t index : {0, 5, 6, -1, 0x7FFF, -0x8000}) {
    PlantVector(kVectorB, 0.5f, 0.0f, 0.0f);
    Command(1, index, kVectorA, kVectorB, 0);
    PlantVector(kVectorB, 0.5f, 0.0f, 1.0f);
    Command(1, index, kVectorA, kVectorB, 0);
  }
  EXPECT_TRUE(view_calls_.empty());
}

TEST_F(ScreenEffectTest, OtherOperationsAndMissingVectorsDoNothing) {
  PlantVector(kVectorA, 1.0f, 2.0f, 3.0f);
  PlantVector(kVectorB, 1.0f, 2.0f, 3.0f);
  Command(3, 1, kVectorA, kVectorB, 1);
  Command(0xFFFF, 1, kVectorA, kVectorB, 1);
  Command(0, 0, kVectorA, 0, 1);
  Command(0, 0, 0, kVectorB, 1);
  Command(2, 1, 0, 0, 0);
  Command(1, 1, kVectorA, 0, 0);
  EXPECT_EQ(ReadU32(kRectCount), 0u);
  EXPECT_TRUE(view_calls_.empty());
  EXPECT_TRUE(pair_calls_.empty());
}

}  // namespace
