// The vertex lighting's entry: the ambient sum cleared, the three filters, the routine of each
// kind, the spot light's range test, and the bounds: at most 50 lights (the slot table) and at
// most 5000 vertices (the scratch and view-space arrays).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_lighting_fixture.h"

namespace tavo::engine::transform::lighting::test {
namespace {

class DispatchTest : public LightingTest {
 protected:
  static constexpr uint32_t kLights = 0x822A0000;  // light records, 0x120 apart

  void SetUp() override {
    LightingTest::SetUp();
    PlantBytes(kLightSlots, std::vector<uint8_t>(50, 1));
    for (int i = 0; i < 4; ++i)
      PlantFloat(kAmbient + 4 * i, 9.0f);
  }
  uint32_t LightAt(int i) const { return kLights + 0x120 * static_cast<uint32_t>(i); }
  // n lights from the setup, listed in order.
  void PlantLights(int n, const LightSetup& setup) {
    for (int i = 0; i < n; ++i) {
      PlantLight(LightAt(i), setup);
      PlantU32(kLightList + 4 * static_cast<uint32_t>(i), LightAt(i));
    }
  }
  void Run(int32_t count, uint32_t shadow_switch = 0) {
    LightMeshVertices(vdk::GuestPtr<vdk::be_ptr<Light>>(kLightList), Mesh(), Colours(), 0xBAD,
                      ColoursPtr(kAmbient), count, Context(), shadow_switch);
  }
  size_t ErrorLines(std::string_view text) const {
    size_t n = 0;
    for (const std::string& line : log_.Lines())
      n += line.find("[lighting] [error]") != std::string::npos &&
           line.find(text) != std::string::npos;
    return n;
  }

  const Rgba colour_{0.5f, 0.25f, 0.125f, 1.0f};
};

TEST_F(DispatchTest, NoLightsClearsTheAmbientSumOnly) {
  PlantMesh({{0, 0, 0}}, {{0, 0, -1}});
  PlantU32(kColours, Bits(3.0f));
  for (int32_t count : {0, -1}) {
    Run(count);
    EXPECT_TRUE(SameRgba(Ambient(), {0, 0, 0, 0}));
    EXPECT_EQ(ReadFloat(kColours), 3.0f);
  }
}

TEST_F(DispatchTest, EachKindRunsItsRoutine) {
  struct Case {
    uint16_t kind;
    bool lit;
  };
  // A vertex at the origin facing -Z; each light placed so that its routine gives weight 1.
  const Case cases[] = {{0, false}, {1, true}, {2, true},  {3, true},  {5, true},
                        {6, false}, {7, true}, {8, false}, {9, false}, {0xFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LightSetup setup;
    setup.kind = c.kind;
    setup.transform = TranslationTransform({0, 0, -1});
    if (c.kind == 3) {  // a spot light above the vertex, shining down its -X axis, turned
      setup.transform = MakeTransform(5, {0, 0, -1, 0, 1, 0, 1, 0, 0}, {0, 0, -1}, {1, 1, 1, 1});
      setup.outer_cone = 1.0f;
      setup.inner_cone = 1.0f;
    }
    if (c.kind == 5) {
      setup.transform = IdentityTransform();
      setup.box_range = 5.0f;
      setup.box_outer_min = {-4, -4, -4};
      setup.box_outer_max = {4, 4, 4};
      setup.full_level = 1.0f;
      setup.edge_level = 1.0f;
      setup.ignore_normals = 1;
    }
    PlantLights(1, setup);
    PlantMesh({{0, 0, 0}}, {{0, 0, -1}});
    PlantViewVertices({{0, 0, 0}});
    PlantU32(kContextFlags, 0);
    Run(1);
    EXPECT_TRUE(SameRgba(Colour(0), c.lit ? colour_ : Rgba{0, 0, 0, 0}));
    EXPECT_TRUE(SameRgba(Ambient(), {0, 0, 0, 0}));
  }
}

TEST_F(DispatchTest, FiltersByEnabledActiveAndSlotInThisOrder) {
  LightSetup setup;
  setup.kind = 4;
  PlantLights(3, setup);
  PlantU8(LightAt(0) + 0, 0);    // disabled
  PlantU8(LightAt(1) + 176, 0);  // enabled but not active
  PlantU8(kLightSlots + 2, 0);   // active but its slot is 0
  Run(3);
  EXPECT_TRUE(SameRgba(Ambient(), {0, 0, 0, 0}));
  PlantU8(kLightSlots + 2, 1);
  Run(3);
  EXPECT_TRUE(SameRgba(Ambient(), colour_));
}

TEST_F(DispatchTest, AmbientLightsSumAfterOneClear) {
  LightSetup setup;
  setup.kind = 4;
  PlantLights(2, setup);
  Run(2);
  EXPECT_TRUE(SameRgba(Ambient(), {1.0f, 0.5f, 0.25f, 2.0f}));
}

TEST_F(DispatchTest, ASpotLightOutOfRangeOfTheObjectIsNotRun) {
  LightSetup setup;
  setup.kind = 3;
  setup.outer = 4.0f;
  PlantLights(1, setup);
  PlantMesh({{0, 0, 0}}, {{0, 0, -1}});
  SetBounds({10, 0, 0}, 6.0f);  // 10 < 4 + 6 fails
  Run(1);
  EXPECT_EQ(ReadU32(kContextFlags), 0u);  // the spot routine, which makes the inverse, did not run
  SetBounds({10, 0, 0}, 6.5f);
  Run(1);
  EXPECT_EQ(ReadU32(kContextFlags), 0x800u);
}

TEST_F(DispatchTest, AlphaModeLightsStillLightShadowedVertices) {
  for (uint16_t kind : {1, 2, 7}) {
    SCOPED_TRACE(kind);
    LightSetup setup;
    setup.kind = kind;
    setup.mode = 1;
    setup.transform = TranslationTransform({0, 0, -1});
    PlantLights(1, setup);
    PlantMesh({{0.5f, 0, 0}}, {{0, 0, -1}}, 1);
    PlantU32(LightAt(0) + 268, 1);
    PlantShadowingLevel(LightAt(0), true);
    Run(1, 1);
    EXPECT_GT(Colour(0)[3], 0.0f);
    EXPECT_EQ(Colour(0)[0], 0.0f);
  }
}

TEST_F(DispatchTest, LightsPastTheFiftySlotsAreSkippedAndReported) {
  LightSetup setup;
  setup.kind = 4;
  setup.colour = {1, 1, 1, 1};
  PlantLights(60, setup);
  PlantBytes(kLightSlots + 50, std::vector<uint8_t>(10, 1));  // what lies after the table
  Run(55);  // another length first: each new length is reported once
  Run(60);
  EXPECT_TRUE(SameRgba(Ambient(), {50, 50, 50, 50}));
  EXPECT_EQ(ErrorLines("60 lights"), 1u);
  Run(60);  // the same length again is not reported again
  EXPECT_EQ(ErrorLines("60 lights"), 1u);
  Run(50);
  EXPECT_TRUE(SameRgba(Ambient(), {50, 50, 50, 50}));
}

TEST_F(DispatchTest, MeshesPastFiveThousandVerticesAreLitUpToTheBoundAndReported) {
  LightSetup setup;
  setup.kind = 1;
  PlantLights(1, setup);
  constexpr int kCount = 6000;
  const std::vector<Vec> positions(kCount, Vec{0, 0, 0});
  const std::vector<Vec> normals(kCount, Vec{0, 0, -1});
  PlantMesh(positions, normals);
  // Another mesh first: each mesh and count is reported once in a row.
  PlantBytes(kMesh + 0x100, ReadBytes(kMesh, 48));
  LightMeshVertices(vdk::GuestPtr<vdk::be_ptr<Light>>(kLightList), MeshPtr(kMesh + 0x100),
                    Colours(), 0, ColoursPtr(kAmbient), 1, Context(), 0);
  ClearColours(kCount);
  Run(1);
  EXPECT_TRUE(SameRgba(Colour(0), colour_));
  EXPECT_TRUE(SameRgba(Colour(4999), colour_));
  EXPECT_TRUE(SameRgba(Colour(5000), {0, 0, 0, 0}));
  EXPECT_TRUE(SameRgba(Colour(5999), {0, 0, 0, 0}));
  EXPECT_EQ(ErrorLines("82210000 has 6000 vertices"), 1u);

  // Every kind with a per-vertex scratch or the view-space array takes the same bound; the
  // largest count a mesh can hold (32767) too.
  SetVertexCount(32767);
  for (uint16_t kind : {1, 2, 3, 5, 7}) {
    SCOPED_TRACE(kind);
    LightSetup other;
    other.kind = kind;
    other.outer = 1000.0f;
    other.inner = 1000.0f;
    other.outer_cone = 1.0f;
    other.box_range = 1000.0f;
    PlantLights(1, other);
    ClearColours(5001);
    Run(1);
    EXPECT_TRUE(SameRgba(Colour(5000), {0, 0, 0, 0}));
  }
  EXPECT_EQ(ErrorLines("82210000 has 32767 vertices"), 1u);
}

}  // namespace
}  // namespace tavo::engine::transform::lighting::test
