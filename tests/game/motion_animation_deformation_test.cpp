// The channel attachment and deformation pass, the lookup of a channel's deformation entries and
// the normals of a deformed mesh.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion_animation_channel_nodes_fixture.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;

// Runs the channel deformation pass, the keyed-entry lookup and the normal recomputation against
// structures planted by hand in guest memory. For the pass, doubles stand in for the engine calls
// and append to one log, so a test checks both which calls were made and in what order. The pass
// publishes the object's state pointer in a global that the lookup reads, so a direct lookup test
// has to plant that global first. The normals tests use no log: they plant a small mesh and
// compare its normals exactly.
constexpr uint32_t kExtra = 0x82A04000;  // the frame's FrameExtraEntry records (8 bytes)
// The lookup's result pair: the run's length at +0 and the address of its first entry at +4.
constexpr uint32_t kOut = 0x82A04800;

class DeformationPassTest : public AnimatedObjectTest {
 protected:
  static constexpr uint32_t kMeshNode = 0x82A05000;  // type 8
  static constexpr uint32_t kOwner = 0x82A05100;     // +0 the record
  static constexpr uint32_t kRecord = 0x82A05200;    // +12 the cell
  static constexpr uint32_t kCell = 0x82A05300;      // +0 the mesh
  static constexpr uint32_t kMesh = 0x82A05400;      // +36 the vertex count
  static constexpr uint32_t kSkeleton = 0x82A05500;

  void SetUp() override {
    AnimatedObjectTest::SetUp();
    PlantU32(kState + 148, kChannels);
    PlantU32(kState + 184, kExtra);
    PlantU32(kMeshNode + 0, 8);
    // The mesh is reached by a chain of pointers: node +4 to the owner, owner +0 to the record,
    // record +12 to the cell, cell +0 to the mesh. The mesh checks in the doubles fail if a step
    // of it is followed wrongly.
    PlantU32(kMeshNode + 4, kOwner);
    PlantU32(kOwner, kRecord);
    PlantU32(kRecord + 12, kCell);
    PlantU32(kCell, kMesh);
    PlantU16(kMesh + 36, 12);
    RegisterDouble<uint32_t(uint32_t)>(0x82118B18, [this](uint32_t) {
      log_.push_back("near?");
      return near_;
    });
    // This double does not log, so an empty log says nothing about whether the attachment query
    // ran.
    RegisterDouble<uint8_t(uint32_t)>(0x82238C58, [this](uint32_t) { return attached_; });
    // Only channel 2 has an attachment, in slot 17. For other channels the result is -1, after
    // which no refresh may follow.
    RegisterDouble<int16_t(uint32_t, uint16_t)>(0x82238CA8, [this](uint32_t, uint16_t ch) {
      log_.push_back("find " + std::to_string(ch));
      return static_cast<int16_t>(ch == 2 ? 17 : -1);
    });
    RegisterDouble<void(uint16_t)>(0x82238DC8,
                                   [this](uint16_t slot) { log_.push_back("refresh " + std::to_string(slot)); });
    RegisterDouble<uint32_t(uint32_t)>(0x821187A0, [this](uint32_t mesh) {
      EXPECT_EQ(mesh, kMesh);
      return skeleton_;
    });
    RegisterDouble<void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8211B050, [this](uint32_t mesh, int32_t count, uint32_t channel, uint32_t entries,
                           uint32_t skeleton, uint32_t normals) {
          EXPECT_EQ(mesh, kMesh);
          EXPECT_EQ(skeleton, kSkeleton);
          // The entries argument points at a count and address pair, so the third number logged is
          // the length of the channel's run, not a key. The last number is the normals argument,
          // expected to be 0.
          log_.push_back("deform " + std::to_string(count) + " " + std::to_string(channel) + " " +
                         std::to_string(ReadU32(entries)) + " " + std::to_string(normals));
        });
  }
  // Writes only the 16-bit key of each 8-byte record, in the order given. Sorting is left to the
  // caller, which lets a test plant an unsorted table.
  void PlantExtra(const std::vector<uint16_t>& channels) {
    PlantU32(kState + 180, static_cast<uint32_t>(channels.size()));
    for (size_t i = 0; i < channels.size(); ++i) PlantU16(kExtra + 8 * i, channels[i]);
  }

  uint32_t near_ = 1;
  uint8_t attached_ = 0;
  uint32_t skeleton_ = kSkeleton;
  std::vector<std::string> log_;
};

TEST_F(DeformationPassTest, AnObjectWithoutAttachmentsOrExtraEntriesIsLeftAtOnce) {
  PlantU32(kChannels + 0, kMeshNode);
  anim::kUpdateChannelDeformations(kObjectNode);
  EXPECT_TRUE(log_.empty());  // not even the distance test
  // The object, its channel count and its state are published even when the pass leaves early.
  EXPECT_EQ(ReadU32(0x82885F84), kObjectNode);
  EXPECT_EQ(ReadU32(0x82885F88), kChannelCount);
  EXPECT_EQ(ReadU32(0x82885F8C), kState);
}

TEST_F(DeformationPassTest, AttachmentsAreRefreshedForEveryChannelWithASceneNode) {
  attached_ = 1;
  PlantU32(Channel(1), kPool);
  PlantU32(Channel(2), kPool + 128);
  anim::kUpdateChannelDeformations(kObjectNode);
  // There is no "near?" here: without extra entries the distance test is not made. Channel 1 is
  // looked up but has no slot, so only channel 2 leads to a refresh.
  EXPECT_EQ(log_, (std::vector<std::string>{"find 1", "find 2", "refresh 17"}));
}

TEST_F(DeformationPassTest, MeshChannelsAreDeformedFromTheirEntriesThroughTheSecondNode) {
  PlantExtra({1, 3, 3});
  PlantU32(Channel(1) + 4, kMeshNode);  // the second node serves, not +0
  PlantU32(Channel(1), kPool);
  PlantU32(Channel(2), kMeshNode);      // no entries for channel 2
  // Channel 3 has its mesh only at +0, which serves when no second node is planted.
  PlantU32(Channel(3), kMeshNode);
  anim::kUpdateChannelDeformations(kObjectNode);
  // Attachments are still looked up although attached_ is 0, because the extra entries alone keep
  // the pass going. Within a channel the lookup comes before the deformation. Channel 3 has two
  // entries, hence "deform 12 3 2 0".
  EXPECT_EQ(log_, (std::vector<std::string>{"near?", "find 1", "deform 12 1 1 0", "find 2",
                                            "refresh 17", "find 3", "deform 12 3 2 0"}));
}

TEST_F(DeformationPassTest, AMeshWithoutASkeletonIsSkipped) {
  PlantExtra({1});
  PlantU32(Channel(1), kMeshNode);
  skeleton_ = 0;
  anim::kUpdateChannelDeformations(kObjectNode);
  EXPECT_EQ(log_, (std::vector<std::string>{"near?", "find 1"}));
}

TEST_F(DeformationPassTest, AnObjectWithoutChannelNodesIsNotWalked) {
  attached_ = 1;
  PlantU32(kState + 148, 0);
  anim::kUpdateChannelDeformations(kObjectNode);
  EXPECT_TRUE(log_.empty());
}

// ---- The deformation entries of a channel

TEST_F(DeformationPassTest, TheEntriesOfAChannelAreItsConsecutiveRun) {
  // The lookup takes only a channel and an output address, so it finds the table through this
  // published state pointer.
  PlantU32(0x82885F8C, kState);
  PlantExtra({1, 3, 3, 3, 5, 3});
  struct Case {
    uint32_t channel, count, first;
  };
  // For channel 3 the run starts at index 1, hence kExtra + 8, and stops at key 5 with a count of
  // 3, leaving out the last 3. Channels 0 and 2 end at a greater key, while 9 runs off the end of
  // the table.
  for (const Case c : {Case{3, 3, kExtra + 8}, Case{1, 1, kExtra}, Case{2, 0, 0}, Case{0, 0, 0},
                       Case{9, 0, 0}}) {
    // The marker values show that a miss writes zeros to both words instead of leaving them
    // untouched.
    PlantU32(kOut, 0xDEAD);
    PlantU32(kOut + 4, 0xDEAD);
    anim::kFindKeyedEntries(c.channel, kOut);
    EXPECT_EQ(ReadU32(kOut), c.count) << c.channel;
    EXPECT_EQ(ReadU32(kOut + 4), c.first) << c.channel;
  }
  // The table is sorted by channel: a greater key ends the scan, so a smaller one after it is
  // never found.
  PlantExtra({1, 4, 2});
  anim::kFindKeyedEntries(2, kOut);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(ReadU32(kOut + 4), 0u);
}

// ---- Normals of a deformed mesh

class DeformedNormalsTest : public GuestTest {
 protected:
  static constexpr uint32_t kMesh = 0x82A06000;
  static constexpr uint32_t kPositions = 0x82A06100;
  static constexpr uint32_t kNormals = 0x82A06300;
  static constexpr uint32_t kKinds = 0x82A06500;
  static constexpr uint32_t kParts = 0x82A06510;
  static constexpr uint32_t kPart = 0x82A06600;       // a triangle list
  static constexpr uint32_t kOtherPart = 0x82A06640;  // kind 2
  static constexpr uint32_t kTriangles = 0x82A06700;
  static constexpr uint32_t kMoved = 0x82A06800;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kMesh + 0, kPositions);
    PlantU32(kMesh + 4, kNormals);
    PlantU32(kMesh + 16, kKinds);
    PlantU32(kMesh + 20, kParts);
    PlantU16(kMesh + 36, 6);
    PlantU16(kMesh + 38, 2);
    // Kinds and parts are parallel arrays: entry 1 has kind 1, which makes kPart the triangle
    // list.
    PlantU16(kKinds + 0, 2);
    PlantU16(kKinds + 2, 1);
    PlantU32(kParts + 0, kOtherPart);
    PlantU32(kParts + 4, kPart);
    PlantU32(kOtherPart + 4, 0x00010000);  // a kind-2 group is never read as triangles
    PlantU32(kOtherPart + 12, kTriangles);
    PlantU16(kPart + 4, 3);
    PlantU32(kPart + 12, kTriangles);
    // Triangles (0,1,2) in the z = 0 plane, (1,3,2) tilted, (4,5,5) collinear.
    const float p[6][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 1}, {5, 5, 5}, {6, 6, 6}};
    for (int v = 0; v < 6; ++v)
      for (int k = 0; k < 3; ++k) {
        PlantFloat(kPositions + 12 * v + 4 * k, p[v][k]);
        // No unit normal has a component of 9, so (9, 9, 9) afterwards means the vertex was not
        // written.
        PlantFloat(kNormals + 12 * v + 4 * k, 9.0f);  // stale normals
      }
    const uint16_t t[3][3] = {{0, 1, 2}, {1, 3, 2}, {4, 5, 5}};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) PlantU16(kTriangles + 6 * i + 2 * k, t[i][k]);
  }
  void Move(const std::vector<int>& vertices) {
    // Clears every flag first, so each call replaces the moved set.
    for (int v = 0; v < 6; ++v) PlantU8(kMoved + v, 0);
    for (int v : vertices) PlantU8(kMoved + v, 1);
  }
  std::vector<float> Normal(int v) {
    return {ReadFloat(kNormals + 12 * v), ReadFloat(kNormals + 12 * v + 4),
            ReadFloat(kNormals + 12 * v + 8)};
  }
};

TEST_F(DeformedNormalsTest, NoMovedVertexChangesNothing) {
  Move({});
  anim::kRecomputeDeformedNormals(kMesh, kMoved);
  for (int v = 0; v < 6; ++v) EXPECT_EQ(Normal(v), (std::vector<float>{9, 9, 9})) << v;
}

TEST_F(DeformedNormalsTest, OnlyTrianglesWithAMovedVertexContribute) {
  Move({0});  // only the first triangle touches: its face normal (0, 0, 4)
  anim::kRecomputeDeformedNormals(kMesh, kMoved);
  // Vertices 1 and 2 did not move but share the triangle with vertex 0, so they are rewritten too.
  // The old 9s must be cleared before summing, or they would tilt the result. The second triangle
  // also uses 1 and 2 but adds nothing, as none of its vertices moved.
  for (int v : {0, 1, 2}) EXPECT_EQ(Normal(v), (std::vector<float>{0, 0, 1})) << v;
  EXPECT_EQ(Normal(3), (std::vector<float>{9, 9, 9}));  // in no moved triangle
}

TEST_F(DeformedNormalsTest, ASharedVertexGetsTheNormalisedSumOfItsMovedTriangles) {
  Move({3});  // the second triangle only: (1,3,2): (0,2,1) x (-2,2,0) = (-2,-2,4)
  anim::kRecomputeDeformedNormals(kMesh, kMoved);
  // The squared length builds up as 4, 8, 24, rounded to float after each addition.
  float s = -2.0f * -2.0f;
  s = static_cast<float>(-2.0 * -2.0 + s);
  s = static_cast<float>(4.0 * 4.0 + s);
  // The vectors are compared exactly, so the expected value multiplies by the reciprocal; dividing
  // each component by the root could differ in the last bit.
  const float inv = 1.0f / std::sqrt(s);
  const std::vector<float> n = {-2.0f * inv, -2.0f * inv, 4.0f * inv};
  for (int v : {1, 2, 3}) EXPECT_EQ(Normal(v), n) << v;
  EXPECT_EQ(Normal(0), (std::vector<float>{9, 9, 9}));
}

TEST_F(DeformedNormalsTest, ACollinearTriangleLeavesItsVerticesFacingUp) {
  // Triangle (4,5,5) repeats a vertex, so its cross product is zero and has no direction to
  // normalise. The result is the fixed normal (0, 0, 1) instead of a division by zero.
  Move({4});
  anim::kRecomputeDeformedNormals(kMesh, kMoved);
  EXPECT_EQ(Normal(4), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(Normal(5), (std::vector<float>{0, 0, 1}));
}

TEST_F(DeformedNormalsTest, EmptyOrOversizedMeshesAndOutsideIndicesAreLeftAlone) {
  Move({0, 1, 2, 3, 4, 5});
  // 0x8000 is -32768 as a signed 16-bit number and 32768 as an unsigned one; it must be refused
  // under either reading.
  for (uint16_t count : {uint16_t{0}, uint16_t{5001}, uint16_t{0x8000}}) {
    PlantU16(kMesh + 36, count);
    anim::kRecomputeDeformedNormals(kMesh, kMoved);
    EXPECT_EQ(Normal(0), (std::vector<float>{9, 9, 9})) << count;
  }
  // Three vertices: only the first triangle lies inside the mesh.
  PlantU16(kMesh + 36, 3);
  // With a count of 3 the valid indices are 0 to 2, so (1,3,2) is dropped for its vertex 3 even
  // though all its vertices are flagged as moved.
  anim::kRecomputeDeformedNormals(kMesh, kMoved);
  EXPECT_EQ(Normal(0), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(Normal(3), (std::vector<float>{9, 9, 9}));
  // A triangle whose last vertex alone lies outside is skipped as well: (0, 1, 5).
  PlantU16(kTriangles + 6 * 2 + 0, 0);
  PlantU16(kTriangles + 6 * 2 + 2, 1);
  PlantU16(kTriangles + 6 * 2 + 4, 5);
  anim::kRecomputeDeformedNormals(kMesh, kMoved);
  EXPECT_EQ(Normal(5), (std::vector<float>{9, 9, 9}));
  // Had (0,1,5) been counted, its face normal (0, -12, 12) would add to (0, 0, 4), and vertex 1
  // would read about (0, -0.6, 0.8).
  EXPECT_EQ(Normal(1), (std::vector<float>{0, 0, 1}));
}

}  // namespace
}  // namespace tavo::test
