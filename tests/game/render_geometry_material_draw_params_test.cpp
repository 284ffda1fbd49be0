// The material draw parameters: the light and ambient colours from the material, the level's
// vertex colours, the scatter drawing or the ambient override; the alpha and the draw flags from
// draw list 0's current light list, the state flags from both; the list's count recorded once.
#include <cstdint>
#include <ios>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace tavo::render::geometry {
namespace {

// Guest words of the renderer.
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kOne = 0x82005388, kZero = 0x82005390;
constexpr uint32_t kParams = 0x82CDF4A0;        // 16 floats
constexpr uint32_t kFixedAmbient = 0x82CDF4E0;  // a byte not read, red, green, blue
constexpr uint32_t kAmbientOffset = 0x82CDF4E4;
constexpr uint32_t kVertexColours = 0x82C3EBD4;
constexpr uint32_t kAmbientOverride = 0x82CDEB84;
constexpr uint32_t kScatterDrawing = 0x82CDFF1C;

// Render context fields: draw flags, state flags, the draw material, draw list 0.
constexpr uint32_t kCtxDrawFlags = 8, kCtxStateFlags = 12, kCtxMaterial = 0x5A644,
                   kCtxDrawList0 = 0x5A664;
// Draw list words: the current light list, the light lists' flags and recorded count.
constexpr uint32_t kListCurrent = 219192, kListFlags = 219208, kListRecorded = 219212;

constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kDrawList = 0x30100000;
constexpr uint32_t kWork = 0x30200000;
constexpr uint32_t kMaterial = kWork;
constexpr uint32_t kLightList = kWork + 0x1000;

class MaterialDrawParamsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kDrawList, 0x40000);
    Commit(kWork, 0x2000);
    InstallRegisteredFunctions();
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantU32(kContextCell, kContext);
    PlantU32(kContext + kCtxMaterial, kMaterial);
    PlantU32(kContext + kCtxDrawList0, kDrawList);
    PlantU32(kDrawList + kListCurrent, kLightList);
    // The material: render flags, colour A (+4), colour B (+20).
    PlantU32(kMaterial, 0xFF00FF00);
    const float a[4] = {0.1f, 0.2f, 0.3f, 0.4f}, b[4] = {0.5f, 0.25f, 0.125f, 0.9f};
    for (uint32_t k = 0; k < 4; ++k) {
      PlantFloat(kMaterial + 4 + 4 * k, a[k]);
      PlantFloat(kMaterial + 20 + 4 * k, b[k]);
    }
    PlantFloat(kAmbientOffset, 0.5f);
    // The light list: count 5, alpha 0.75 (+40), draw flags (+44).
    PlantU8(kLightList, 5);
    PlantFloat(kLightList + 40, 0.75f);
    PlantU32(kLightList + 44, 0x0000F00F);
    for (uint32_t i = 0; i < 16; ++i) PlantFloat(kParams + 4 * i, -7.0f);
  }

  void ExpectColours(const float (&light)[3], const float (&ambient)[3]) const {
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(ReadFloat(kParams + 4 * k), light[k]) << k;
      EXPECT_EQ(ReadFloat(kParams + 16 + 4 * k), light[k]) << "the copy " << k;
      EXPECT_EQ(ReadFloat(kParams + 48 + 4 * k), ambient[k]) << k;
    }
    EXPECT_EQ(ReadFloat(kParams + 12), 0.75f);
    EXPECT_EQ(ReadFloat(kParams + 28), 0.75f);
    EXPECT_EQ(ReadFloat(kParams + 60), 0.75f);
    for (uint32_t i = 8; i < 12; ++i) EXPECT_EQ(ReadFloat(kParams + 4 * i), -7.0f) << i;
  }
};

TEST_F(MaterialDrawParamsTest, TheMaterialsColoursWithTheAmbientOffsetAndTheListsFlags) {
  kComputeMaterialDrawParams();
  ExpectColours({0.5f, 0.25f, 0.125f}, {0.1f + 0.5f, 0.2f + 0.5f, 0.3f + 0.5f});
  EXPECT_EQ(ReadU32(kContext + kCtxDrawFlags), 0x0000F00Fu);
  EXPECT_EQ(ReadU32(kContext + kCtxStateFlags), 0x0000F000u) << "render flags AND draw flags";
}

TEST_F(MaterialDrawParamsTest, TheSwitchesReplaceTheMaterialsColours) {
  struct Case {
    const char* what;
    uint32_t vertex_colours;
    uint8_t scatter, override_flag;
    float light[3], ambient[3];
  };
  const Case cases[] = {
      {"level vertex colours", 0x40000000, 0, 1, {1, 1, 1}, {0, 0, 0}},
      {"scatter drawing", 0, 1, 1, {1, 1, 1}, {0, 0, 0}},
      {"ambient override", 0, 0, 1, {1, 1, 1}, {255.0f * (1.0f / 255.0f), 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kVertexColours, c.vertex_colours);
    PlantU8(kScatterDrawing, c.scatter);
    PlantU8(kAmbientOverride, c.override_flag);
    PlantU8(kFixedAmbient, 0x77);  // not read
    PlantU8(kFixedAmbient + 1, 255);
    PlantU8(kFixedAmbient + 2, 0);
    PlantU8(kFixedAmbient + 3, 0);
    kComputeMaterialDrawParams();
    ExpectColours(c.light, c.ambient);
  }
}

TEST_F(MaterialDrawParamsTest, TheListsCountIsRecordedOnceUnlessScatterDrawing) {
  struct Case {
    uint32_t flags;
    uint8_t scatter;
    uint32_t flags_after, recorded_after;
  };
  const Case cases[] = {
      {0, 0, 2, 5},           // a freshly opened list
      {0x80, 0, 0x82, 5},     // after the reset
      {2, 0, 2, 99},          // recorded already
      {3, 1, 3, 5},           // scatter drawing records it again
  };
  for (const Case& c : cases) {
    PlantU32(kDrawList + kListFlags, c.flags);
    PlantU32(kDrawList + kListRecorded, 99);
    PlantU8(kScatterDrawing, c.scatter);
    kComputeMaterialDrawParams();
    EXPECT_EQ(ReadU32(kDrawList + kListFlags), c.flags_after) << c.flags;
    EXPECT_EQ(ReadU32(kDrawList + kListRecorded), c.recorded_after) << c.flags;
  }
}

TEST_F(MaterialDrawParamsTest, WithoutAListOrAMaterialNothingIsWritten) {
  const uint32_t words[][2] = {{kDrawList + kListCurrent, 0},
                               {kContext + kCtxDrawList0, 0},
                               {kContext + kCtxMaterial, 0}};
  for (const auto& w : words) {
    PlantU32(kDrawList + kListCurrent, kLightList);
    PlantU32(kContext + kCtxDrawList0, kDrawList);
    PlantU32(kContext + kCtxMaterial, kMaterial);
    PlantU32(w[0], w[1]);
    PlantU32(kContext + kCtxDrawFlags, 0x1234);
    kComputeMaterialDrawParams();
    EXPECT_EQ(ReadU32(kContext + kCtxDrawFlags), 0x1234u) << std::hex << w[0];
    EXPECT_EQ(ReadFloat(kParams), -7.0f) << std::hex << w[0];
  }
}

}  // namespace
}  // namespace tavo::render::geometry
