// Scenes of moving bodies on a small level: a level mesh of quads (two triangles each, every quad
// its own part with its own surface and material flags) in a volume's geometry node, a moving
// game object (a sphere of radius 0.5) in that volume with an 808-byte motion record and its
// status, and the real contact query, collision step, classification and movement steps reached
// through the function table. Each frame runs the moving-object update with a fixed time step;
// the requested move (the record's move vector, in body axes) is planted before every frame, as
// the game's controllers do.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_zones_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/update/update_api.h"
#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::test {

struct SceneVec {
  float x, y, z;
};

class MotionSceneTest : public CollisionMeshTest {
 protected:
  // Record fields and flag bits the scenes plant and read.
  static constexpr uint32_t kBehaviour = 8, kState = 12, kGravity = 16, kSlope = 20;
  static constexpr uint32_t kFloorLimit = 24, kVelocity = 60, kScale = 72, kMoveVector = 84;
  static constexpr uint32_t kPrevious = 120, kCurrent = 204, kStatusWord = 328;
  static constexpr uint32_t kClingNormal = 452;
  static constexpr uint32_t kMoveVectorBit = 0x1, kVerticalBit = 0x4, kCeilingCling = 0x10;
  static constexpr uint32_t kCollisionMove = 0x20, kWallCling = 0x40;
  static constexpr uint32_t kFullRecord = 0x4, kHasStatus = 0x4000, kGaveUp = 0x10000;
  static constexpr uint32_t kNestingGaveUp = 0x2000000;
  static constexpr uint32_t kSummary = 0x82C3BB60;
  static constexpr uint32_t kNesting = 0x829A3E28;
  static constexpr uint32_t kBufferPointer = 0x82837EF8;
  static constexpr uint32_t kContactCapacity = 0x828748B4;
  static constexpr uint32_t kFrameTick = 0x82C062DC;
  static constexpr uint32_t kStride = 104, kBufferRecords = 75;
  // Material flags of the level's surfaces.
  static constexpr uint16_t kPlain = 0x0000, kWallClingSurface = 0x0040;
  static constexpr uint16_t kCeilingClingSurface = 0x0020;

  static constexpr float kDt = 0.1f;
  static constexpr float kRadius = 0.5f;

  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantConstants();
    buffer_ = Take(kStride * (kBufferRecords + 1));
    PlantU32(kBufferPointer, buffer_);
    PlantU32(kContactCapacity, kBufferRecords);
    PlantU32(0x82C06820, Take(8));  // the engine record; its +4 (the main object's node) none
    PlantU32(0x82BA1A5C, 0x11111111);
    PlantU32(0x82BA1A60, 0x22222222);

    // The moving body: one sphere about its origin, of a surface without a material.
    const PlantedMesh body = PlantMesh({{0, 0, 0}}, 1);
    const uint32_t sphere = PlantSpherePart(body, 0, {{0, kRadius}});
    PlantU32(ReadU32(sphere) + 4, Surface(0, false));
    body_mesh_ = body.mesh;
    RegisterDouble(engine::objects::kGetObjectCollisionMesh,
                   [this](uint32_t, uint32_t) { return body_mesh_; });

    still_ = Take(84);
    PlantTransform(still_, {0, 0, 0});
    record_ = Take(808);
    status_ = Take(364);
    global_ = Take(84);
    volume_ = VolumeNode();
    node_ = MovingNode();
    PlantU32(VolumeDescriptorOf(volume_) + 0x00, Cell(node_));
  }

  // ---- Constants of the console image, one value each for every routine the scenes reach.
  void PlantConstants() {
    PlantFloat(0x8200538C, 2.0f);    // sweep radius factor; the classification's first fraction
    PlantFloat(0x82005DA0, 0.001f);  // near-zero limit
    PlantFloat(0x82005DBC, -1.0f);   // resting contact time; gravity's sign
    PlantFloat(0x82009390, 4.0f);
    PlantFloat(0x820093A0, 0.01f);  // the contact list's position tolerance
    PlantFloat(0x82009450, 1.0e-4f);
    PlantFloat(0x8200F4E4, 0.5f);
    PlantFloat(0x8200FFB0, -0.5f);
    PlantFloat(0x8200F4FC, -2.0f);
    PlantFloat(0x8201502C, 0.0f);
    PlantFloat(0x8209E298, 1.0f);
    PlantDouble(0x8209E290, 0.5);
    PlantFloat(0x820093C4, 0.5f);  // the collision step's steep-direction limit
    PlantFloat(0x820093B0, 0.1f);  // shortest cling probe
    PlantFloat(0x82005DD0, 0.25f);
    PlantFloat(0x820056A0, 0.5f);
    PlantFloat(0x8200F404, 0.9f);
    PlantFloat(0x820056A4, 0.05f);
    PlantFloat(0x8200FFA4, 0.5f);
    PlantFloat(0x8200FEF0, 0.8f);
    PlantFloat(0x8200FFC0, 0.05f);
    PlantFloat(0x8200FFBC, 0.5f);
    PlantFloat(0x8200FFB8, 2.0f);
    PlantFloat(0x820092EC, 0.01f);
    PlantFloat(0x82009D68, 1.0f);  // the scale of each push folded into a correction
    PlantDouble(0x8200FFC8, std::atan(0.5));  // the cling probe reaches half the motion's length
    PlantFloat(kFrameTick, kDt);
    PlantFloat(0x82837EE8, 0.01f);  // the rest threshold
  }

  // ---- The level.

  // A surface record (+4 its material) with a material of the flags (+2), or none.
  uint32_t Surface(uint16_t flags, bool with_material = true) {
    const uint32_t surface = Take(16);
    if (!with_material) {
      PlantU32(surface + 4, 0xFFFFFFFF);
      return surface;
    }
    const uint32_t material = Take(16);
    PlantU16(material + 2, flags);
    PlantU32(surface + 4, material);
    return surface;
  }
  // A quad a, b, c, d (counter-clockwise seen from the side its normal faces) of a material.
  void AddQuad(SceneVec a, SceneVec b, SceneVec c, SceneVec d, uint16_t flags) {
    quads_.push_back({{a, b, c, d}, flags});
  }
  // An axis box's faces that look out of it, of one material (bottom face left out when asked).
  void AddBox(SceneVec lo, SceneVec hi, uint16_t flags, bool with_bottom = false) {
    const SceneVec p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                           {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                           {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    AddQuad(p[4], p[5], p[6], p[7], flags);  // top
    AddQuad(p[1], p[2], p[6], p[5], flags);  // +x
    AddQuad(p[3], p[0], p[4], p[7], flags);  // -x
    AddQuad(p[2], p[3], p[7], p[6], flags);  // +y
    AddQuad(p[0], p[1], p[5], p[4], flags);  // -y
    if (with_bottom) AddQuad(p[0], p[3], p[2], p[1], flags);
  }
  // Builds the planted quads into one collision mesh (edges built by the collision library) under
  // a geometry node of the volume.
  void BuildLevel() {
    std::vector<std::vector<float>> points;
    for (const Quad& q : quads_)
      for (const SceneVec& v : q.corners) points.push_back({v.x, v.y, v.z});
    const PlantedMesh level =
        PlantMesh(points, static_cast<uint16_t>(quads_.size()));
    for (size_t i = 0; i < quads_.size(); ++i) {
      const uint16_t k = static_cast<uint16_t>(4 * i);
      const std::vector<std::vector<uint16_t>> triangles = {
          {k, static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + 2)},
          {k, static_cast<uint16_t>(k + 2), static_cast<uint16_t>(k + 3)}};
      const uint32_t part = PlantTrianglePart(level, static_cast<uint16_t>(i), triangles,
                                              FaceNormals(points, triangles), -1);
      PlantU32(part, Surface(quads_[i].flags));
    }
    render::collision::kBuildTriangleEdges(level.mesh);
    const uint32_t r0 = Take(4), r1 = Take(8), r2 = Take(16);
    PlantU32(r0, r1);
    PlantU32(r1 + 4, r2);
    PlantU32(r2 + 0x0C, level.mesh);
    Link(Node(0x20, r0, still_), volume_);
  }

  // ---- Nodes of the scene.
  uint32_t Node(uint32_t type, uint32_t owner, uint32_t global) {
    const uint32_t node = Take(128);
    PlantU32(node + 0x00, type);
    PlantU32(node + 0x04, owner);
    PlantU32(node + 0x24, global);
    return node;
  }
  uint32_t Cell(uint32_t item) {
    const uint32_t cell = Take(8);
    PlantU32(cell, item);
    return cell;
  }
  uint32_t VolumeNode() { return Node(0, Take(0x198), still_); }
  uint32_t VolumeDescriptorOf(uint32_t volume) { return ReadU32(volume + 4); }
  // A game object's node: a collidable descriptor, a target-state record, an animation component
  // and a volume component naming the scene's volume; its global transform its own.
  uint32_t MovingNode() {
    const uint32_t object = Take(44), descriptor = Take(0x40), animation = Take(0xA0);
    PlantU32(object + 0x00, animation);
    PlantU32(object + 0x04, descriptor);
    PlantU8(descriptor + 0x29, 0x04);
    const uint32_t slots = Take(112);
    PlantU32(slots + 0x08, 1);
    PlantU32(object + 0x14, slots);
    const uint32_t component = Take(28);
    PlantU32(component, volume_);
    PlantU32(object + 0x20, component);
    const uint32_t node = Node(2, object, global_);
    Link(node, volume_);
    return node;
  }
  // The node as a child of the parent (at the head of its children), with a local transform.
  void Link(uint32_t node, uint32_t parent) {
    PlantU32(node + 0x14, ReadU32(parent + 0x08));
    PlantU32(parent + 0x08, node);
    PlantU32(node + 0x1C, parent);
    const uint32_t local = Take(84);
    PlantTransform(local, {0, 0, 0});
    PlantU32(node + 0x20, local);
  }

  // ---- The moving body.

  // An identity rotation (or the rows given) at the point, of the kind that says so.
  void PlantTransform(uint32_t t, SceneVec at, const SceneVec* rows = nullptr) {
    static constexpr SceneVec kIdentity[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const SceneVec* r = rows != nullptr ? rows : kIdentity;
    PlantU32(t, rows != nullptr ? 5u : 2u);
    for (int i = 0; i < 3; ++i) {
      PlantVec(t + 4 + 16 * i, r[i]);
      PlantFloat(t + 16 + 16 * i, 0.0f);
    }
    PlantVec(t + 52, at);
    PlantFloat(t + 64, 1.0f);
    for (int k = 0; k < 4; ++k) PlantFloat(t + 68 + 4 * k, 1.0f);
  }
  // The 808-byte record with its status at rest at the point, with the flag words; the node's
  // global transform there too.
  void PlaceBody(SceneVec at, uint32_t behaviour, const SceneVec* rows = nullptr) {
    PlantU32(record_ + kBehaviour, behaviour);
    base_behaviour_ = behaviour;
    PlantU32(record_ + kState, kFullRecord | kHasStatus);
    PlantFloat(record_ + kSlope, 1.0f);
    PlantFloat(record_ + kFloorLimit, 0.7f);
    PlantVec(record_ + kScale, {1, 1, 1});
    PlantU32(record_ + kStatusWord, status_);
    for (const uint32_t t : {kPrevious, kCurrent, 640u, 724u}) PlantTransform(record_ + t, at, rows);
    PlantTransform(global_, at, rows);
  }

  // Runs frames of the update; before each, the behaviour word is planted again (the update
  // keeps only some of its bits) and the requested move is set. Returns the frames run.
  int Run(int frames, SceneVec move = {0, 0, 0}) {
    for (int f = 0; f < frames; ++f) {
      PlantU32(record_ + kBehaviour, base_behaviour_);
      PlantVec(record_ + kMoveVector, move);
      motion::camera::kUpdateObjectMotion(record_, node_, 0, 0, kDt);
    }
    return frames;
  }

  SceneVec Position() const { return ReadVec(record_ + kCurrent + 52); }
  SceneVec Velocity() const { return ReadVec(record_ + kVelocity); }
  uint32_t State() const { return ReadU32(record_ + kState); }
  uint32_t CurrentStatus() const { return ReadU32(status_ + 4); }
  uint32_t SummaryFlags() const { return ReadU32(kSummary); }

  void PlantVec(uint32_t at, SceneVec v) {
    PlantFloat(at, v.x);
    PlantFloat(at + 4, v.y);
    PlantFloat(at + 8, v.z);
  }
  SceneVec ReadVec(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }

  struct Quad {
    SceneVec corners[4];
    uint16_t flags;
  };
  std::vector<Quad> quads_;
  uint32_t body_mesh_ = 0, still_ = 0, record_ = 0, status_ = 0, global_ = 0;
  uint32_t volume_ = 0, node_ = 0, buffer_ = 0;
  uint32_t base_behaviour_ = 0;
};

// Positions within a tolerance.
#define EXPECT_NEAR_VEC(actual, ex, ey, ez, tolerance) \
  do {                                                 \
    const ::tavo::test::SceneVec v_ = (actual);        \
    EXPECT_NEAR(v_.x, (ex), (tolerance));              \
    EXPECT_NEAR(v_.y, (ey), (tolerance));              \
    EXPECT_NEAR(v_.z, (ez), (tolerance));              \
  } while (0)

}  // namespace tavo::test
