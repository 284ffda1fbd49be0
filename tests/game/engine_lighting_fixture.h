// Shared fixture of the vertex lighting tests: a light, a mesh, the render context and the
// colour accumulators planted and read at literal offsets.
//   Light (272 bytes): +0 enabled, +8 u16 kind, +12 outer range, +16 inner range, +28/+32 cone
//   limits, +48 transform (84), +152 word before the colour, +156 colour (4 floats), +176 active,
//   +177 flag byte, +178 ignore normals, +179 channel mode, +180/+192/+204/+216 box inner min,
//   outer min, inner max, outer max, +228 box centre, +240 box range, +244 edge level, +248 full
//   level, +268 casts shadows.
//   Mesh: +0 positions, +4 normals (12-byte points), +36 s16 vertex count, +44 shadow receiver.
//   Render context: +0x14 flags (0x800: inverse valid), +0x18 bounds centre, +0x24 radius,
//   +0x27138 view-space vertices (16 bytes each), +0x5A594 view transform pointer, +0x5A598 object
//   transform pointer, +0x5A59C the cached inverse (84 bytes).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_api.h"
#include "engine/transform/lighting/lighting_api.h"
#include "engine_transform_fixture.h"

namespace tavo::engine::transform::lighting::test {

using transform::test::Bits;
using transform::test::FromBits;
using transform::test::MakeTransform;
using transform::test::TransformValue;

inline constexpr uint32_t kContext = 0x82100000;
inline constexpr uint32_t kLight = 0x82200000;
inline constexpr uint32_t kSecondLight = 0x82200200;
inline constexpr uint32_t kMesh = 0x82210000;
inline constexpr uint32_t kPositions = 0x82220000;
inline constexpr uint32_t kNormals = 0x82230000;
inline constexpr uint32_t kColours = 0x82240000;
inline constexpr uint32_t kObjectTransform = 0x82260000;
inline constexpr uint32_t kViewTransform = 0x82260100;
inline constexpr uint32_t kLightList = 0x82270000;
inline constexpr uint32_t kAmbient = 0x82270400;

inline constexpr uint32_t kContextFlags = kContext + 0x14;
inline constexpr uint32_t kContextCentre = kContext + 0x18;
inline constexpr uint32_t kContextRadius = kContext + 0x24;
inline constexpr uint32_t kContextViewVertices = kContext + 0x27138;
inline constexpr uint32_t kContextInverse = kContext + 0x5A59C;

// The lighting's globals.
inline constexpr uint32_t kPointParameters = 0x82B7E000;  // accumulator, light local +4
inline constexpr uint32_t kLightSlots = 0x82B27F94;
inline constexpr uint32_t kLightStack = 0x82C3BE20;
inline constexpr uint32_t kLightStackDepth = 0x82C3C010;

// A level for the shadow test: the level root cell, a root node whose children are volume nodes
// (+0 owner kind, +4 volume, +8 first child, +20 next sibling) and their volumes (+24 light list,
// +32 its count, +96 minimum corner, +108 maximum corner); light-list cells are (light, next).
inline constexpr uint32_t kLevelRootCell = 0x82C060A4;
inline constexpr uint32_t kRootNode = 0x82280000;
inline constexpr uint32_t kVolumeNode = 0x82280100;
inline constexpr uint32_t kVolume = 0x82280200;
inline constexpr uint32_t kLightCell = 0x82280400;
inline constexpr uint32_t kHitEntry = 0x82280500;  // first word: the occluder word
inline constexpr uint32_t kSegmentQuery = 0x822FA638;

using Vec = std::array<float, 3>;
using Rgba = std::array<float, 4>;

inline TransformValue TranslationTransform(Vec t) {
  return MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, t, {1, 1, 1, 1});
}
inline TransformValue IdentityTransform() {
  return MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1});
}
inline TransformValue UniformScaleTransform(float s, Vec t) {
  return MakeTransform(3, {s, 0, 0, 0, s, 0, 0, 0, s}, t, {s, s, s, 1});
}

struct LightSetup {
  uint16_t kind = 2;
  float outer = 4.0f;
  float inner = 2.0f;
  float inner_cone = 0.0f;
  float outer_cone = 0.0f;
  TransformValue transform = IdentityTransform();
  Rgba colour{0.5f, 0.25f, 0.125f, 1.0f};
  uint8_t enabled = 1;
  uint8_t active = 1;
  uint8_t ignore_normals = 0;
  uint8_t mode = 0;
  Vec box_inner_min{0, 0, 0}, box_outer_min{0, 0, 0}, box_inner_max{0, 0, 0},
      box_outer_max{0, 0, 0}, box_centre{0, 0, 0};
  float box_range = 0.0f, edge_level = 0.0f, full_level = 0.0f;
  uint32_t casts_shadows = 0;
};

class LightingTest : public transform::test::TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    PlantTransform(kObjectTransform, IdentityTransform());
    PlantTransform(kViewTransform, IdentityTransform());
    PlantU32(kContext + 0x5A594, kViewTransform);
    PlantU32(kContext + 0x5A598, kObjectTransform);
    PlantU32(kMesh + 0, kPositions);
    PlantU32(kMesh + 4, kNormals);
  }

  void PlantLight(uint32_t address, const LightSetup& s) {
    PlantU8(address + 0, s.enabled);
    PlantU16(address + 8, s.kind);
    PlantFloat(address + 12, s.outer);
    PlantFloat(address + 16, s.inner);
    PlantFloat(address + 28, s.inner_cone);
    PlantFloat(address + 32, s.outer_cone);
    PlantTransform(address + 48, s.transform);
    for (int i = 0; i < 4; ++i)
      PlantFloat(address + 156 + 4 * i, s.colour[i]);
    PlantU8(address + 176, s.active);
    PlantU8(address + 178, s.ignore_normals);
    PlantU8(address + 179, s.mode);
    PlantVector(address + 180, s.box_inner_min);
    PlantVector(address + 192, s.box_outer_min);
    PlantVector(address + 204, s.box_inner_max);
    PlantVector(address + 216, s.box_outer_max);
    PlantVector(address + 228, s.box_centre);
    PlantFloat(address + 240, s.box_range);
    PlantFloat(address + 244, s.edge_level);
    PlantFloat(address + 248, s.full_level);
    PlantU32(address + 268, s.casts_shadows);
  }

  // The mesh's vertices (object space) and normals; the colour accumulators all (0, 0, 0, 0).
  void PlantMesh(const std::vector<Vec>& positions, const std::vector<Vec>& normals,
                 uint32_t shadow_receiver = 0) {
    for (size_t i = 0; i < positions.size(); ++i)
      PlantVector(kPositions + 12 * static_cast<uint32_t>(i), positions[i]);
    for (size_t i = 0; i < normals.size(); ++i)
      PlantVector(kNormals + 12 * static_cast<uint32_t>(i), normals[i]);
    SetVertexCount(static_cast<int16_t>(positions.size()));
    PlantU32(kMesh + 44, shadow_receiver);
    ClearColours(positions.size());
  }
  void SetVertexCount(int16_t count) { PlantU16(kMesh + 36, static_cast<uint16_t>(count)); }
  void ClearColours(size_t count) { PlantBytes(kColours, std::vector<uint8_t>(16 * count, 0)); }
  // The view-space positions the renderer keeps (fourth word 0xDEADBEEF, never read).
  void PlantViewVertices(const std::vector<Vec>& vertices) {
    for (size_t i = 0; i < vertices.size(); ++i) {
      const uint32_t entry = kContextViewVertices + 16 * static_cast<uint32_t>(i);
      PlantVector(entry, vertices[i]);
      PlantU32(entry + 12, 0xDEADBEEF);
    }
  }
  void SetBounds(Vec centre, float radius) {
    PlantVector(kContextCentre, centre);
    PlantFloat(kContextRadius, radius);
  }

  Rgba Colour(size_t i) const {
    const uint32_t a = kColours + 16 * static_cast<uint32_t>(i);
    return {ReadFloat(a), ReadFloat(a + 4), ReadFloat(a + 8), ReadFloat(a + 12)};
  }
  Rgba Ambient() const {
    return {ReadFloat(kAmbient), ReadFloat(kAmbient + 4), ReadFloat(kAmbient + 8),
            ReadFloat(kAmbient + 12)};
  }
  // The light's colour times w in the components given (r, g, b, a).
  static Rgba Scaled(const Rgba& colour, float w, std::array<bool, 4> components) {
    Rgba out{};
    for (int i = 0; i < 4; ++i)
      out[i] = components[i] ? colour[i] * w : 0.0f;
    return out;
  }

  // A level of one volume node that lists the light; the segment query answers every segment
  // with one hit entry, blocking when asked, and records the segments.
  struct Segment {
    Vec start, delta;
    uint32_t node;
    uint8_t mode;
  };
  void PlantShadowingLevel(uint32_t light, bool blocking) {
    PlantU32(kLevelRootCell, kRootNode);
    PlantU32(kRootNode + 8, kVolumeNode);
    PlantU32(kVolumeNode + 0, 4);
    PlantU32(kVolumeNode + 4, kVolume);
    PlantU32(kVolumeNode + 20, 0);
    PlantU32(kVolume + 24, kLightCell);
    PlantU32(kVolume + 32, 1);
    PlantU32(kLightCell, light);
    PlantU32(kLightCell + 4, 0);
    PlantU32(kHitEntry, blocking ? 1 : 0);
    RegisterDouble(scene::kCollectSegmentHitsInSubtree,
                   [this](vdk::GuestPtr<Vector3> start, vdk::GuestPtr<Vector3> delta,
                          vdk::GuestPtr<scene::SceneNode> node, uint8_t mode,
                          vdk::GuestPtr<vdk::be_u32> hits, vdk::GuestPtr<vdk::be_u16> count) {
                     segments_.push_back({ReadVector(start.address()), ReadVector(delta.address()),
                                          node.address(), mode});
                     PlantU32(hits.address(), kHitEntry);
                     PlantU16(count.address(), 1);
                     return 3u;
                   });
  }
  // Makes the light cast shadows and the mesh receive them.
  void EnableShadows(uint32_t light) {
    PlantU32(light + 268, 1);
    PlantU32(kMesh + 44, 1);
  }

  std::vector<Segment> segments_;

  static LightPtr L(uint32_t address = kLight) { return LightPtr(address); }
  static MeshPtr Mesh() { return MeshPtr(kMesh); }
  static ColoursPtr Colours() { return ColoursPtr(kColours); }
  static ContextPtr Context() { return ContextPtr(kContext); }
};

inline constexpr std::array<bool, 4> kRgba{true, true, true, true};
inline constexpr std::array<bool, 4> kRgb{true, true, true, false};
inline constexpr std::array<bool, 4> kAlphaOnly{false, false, false, true};
inline constexpr std::array<bool, 4> kNone{false, false, false, false};

// Compares four floats as bit patterns.
inline ::testing::AssertionResult SameRgba(const Rgba& actual, const Rgba& expected) {
  return transform::test::SameFloats(actual.data(), expected.data(), 4);
}

}  // namespace tavo::engine::transform::lighting::test
