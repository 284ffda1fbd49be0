// The immediate material state: the material chosen, the merged render flags, the packed colour
// (full colour, opaque render alpha, the threshold itself, a texture that keeps the material's
// colour, the colour-byte rule at 255.x, 256, negative, NaN and huge values), the two colour
// vectors, the translucency tests of both classifiers, and the material colours applied once
// per vertex of a mesh.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/passes/colour_bytes.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace tavo::render::passes::test {
namespace {

constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kRecord = kContext + 4;
constexpr uint32_t kMask = kContext + 8;
constexpr uint32_t kFlags = kContext + 0xC;
constexpr uint32_t kDrawFlags = kContext + 0x14;
constexpr uint32_t kLight = kContext + 0x50918;
constexpr uint32_t kVectorA = kContext + 0x5A568;
constexpr uint32_t kVectorB = kContext + 0x5A578;
constexpr uint32_t kCurrent = kContext + 0x5A644;
constexpr uint32_t kColour = kContext + 0x5A660;
constexpr uint32_t kTranslucentTexture = kContext + 0x5A6BC;
constexpr uint32_t kAlpha = kContext + 0x5A6CC;
constexpr uint32_t kDefault = 0x82C3EBD0;
constexpr uint32_t kData = 0x39070000;
constexpr uint32_t kMaterial = kData;            // 392 bytes
constexpr uint32_t kOther = kData + 0x200;
constexpr uint32_t kTexture = kData + 0x400;     // 336 bytes
constexpr uint32_t kSceneRecord = kData + 0x600;
constexpr uint32_t kThreshold = 0x82009C4C;
constexpr float kT = 0.75f;

class ImmediateMaterialTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x60000);
    Commit(kData, 0x10000);
    PlantU32(0x82C42194, kContext);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(kThreshold, kT);
    PlantFloat(0x829A3E4C, 0.0f);
    RegisterDouble<void(uint32_t)>(0x821CBE08, [this](uint32_t m) { animated_.push_back(m); });
    RegisterRawDouble(0x821CE690, [this](vdk::PPCContext&, uint8_t*) { ++states_applied_; });
    PlantU32(kMaterial, 0xFFFFFFFF);
    PlantU32(kMask, 0xFFFFFFFF);
    PlantU32(kCurrent, kMaterial);
    PlantAlpha(0.5f);
  }
  void PlantAlpha(float a) { PlantFloat(kAlpha, a); }
  void PlantColour(uint32_t material, uint32_t at, float r, float g, float b, float a) {
    PlantFloat(material + at, r);
    PlantFloat(material + at + 4, g);
    PlantFloat(material + at + 8, b);
    PlantFloat(material + at + 12, a);
  }
  void PlantTextureRecord(uint8_t loaded, uint32_t flags) {
    PlantU8(kTexture + 4, loaded);
    PlantU32(kTexture + 20, flags);
    PlantU32(kMaterial + 0x68, kTexture);
  }

  std::vector<uint32_t> animated_;
  int states_applied_ = 0;
};

TEST_F(ImmediateMaterialTest, FlagsWithoutKeepTakeTheDefaultMaterial) {
  PlantU32(kDefault, kOther);
  PlantU32(kOther, 0x0F0F0F0F);
  PlantU32(kMask, 0xFFFFFEFF);  // no 0x100
  kPrepareImmediateMaterial();
  EXPECT_EQ(ReadU32(kCurrent), kOther);
  EXPECT_EQ(ReadU32(kFlags), 0x0F0F0E0Fu);
  EXPECT_EQ(animated_, std::vector<uint32_t>{kOther});
  EXPECT_EQ(states_applied_, 1);
  // With the flag the current material stays, and none current takes the default too.
  PlantU32(kMask, 0xFFFFFFFF);
  PlantU32(kCurrent, kMaterial);
  kPrepareImmediateMaterial();
  EXPECT_EQ(ReadU32(kCurrent), kMaterial);
  PlantU32(kCurrent, 0);
  kPrepareImmediateMaterial();
  EXPECT_EQ(ReadU32(kCurrent), kOther);
}

TEST_F(ImmediateMaterialTest, PackedColourCases) {
  PlantColour(kMaterial, 4, 1.0f, 0.5f, 0.0f, 1.0f);  // bytes FF, 7F, 00
  struct Case {
    const char* name;
    uint32_t flags;
    float alpha;
    uint32_t texture_flags;  // 0: no texture
    uint32_t colour;
  };
  const uint32_t t_byte = static_cast<uint32_t>(kT * 255.0f) & 0xFF;  // 191
  const Case cases[] = {
      {"full colour", 0x8, 0.5f, 0, 0xFFFFFFFF},
      {"full colour, texture keeps the material's", 0x8, 0.5f, 0x200, 0xFFFF7F00},
      {"above the threshold", 0, 0.8f, 0, 0xFFFFFFFF},
      {"at the threshold", 0, kT, 0, t_byte << 24 | 0xFF7F00},
      {"half", 0, 0.5f, 0, 0x7FFF7F00},
      {"half, texture without 0x200", 0, 0.5f, 0x20, 0x7FFF7F00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kMaterial, c.flags);
    PlantU32(kMaterial + 0x68, 0);
    if (c.texture_flags != 0) PlantTextureRecord(1, c.texture_flags);
    PlantAlpha(c.alpha);
    kPrepareImmediateMaterial();
    EXPECT_EQ(ReadU32(kColour), c.colour);
  }
}

// A byte is the channel times the factor, rounded to single, converted toward zero with
// saturation and cut to 8 bits (the factor planted as 256 so the products are exact).
TEST_F(ImmediateMaterialTest, ColourBytesTruncateSaturateAndWrap) {
  PlantFloat(0x82005DB8, 256.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float channel;
    uint32_t byte;
  };
  const Case cases[] = {
      {255.5f / 256.0f, 0xFF}, {255.99f / 256.0f, 0xFF}, {1.0f, 0x00},   {2.0f, 0x00},
      {257.0f / 256.0f, 0x01}, {-1.0f / 256.0f, 0xFF}, {-0.5f / 256.0f, 0x00}, {nan, 0x00},
      {1e10f, 0xFF},           {-1e10f, 0x00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourByte(c.channel), c.byte) << c.channel;
    PlantColour(kMaterial, 4, c.channel, 0.0f, 0.0f, 1.0f);
    PlantU32(kMaterial, 0);
    PlantAlpha(c.channel);
    PlantFloat(kThreshold, std::numeric_limits<float>::infinity());
    kPrepareImmediateMaterial();
    EXPECT_EQ(ReadU32(kColour), c.byte << 24 | c.byte << 16) << c.channel;
  }
}

TEST_F(ImmediateMaterialTest, ColourVectors) {
  PlantColour(kMaterial, 4, 1.0f, 2.0f, 3.0f, 4.0f);    // colour 1
  PlantColour(kMaterial, 20, 2.0f, 0.5f, 1.0f, 8.0f);   // colour 2
  PlantColour(kContext, 0x50918, 0.5f, 2.0f, 0.25f, 0.125f);  // light colour
  PlantFloat(0x829A3E4C, 0.25f);
  struct Case {
    uint32_t flags;
    float a3, b3;
  };
  // A = L x colour 2 + colour 1 (+ 0.25 on red, green, blue), B = colour 2 (+ 0.25).
  const Case cases[] = {
      {0x0, 5.0f, 8.0f},
      {0x8, 1.0f, 0.0f},
      {0x04000000, 0.25f, 0.0f},  // h = render alpha 0.5 times 0.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    PlantU32(kMaterial, c.flags);
    kPrepareImmediateMaterial();
    EXPECT_EQ(ReadFloat(kVectorA + 0), 2.25f);
    EXPECT_EQ(ReadFloat(kVectorA + 4), 3.25f);
    EXPECT_EQ(ReadFloat(kVectorA + 8), 3.5f);
    EXPECT_EQ(ReadFloat(kVectorA + 12), c.a3);
    EXPECT_EQ(ReadFloat(kVectorB + 0), 2.25f);
    EXPECT_EQ(ReadFloat(kVectorB + 4), 0.75f);
    EXPECT_EQ(ReadFloat(kVectorB + 8), 1.25f);
    EXPECT_EQ(ReadFloat(kVectorB + 12), c.b3);
  }
  // A texture with 0x20 and the alpha flag: all of A is h, all of B zero (then the offset).
  PlantU32(kMaterial, 0x04000000);
  PlantTextureRecord(1, 0x20);
  kPrepareImmediateMaterial();
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadFloat(kVectorA + 4 * i), 0.5f) << i;
    EXPECT_EQ(ReadFloat(kVectorB + 4 * i), 0.25f) << i;
  }
  EXPECT_EQ(ReadFloat(kVectorA + 12), 0.25f);
  EXPECT_EQ(ReadFloat(kVectorB + 12), 0.0f);
}

// A = L x colour 2 + colour 1 is one fused step; a vertex colour c x colour 2 + colour 1 is a
// rounded product and then a sum. With e x e2 = 1 + 3 x 2^-23 + 2^-45 and colour 1 = -1 the
// fused step keeps the 2^-45, the rounded product loses it.
TEST_F(ImmediateMaterialTest, ColourVectorsFuseAndVertexColoursRoundTheProduct) {
  const float e = std::bit_cast<float>(0x3F800001u);   // 1 + 2^-23
  const float e2 = std::bit_cast<float>(0x3F800002u);  // 1 + 2^-22
  const float rounded = std::ldexp(3.0f, -23);
  const float exact = rounded + std::ldexp(1.0f, -45);
  PlantU32(kMaterial, 0);
  PlantColour(kMaterial, 4, -1, -1, -1, -1);
  PlantColour(kMaterial, 20, e2, e2, e2, e2);
  PlantColour(kContext, 0x50918, e, e, e, e);
  kPrepareImmediateMaterial();
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadFloat(kVectorA + 4 * i), exact) << i;

  constexpr uint32_t kMesh = kData + 0x1000, kKinds = kData + 0x1100, kParts = kData + 0x1140;
  constexpr uint32_t kPart = kData + 0x1200, kIndices = kData + 0x1400;
  constexpr uint32_t kColours = kData + 0x1800, kMarks = kData + 0x2000;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [&](uint32_t, uint32_t) { return kMarks; });
  RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [&](uint32_t cell, uint32_t) { PlantU32(cell, 0); });
  PlantU16(kMesh + 36, 1);
  PlantU16(kMesh + 38, 1);
  PlantU32(kMesh + 16, kKinds);
  PlantU32(kMesh + 20, kParts);
  PlantU16(kKinds, 1);
  PlantU32(kParts, kPart);
  PlantU32(kPart, kMaterial);
  PlantU32(kPart + 36, kIndices);
  PlantU16(kPart + 40, 1);
  PlantU16(kIndices, 0);
  PlantU16(kMaterial + 0x5A, 0x4);
  PlantColour(kColours, 0, e, e, e, e);
  kApplyMaterialColorsToVertices(kMesh, kColours);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadFloat(kColours + 4 * i), rounded) << i;
}

TEST_F(ImmediateMaterialTest, Classifiers) {
  struct Case {
    const char* name;
    uint8_t loaded;
    uint8_t blend;
    uint32_t flags;
    float alpha;
    bool record;
    bool translucent;        // ClassifyImmediateMaterial
    bool stage_translucent;  // ClassifyImmediateMaterialStage
    uint32_t stage_texture_flag;
  };
  const Case cases[] = {
      {"textured, blend 1", 1, 1, 0, 1.0f, false, true, true, 1},
      {"textured, blend 5", 1, 5, 0x8, 1.0f, false, true, true, 1},
      {"textured, blend 2, opaque", 1, 2, 0, 1.0f, false, false, false, 0},
      {"textured, blend 2, low alpha", 1, 2, 0, 0.5f, false, true, true, 1},
      {"not loaded, low alpha, full colour", 0, 1, 0x8, 0.5f, false, false, false, 0},
      {"not loaded, low alpha", 0, 1, 0, 0.5f, false, true, true, 0},
      {"alpha at the threshold", 0, 1, 0, kT, false, false, false, 0},
      {"the record marks it", 0, 1, 0x8, 1.0f, true, true, false, 0},
  };
  PlantU32(kSceneRecord + 8, kSceneRecord + 0x40);
  PlantU32(kSceneRecord + 0x40, 7);
  PlantU8(kSceneRecord + 0xC, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTextureRecord(c.loaded, 0);
    PlantU8(kMaterial + 0x6C, c.blend);
    PlantU32(kMaterial, c.flags);
    PlantAlpha(c.alpha);
    PlantU32(kRecord, c.record ? kSceneRecord : 0);
    PlantU32(kDrawFlags, 0);
    kClassifyImmediateMaterial();
    EXPECT_EQ(ReadU32(kDrawFlags), c.translucent ? 0x8000u : 0u);
    PlantU32(kDrawFlags, 0);
    PlantU32(kTranslucentTexture, 0);
    kClassifyImmediateMaterialStage();
    EXPECT_EQ(ReadU32(kDrawFlags), c.stage_translucent ? 0x8000u : 0u);
    EXPECT_EQ(ReadU32(kTranslucentTexture), c.stage_texture_flag);
  }
  // The record marks the draw only with its flag byte and a non-zero word behind its cell.
  PlantTextureRecord(0, 0);
  PlantU32(kMaterial, 0x8);
  PlantU32(kRecord, kSceneRecord);
  for (const auto& [word, flag] : {std::pair{7u, 0u}, std::pair{0u, 1u}}) {
    PlantU32(kSceneRecord + 0x40, word);
    PlantU8(kSceneRecord + 0xC, static_cast<uint8_t>(flag));
    PlantU32(kDrawFlags, 0);
    kClassifyImmediateMaterial();
    EXPECT_EQ(ReadU32(kDrawFlags), 0u) << word << " " << flag;
  }
  PlantU32(kRecord, 0);
  // A texture with its own alpha (0x8) leaves the translucent-texture word alone.
  PlantTextureRecord(1, 0x8);
  PlantU8(kMaterial + 0x6C, 0);
  PlantU32(kTranslucentTexture, 0);
  kClassifyImmediateMaterialStage();
  EXPECT_EQ(ReadU32(kDrawFlags), 0x8000u);
  EXPECT_EQ(ReadU32(kTranslucentTexture), 0u);
}

TEST_F(ImmediateMaterialTest, DefaultMaterialSetterStoresItsSecondArgument) {
  kSetDefaultImmediateMaterial(0x11111111, kOther);
  EXPECT_EQ(ReadU32(kDefault), kOther);
}

// Mesh: 4 vertices, parts 0 and 1 of kind 1 with flag-4 materials sharing vertex 1, part 2 of
// kind 3; part 0 also lists vertex 9, which the mesh does not have.
TEST_F(ImmediateMaterialTest, MaterialColoursReachEachVertexOnce) {
  constexpr uint32_t kMesh = kData + 0x1000, kKinds = kData + 0x1100, kParts = kData + 0x1140;
  constexpr uint32_t kPart = kData + 0x1200, kIndices = kData + 0x1400;
  constexpr uint32_t kColours = kData + 0x1800, kMarks = kData + 0x2000;
  uint32_t freed = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [&](uint32_t size, uint32_t) {
    EXPECT_EQ(size, 8u);
    for (uint32_t i = 0; i < 8; ++i) PlantU8(kMarks + i, 0xEE);
    return kMarks;
  });
  RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [&](uint32_t cell, uint32_t) {
    freed = ReadU32(cell);
    PlantU32(cell, 0);
  });
  PlantU16(kMesh + 36, 4);
  PlantU16(kMesh + 38, 3);
  PlantU32(kMesh + 16, kKinds);
  PlantU32(kMesh + 20, kParts);
  const uint16_t kinds[3] = {1, 1, 3};
  const std::vector<std::vector<uint16_t>> lists = {{0, 1, 1, 9}, {1, 2}, {3}};
  for (uint32_t p = 0; p < 3; ++p) {
    PlantU16(kKinds + 2 * p, kinds[p]);
    const uint32_t part = kPart + 0x80 * p, material = kData + 0x3000 + 0x200 * p;
    PlantU32(kParts + 4 * p, part);
    PlantU32(part, material);
    PlantU32(part + 36, kIndices + 0x20 * p);
    PlantU16(part + 40, static_cast<uint16_t>(lists[p].size()));
    for (uint32_t k = 0; k < lists[p].size(); ++k) PlantU16(kIndices + 0x20 * p + 2 * k, lists[p][k]);
    PlantU16(material + 0x5A, 0x4);
    PlantColour(material, 4, 1, 1, 1, 1);  // colour 1
    PlantColour(material, 20, 2, 2, 2, 2);  // colour 2
  }
  for (uint32_t i = 0; i < 16 + 4; ++i) PlantFloat(kColours + 4 * i, 1.0f + static_cast<float>(i / 4));
  kApplyMaterialColorsToVertices(kMesh, kColours);
  // Vertices 0..2: c x 2 + 1, once; vertex 3 (a kind-3 part) untouched; nothing past the mesh.
  const float expected[5] = {3, 5, 7, 4, 5};
  for (uint32_t v = 0; v < 5; ++v) {
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadFloat(kColours + 16 * v + 4 * i), expected[v]) << v;
  }
  EXPECT_EQ(ReadFloat(kColours + 16 * 9), 0.0f);
  EXPECT_EQ(freed, kMarks);
}

}  // namespace
}  // namespace tavo::render::passes::test
