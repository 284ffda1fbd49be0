// Ground quads: the quad laid on the surface below an object into the shared meshes, its draw
// with the object's material and alpha, and the per-draw hook, against a scripted segment test
// and the draws handed to the render context.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_api.h"
#include "motion/camera/camera_api.h"
#include "render/context/context_api.h"
#include "render/passes/passes_api.h"
#include "render_scene_driver_ground_fixture.h"

namespace {

namespace sd = tavo::render::scene_driver;

// Builds quads for objects planted in guest memory and checks the meshes, draws, probes and flags
// that result. SetUp makes the shared meshes with SetUpGroundQuads, once the doubles are in place.
// Build goes straight to the builder, while Hook enters through the per-draw hook, which adds its
// own refusals and the handling of mode 3. Both store the object in drawn_ first, because the draw
// double reads that object's mode. Different objects built one after another take successive mesh
// slots until the list is reset.
class GroundQuadTest : public tavo::test::GroundFixture {
 protected:
  // The byte decides, together with a surface flag, whether the quad's base is lifted; the float
  // is the height it is lifted to. SetUp zeroes the byte, so by default quads lie just kQuadLift
  // above the surface.
  static constexpr uint32_t kSceneFlagB = 0x82C3EE8D, kSceneVectorY = 0x82C3EEA4;
  // Contains both bits of 0x40008, which an ordinary quad draw clears, so the clearing is visible:
  // 0x1040009 becomes 0x1000001.
  static constexpr uint32_t kDrawFlags = 0x1040009;
  // Mesh record: positions, parts; the triangle part: its count, triangles, coordinates.
  static constexpr uint32_t kMeshPositions = 0, kMeshParts = 20, kMeshVertexCount = 36;
  static constexpr uint32_t kPartTriangleCount = 4, kPartTriangles = 12, kPartTexIndices = 16,
                            kPartTexCoords = 24;

  // State captured while the draw runs. Alpha, build flag and transform depth are back at their
  // old values once the builder returns, and the hook stores the mode again, so checks made after
  // the call could not see them.
  struct Draw {
    uint32_t view, mesh, flags;
    float alpha;
    uint8_t build_flag;
    uint16_t mode;  // the drawn object's quad mode during the draw
    uint32_t part_material;
    int depth;
  };

  // The set-up doubles have to be registered and the old quad state cleared before
  // SetUpGroundQuads runs, since the tests need its ten meshes. The doubles for drawing are needed
  // later, when a quad is built.
  void SetUp() override {
    GroundFixture::SetUp();
    RegisterSetUpDoubles();
    ClearQuadState();
    PlantU8(kModeSwitch, 0);
    PlantU8(kSceneFlagB, 0);
    PlantU8(kBuildFlag, 0);
    PlantU32(kExclusionMask, 0);
    PlantU32(0x82CDF390, 0);  // no height shader
    sd::SetUpGroundQuads(0, 1);
    // The comma expression changes the depth first and then answers 1. Push and pop must balance,
    // which the tests see as a depth of 0 after a build.
    RegisterDouble(tavo::engine::scene::kPushTransformStack, [this] { return ++depth_, 1u; });
    RegisterDouble(tavo::engine::scene::kPopTransformStack, [this] { return --depth_, 1u; });
    RegisterDouble(tavo::render::passes::kGetRenderAlpha, [this] { return alpha_; });
    RegisterDouble(tavo::render::passes::kSetRenderAlpha,
                   [this](double a) { alpha_ = static_cast<float>(a); });
    RegisterDouble(tavo::motion::camera::kClearRenderContextWord, [this] { ++word_clears_; });
    RegisterDouble(tavo::engine::game::kIsLevelDataLoading, [this] { return loading_; });
    RegisterDouble(tavo::render::context::kDrawMeshInstance,
                   [this](uint32_t view, uint32_t mesh, uint32_t flags) {
                     // Follows the mesh's parts array to its first part; the first word of that
                     // part is the material it is drawn with.
                     const uint32_t part = ReadU32(ReadU32(mesh + kMeshParts));
                     draws_.push_back({view, mesh, flags, alpha_, ReadU8(kBuildFlag),
                                       ReadU16(drawn_ + kDrawInfo + kInfoMode), ReadU32(part),
                                       depth_});
                   });
    volume_ = PlantVolume(0);
    // The values are the surface height, the z and x of its normal, and the node that carries the
    // surface flags. This is flat ground at height 0, which a test replaces by calling SetSurface
    // again.
    SetSurface(volume_, {0.0f, 1.0f, 0.0f, volume_});
  }

  uint32_t Mesh(uint32_t slot) const { return ReadU32(kQuadMeshes + 4 * slot); }
  // Positions are packed as three floats, so a vertex takes 12 bytes: axis 2 of vertex 1 is at
  // offset 20.
  float Vertex(uint32_t slot, uint32_t v, uint32_t axis) const {
    return ReadFloat(ReadU32(Mesh(slot) + kMeshPositions) + 12 * v + 4 * axis);
  }
  uint32_t Part(uint32_t slot) const { return ReadU32(ReadU32(Mesh(slot) + kMeshParts)); }
  // An entry is a pair of floats, 8 bytes. Entries are reached through the part's own index array,
  // separate from the vertex indices.
  float TexCoord(uint32_t slot, uint32_t entry, uint32_t k) const {
    return ReadFloat(ReadU32(Part(slot) + kPartTexCoords) + 8 * entry + 4 * k);
  }
  void Build(uint32_t node, uint32_t view = kView) {
    drawn_ = node;
    sd::BuildGroundQuad(view, node, volume_, kDrawFlags);
  }
  // Takes the same arguments as Build, so a difference in outcome comes from the hook itself.
  void Hook(uint32_t node) {
    drawn_ = node;
    sd::ObjectGroundQuadHook(kView, node, volume_, kDrawFlags);
  }
  void ExpectCorners(uint32_t slot, const float (&want)[4][3]) {
    for (uint32_t v = 0; v < 4; ++v)
      for (uint32_t k = 0; k < 3; ++k)
        EXPECT_NEAR(Vertex(slot, v, k), want[v][k], 1e-5f) << "vertex " << v << " axis " << k;
  }

  uint32_t volume_ = 0, drawn_ = 0;
  // Differs from the planted node's alpha of 0.75, so a render alpha that was not put back would
  // show.
  float alpha_ = 0.3f;
  int depth_ = 0, word_clears_ = 0;
  uint8_t loading_ = 0;
  std::vector<Draw> draws_;
};

TEST_F(GroundQuadTest, AnObjectOnFlatGroundGetsAQuadShrunkByItsLift) {
  const uint32_t node = PlantObject(0, 3, 4, 0);
  Build(node);
  const float lift = sd::kGroundProbeLift, up = sd::kQuadLift;
  // The half sizes 2 and 1 are divided by 1 + lift * distance, where distance runs from the
  // surface up to the probe's start. The object stands on the ground, so that distance is just the
  // lift, which gives lift * lift.
  const float a = 2.0f / (1.0f + lift * lift), c = 1.0f / (1.0f + lift * lift);
  const float want[4][3] = {
      {3 + a, 4 + c, up}, {3 + a, 4 - c, up}, {3 - a, 4 - c, up}, {3 - a, 4 + c, up}};
  ExpectCorners(0, want);
  const float coordinates[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint32_t e = 0; e < 4; ++e) {
    EXPECT_FLOAT_EQ(TexCoord(0, e, 0), coordinates[e][0]) << e;
    EXPECT_FLOAT_EQ(TexCoord(0, e, 1), coordinates[e][1]) << e;
  }
  // The two triangles share the diagonal from corner 1 to corner 3. With the corners above, both
  // run counter-clockwise seen from above, so swapping two indices would turn one of them over.
  const uint16_t triangles[6] = {0, 3, 1, 1, 3, 2};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ReadU16(ReadU32(Part(0) + kPartTriangles) + 2 * i), triangles[i]) << i;
    EXPECT_EQ(ReadU16(ReadU32(Part(0) + kPartTexIndices) + 2 * i), triangles[i]) << i;
  }
  EXPECT_EQ(ReadU16(Mesh(0) + kMeshVertexCount), 4u);
  EXPECT_EQ(ReadU16(Part(0) + kPartTriangleCount), 2u);
  EXPECT_EQ(ReadU16(kQuadCount), 1u);
  EXPECT_EQ(ReadU32(kQuadObjects), node);

  ASSERT_EQ(draws_.size(), 1u);
  const Draw& d = draws_[0];
  EXPECT_EQ(d.view, kView);
  EXPECT_EQ(d.mesh, Mesh(0));
  EXPECT_EQ(d.flags, kDrawFlags & ~0x40008u);
  EXPECT_FLOAT_EQ(d.alpha, 0.75f) << "the node's alpha";
  EXPECT_EQ(d.build_flag, 1u);
  EXPECT_EQ(d.part_material, kQuadMaterial);
  EXPECT_EQ(d.depth, 1) << "drawn inside one transform level";
  // The object's material stays current after the draw; it is not put back as the alpha is. A
  // later level set-up has to restore the shared one.
  EXPECT_EQ(ReadU32(kCurrentMaterial), kQuadMaterial);
  EXPECT_EQ(word_clears_, 1);
  EXPECT_EQ(depth_, 0);
  EXPECT_FLOAT_EQ(alpha_, 0.3f) << "the render alpha is put back";
  EXPECT_EQ(ReadU8(kBuildFlag), 0u);
  // One probe is enough here because the volume has no members, group or neighbours linked to it.
  ASSERT_EQ(traces_.size(), 1u);
  EXPECT_FLOAT_EQ(traces_[0].start_z, lift);
  EXPECT_FLOAT_EQ(traces_[0].delta_z, sd::kQuadProbeDepth);
}

TEST_F(GroundQuadTest, HigherObjectsGetSmallerQuads) {
  const uint32_t low = PlantObject(0, 0, 0, 0), high = PlantObject(1, 0, 0, 5);
  Build(low);
  Build(high);
  EXPECT_GT(Vertex(0, 0, 0), Vertex(1, 0, 0));
  const float lift = sd::kGroundProbeLift;
  // The probe starts at 5 + lift above the surface, so the half size 2 is divided by 1 + lift * (5
  // + lift).
  EXPECT_NEAR(Vertex(1, 0, 0), 2.0f / (1.0f + lift * (5.0f + lift)), 1e-5f);
}

// The second build finds the object in the frame's list and draws the mesh it already has. Only
// the view differs, and the count stays at 1, so an object seen twice uses up one slot.
TEST_F(GroundQuadTest, TheSameObjectInTwoViewsIsBuiltOnceAndDrawnTwice) {
  const uint32_t node = PlantObject(0, 0, 0, 0);
  Build(node, kView);
  const size_t traced = traces_.size();
  Build(node, kView + 0x70);
  EXPECT_EQ(traces_.size(), traced) << "no second probe";
  ASSERT_EQ(draws_.size(), 2u);
  EXPECT_EQ(draws_[1].view, kView + 0x70);
  EXPECT_EQ(draws_[1].mesh, Mesh(0));
  EXPECT_EQ(draws_[1].build_flag, 1u);
  EXPECT_EQ(ReadU16(kQuadCount), 1u);
  EXPECT_EQ(ReadU8(kBuildFlag), 0u);
}

// The signs of the half sizes are dropped before the corners are made. If they were kept, corner 0
// would trade places with corner 2 and corner 1 with corner 3, and the comparison by vertex would
// fail.
TEST_F(GroundQuadTest, NegativeHalfSizesGiveTheSameQuad) {
  Build(PlantObject(0, 0, 0, 0));
  const uint32_t mirrored = PlantObject(1, 0, 0, 0);
  PlantFloat(mirrored + kDrawInfo + kInfoHalfAlong, -2.0f);
  PlantFloat(mirrored + kDrawInfo + kInfoHalfAcross, -1.0f);
  Build(mirrored);
  for (uint32_t v = 0; v < 4; ++v)
    for (uint32_t k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(Vertex(1, v, k), Vertex(0, v, k)) << v << " " << k;
}

TEST_F(GroundQuadTest, AVerticalFirstAxisFallsBackToTheDiagonalHeading) {
  // The last three arguments are the object's first axis. Pointing straight up, it has no
  // horizontal part to take a heading from.
  Build(PlantObject(0, 0, 0, 0, 0x300, 0x4, 0.0f, 0.0f, 1.0f));
  const float lift = sd::kGroundProbeLift, up = sd::kQuadLift;
  const float s = 1.0f / std::sqrt(2.0f);
  // Corner 0 is a * u + c * w and corner 1 is a * u - c * w; corners 2 and 3 are their negatives.
  const float a = 2.0f / (1.0f + lift * lift), c = 1.0f / (1.0f + lift * lift);
  // u = (s, s), w = (-s, s).
  const float want[4][3] = {{a * s - c * s, a * s + c * s, up},
                            {a * s + c * s, a * s - c * s, up},
                            {-(a * s - c * s), -(a * s + c * s), up},
                            {-(a * s + c * s), -(a * s - c * s), up}};
  ExpectCorners(0, want);
}

TEST_F(GroundQuadTest, OnASlopeTheCornersFollowThePlaneThroughTheCentre) {
  // A normal z of 0.55 is still accepted, while the 0.5 of the next test is refused, so the
  // steepness limit lies between the two. The x part makes the normal unit length, about 0.835.
  const float nz = 0.55f, nx = std::sqrt(1.0f - nz * nz);
  SetSurface(volume_, {0.0f, nz, nx, volume_});
  Build(PlantObject(0, 0, 0, 0));
  ASSERT_EQ(draws_.size(), 1u);
  const float up = sd::kQuadLift;
  for (uint32_t v = 0; v < 4; ++v) {
    const float x = Vertex(0, v, 0);
    // The plane falls by nx / nz for each unit of x, about 1.52 here. The object is at the origin,
    // so the plane passes through height kQuadLift at x = 0.
    EXPECT_NEAR(Vertex(0, v, 2), up - x * nx / nz, 1e-5f) << v;
  }
  EXPECT_NEAR(Vertex(0, 0, 2) + Vertex(0, 2, 2), 2 * up, 1e-5f) << "point reflections";
}

TEST_F(GroundQuadTest, NoQuadWhereTheNearestSurfaceIsTooSteepOrMissing) {
  SetSurface(volume_, {0.0f, 0.5f, 0.866f, volume_});
  const uint32_t node = PlantObject(0, 0, 0, 0);
  Build(node);
  EXPECT_TRUE(draws_.empty());
  // The pointer is stored before the probe, but the count goes up only for a quad that is made.
  // The list search stops at the count, so the leftover pointer is not found and the next build
  // reuses the slot.
  EXPECT_EQ(ReadU16(kQuadCount), 0u);
  EXPECT_EQ(ReadU32(kQuadObjects), node) << "the slot is written, then overwritten";
  EXPECT_EQ(sd::IsInGroundQuadList(node), 0u);
  // The missing half of the test: no surface is found near the object. The build flag must be
  // cleared on this early way out too.
  SetSurface(volume_, {-100.0f});
  Build(PlantObject(1, 0, 0, 0));
  EXPECT_TRUE(draws_.empty());
  EXPECT_EQ(ReadU8(kBuildFlag), 0u);
}

// Each case spoils one condition of an otherwise accepted object. The empty trace list shows that
// the refusal comes before the probe, and the count of 0 that no slot is used up.
TEST_F(GroundQuadTest, ObjectsLeftOutGetNoQuad) {
  struct Case {
    const char* name;
    uint32_t material;
    uint32_t node_flags;
    uint8_t class_byte;
    uint32_t object_flags;
    // Scales the alpha of an object whose flags include 0x200000; at 0 the quad would be invisible
    // and is left out.
    float distance_value;
    uint16_t mode;
  };
  const Case cases[] = {
      {"no quad material", 0, 0, 0x4, 0x300, 1.0f, 2},
      {"marked", kQuadMaterial, 0x20, 0x4, 0x300, 1.0f, 2},
      {"class byte without 0x4", kQuadMaterial, 0, 0x1, 0x300, 1.0f, 2},
      {"faded out", kQuadMaterial, 0, 0x4, 0x200300, 0.0f, 2},
      {"mode 0", kQuadMaterial, 0, 0x4, 0x300, 1.0f, 0},
      {"mode 3 reaching the builder", kQuadMaterial, 0, 0x4, 0x300, 1.0f, 3},
  };
  uint32_t i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t node = PlantObject(i++, 0, 0, 0, c.object_flags, c.class_byte);
    PlantU32(node + kDrawInfo + kInfoMaterial, c.material);
    PlantU32(node + kNodeFlags, c.node_flags);
    PlantU16(node + kDrawInfo + kInfoMode, c.mode);
    distance_value_ = c.distance_value;
    Build(node);
    EXPECT_TRUE(draws_.empty());
    EXPECT_TRUE(traces_.empty());
    EXPECT_EQ(ReadU16(kQuadCount), 0u);
  }
}

// There are ten meshes, so a build with the list full is dropped without a draw or a change to the
// count. The reset makes slot 0 free again, and the mesh there is overwritten for the new object.
TEST_F(GroundQuadTest, TheEleventhObjectOfAFrameGetsNoQuad) {
  for (uint32_t i = 0; i < 11; ++i)
    Build(PlantObject(i, static_cast<float>(i), 0, 0));
  EXPECT_EQ(draws_.size(), 10u);
  EXPECT_EQ(ReadU16(kQuadCount), 10u);
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(draws_[i].mesh, Mesh(i)) << i;
  sd::ResetGroundQuadList();
  Build(PlantObject(11, 0, 0, 0));
  EXPECT_EQ(draws_.size(), 11u) << "the next frame starts at slot 0";
  EXPECT_EQ(draws_.back().mesh, Mesh(0));
}

// The probe visits the volume's members, the volume, the members of its group and then its
// neighbours. The group's own node is not tested, which is why four traces are expected and not
// five.
TEST_F(GroundQuadTest, TheVolumeAndItsNeighboursAreTestedUnderTheExclusionMask) {
  const uint32_t node = PlantObject(0, 0, 0, 0);
  const uint32_t member = PlantObject(1, 0, 0, 0);
  Link(volume_, kMembers, member);
  const uint32_t group = PlantVolume(1);
  const uint32_t group_member = PlantObject(2, 0, 0, 0);
  Link(group, kMembers, group_member);
  Link(volume_, kGroup, group);
  const uint32_t neighbour = PlantVolume(2);
  Link(volume_, kNeighbours, neighbour);
  PlantU32(kExclusionMask, 0x1234);  // left by another query
  Build(node);
  ASSERT_EQ(traces_.size(), 4u);
  const uint32_t nodes[4] = {member, volume_, group_member, neighbour};
  // Member objects are tested with the mask at 0 and volume nodes with 0x80. The planted 0x1234
  // turns up in none of the traces, so the build sets the mask itself and does not rely on what it
  // finds.
  const uint32_t masks[4] = {0, 0x80, 0, 0x80};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(traces_[i].node, nodes[i]) << i;
    EXPECT_EQ(traces_[i].mask, masks[i]) << i;
    EXPECT_EQ(traces_[i].build_flag, 1u) << i;
  }
  EXPECT_EQ(ReadU32(kExclusionMask), 0x80u) << "the mask stays until the next build";
}

// Mode 1 lifts over surfaces whose top flag bit is clear, mode 2 over those with it set, and mode
// 3 lifts with the bit clear as well. A lifted base is the lower of the scene height and the
// object's own: with 3.0 and an object at 1.0 it is 1.0.
TEST_F(GroundQuadTest, TheSceneFlagLiftsTheQuadBaseTowardsTheObject) {
  struct Case {
    const char* name;
    // The value of the scene flag byte, not the quad mode in the object's draw information.
    uint8_t mode;
    uint32_t surface_flags;
    float vector_y;
    float base;
  };
  const Case cases[] = {
      {"mode 0", 0, 0, 0.5f, 0.0f},
      {"mode 1, bit clear", 1, 0, 0.5f, 0.5f},
      {"mode 1, bit set", 1, 0x80000000u, 0.5f, 0.0f},
      {"mode 2, bit clear", 2, 0, 0.5f, 0.0f},
      {"mode 2, bit set", 2, 0x80000000u, 0.5f, 0.5f},
      {"mode 3, lowered to the object", 3, 0, 3.0f, 1.0f},
  };
  uint32_t i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the list sends each build to slot 0, which is the slot the check reads.
    sd::ResetGroundQuadList();
    PlantU8(kSceneFlagB, c.mode);
    PlantU32(volume_ + kNodeDrawFlags, c.surface_flags);
    PlantFloat(kSceneVectorY, c.vector_y);
    Build(PlantObject(i++, 0, 0, 1.0f));
    EXPECT_NEAR(Vertex(0, 0, 2), c.base + sd::kQuadLift, 1e-5f);
  }
  sd::ResetGroundQuadList();
  PlantU8(kSceneFlagB, 1);
  SetSurface(volume_, {0.0f});  // a hit without a surface record counts as bit clear
  // The scene height is still the 3.0 planted by the last case, so the object's height of 1.0
  // limits the lift.
  Build(PlantObject(i, 0, 0, 1.0f));
  EXPECT_NEAR(Vertex(0, 0, 2), 1.0f + sd::kQuadLift, 1e-5f) << "lifted, lowered to the object";
}

TEST_F(GroundQuadTest, TheQuadAlphaFollowsTheObject) {
  struct Case {
    const char* name;
    uint32_t object_flags;
    uint32_t node_draw_flags;
    float distance_value;
    float alpha;
    uint32_t flags;
  };
  // The faded case gives 0.75 * 0.5 = 0.375 and also has the node flag 0x8, so fading wins over
  // the fixed alpha. The fixed case keeps the caller's bits and adds more: 0x1040009 | 0xF7FC0000
  // is 0xF7FC0009.
  const Case cases[] = {
      {"the node's alpha", 0x300, 0, 1.0f, 0.75f, kDrawFlags & ~0x40008u},
      {"faded", 0x200300, 0x8, 0.5f, 0.375f, kDrawFlags & ~0x40008u},
      {"fixed", 0x300, 0x8, 1.0f, sd::kFixedQuadAlpha, kDrawFlags | 0xF7FC0000u},
  };
  uint32_t i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draws_.clear();
    const uint32_t node = PlantObject(i++, 0, 0, 0, c.object_flags);
    PlantU32(node + kNodeDrawFlags, c.node_draw_flags);
    distance_value_ = c.distance_value;
    Build(node);
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_FLOAT_EQ(draws_[0].alpha, c.alpha);
    EXPECT_EQ(draws_[0].flags, c.flags);
    EXPECT_FLOAT_EQ(alpha_, 0.3f);
  }
}

// The builder refuses mode 3, so the hook lowers it to 2 for the length of the build and then
// stores 3 again. With the switch set the mode is not lowered, and no quad comes out.
TEST_F(GroundQuadTest, TheHookBuildsModeThreeAsTwoUnlessTheSwitchIsSet) {
  const uint32_t node = PlantObject(0, 0, 0, 0);
  PlantU16(node + kDrawInfo + kInfoMode, 3);
  Hook(node);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].mode, 2u) << "built as mode 2";
  EXPECT_EQ(ReadU16(node + kDrawInfo + kInfoMode), 3u) << "mode 3 is stored again";

  // The object is still listed from the first call. Without the reset the next hook could meet
  // that entry instead of building anew.
  sd::ResetGroundQuadList();
  draws_.clear();
  PlantU8(kModeSwitch, 1);
  Hook(node);
  EXPECT_TRUE(draws_.empty());
  PlantU16(node + kDrawInfo + kInfoMode, 2);
  Hook(node);
  EXPECT_EQ(draws_.size(), 1u) << "the switch leaves mode 2 alone";
}

TEST_F(GroundQuadTest, TheHookLeavesOutObjectsWithoutAGroundEffectAndTheLoadingScreen) {
  // The flags 0x200 lack the 0x100 bit that the other planted objects have with 0x300.
  const uint32_t plain = PlantObject(0, 0, 0, 0, 0x200);
  Hook(plain);
  EXPECT_TRUE(draws_.empty());
  const uint32_t node = PlantObject(1, 0, 0, 0);
  loading_ = 1;
  Hook(node);
  EXPECT_TRUE(draws_.empty());
  loading_ = 0;
  PlantU32(0x82CDF390, 1);  // the height shader: the object takes the height value instead
  Hook(node);
  EXPECT_TRUE(draws_.empty());
  // The same object is drawn once the last obstacle is gone, so the refusals above came from the
  // loading state and the shader and not from the object.
  PlantU32(0x82CDF390, 0);
  Hook(node);
  EXPECT_EQ(draws_.size(), 1u);
}

// The zeroed words are addresses the hook would otherwise follow. The object is complete apart
// from the one missing record, and neither the count nor the build flag may be left changed.
TEST_F(GroundQuadTest, ObjectsWithMissingRecordsOrNoVolumeGetNoQuadAndNoFault) {
  struct Case {
    const char* name;
    uint32_t field;  // offset in the object's records, 0 for none
    bool no_volume;
  };
  const Case cases[] = {
      {"no draw information", kGameObject, false},
      {"no class record", kGameObject + 4, false},
      {"no volume node", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sd::ResetGroundQuadList();
    const uint32_t node = PlantObject(0, 0, 0, 0);
    if (c.field != 0) PlantU32(node + c.field, 0);
    drawn_ = node;
    sd::ObjectGroundQuadHook(kView, node, c.no_volume ? 0 : volume_, kDrawFlags);
    EXPECT_TRUE(draws_.empty());
    EXPECT_EQ(ReadU16(kQuadCount), 0u);
    EXPECT_EQ(ReadU8(kBuildFlag), 0u);
  }
}

TEST_F(GroundQuadTest, PlaneHeightAtIsThePlaneThroughTheCentre) {
  const uint32_t centre = kView + 0x100, normal = kView + 0x110;
  PlantFloat(centre, 1.0f);
  PlantFloat(centre + 4, 2.0f);
  PlantFloat(centre + 8, 3.0f);
  PlantFloat(normal, 0.6f);
  PlantFloat(normal + 4, 0.0f);
  PlantFloat(normal + 8, 0.8f);
  // The third argument is 1 / normal z, here 1 / 0.8 = 1.25, and the last two are x and y. The
  // height is 3 - 1.25 * (0.6 * (2 - 1) + 0 * (5 - 2)) = 2.25.
  EXPECT_FLOAT_EQ(sd::PlaneHeightAt(vdk::GuestPtr<tavo::engine::transform::Vector3>(centre),
                                    vdk::GuestPtr<tavo::engine::transform::Vector3>(normal),
                                    1.25f, 2.0f, 5.0f),
                  2.25f);
}

}  // namespace
