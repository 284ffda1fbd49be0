// Bounding-volume objects: the module's start-up, sphere meshes made, set and read, boxes and
// spheres created into a cell, copies to a sphere, and a block freed on the first channel.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/spatial/spatial_api.h"
#include "script/errors/errors_api.h"
#include "support/log_capture.h"

namespace tavo::render::spatial::test {
namespace {

// Literal layout: the default material word 0x82C9BE88; sphere record +0 centre, +12 radius; box
// +0 minimum, +12 maximum.
constexpr uint32_t kDefaultMaterial = 0x82C9BE88;
// The scratch slots do not overlap: a vector takes 12 bytes in a 16-byte slot, and the sphere at
// +0x60 takes 16.
constexpr uint32_t kCell = kScratch, kIn = kScratch + 0x10, kIn2 = kScratch + 0x20;
constexpr uint32_t kOutCentre = kScratch + 0x40, kOutRadius = kScratch + 0x50;
constexpr uint32_t kSphere = kScratch + 0x60;

class VolumeObjectsTest : public SpatialTest {
 protected:
  void SetUp() override {
    SpatialTest::SetUp();
    // The returned 12 is the module id the start-up has to store; the count shows how often it
    // asked for one.
    RegisterDouble(script::errors::kInitErrorRecords, [this] {
      ++assigned_;
      return static_cast<uint8_t>(12);
    });
    RegisterDouble(core::kSetRenderMemoryChannel,
                   [this](uint8_t channel) { channels_.push_back(channel); });
    // Each call plants a different handle at the address it is given, 0x4D000001 first and then
    // 0x4D000002, and records that address.
    RegisterDouble(geometry::kCreateMaterial, [this](uint32_t out) {
      created_.push_back(out);
      PlantU32(out, 0x4D000000 + static_cast<uint32_t>(created_.size()));
    });
    // Gives sphere meshes a default material to take without running CreateDefaultVolumeMaterial
    // first.
    PlantU32(kDefaultMaterial, 0x4D000001);
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  // Reads the mesh's sphere back as centre x, y, z and radius. The centre is preset to -7 so that
  // a call which leaves it unwritten shows; the radius has no such preset.
  std::vector<float> SphereOf(MeshPtr mesh) {
    PlantVector(kOutCentre, -7, -7, -7);
    GetSphereMeshSphere(Vec3Ptr(kOutCentre), vdk::GuestPtr<vdk::be_f32>(kOutRadius), mesh);
    std::vector<float> v = ReadFloats(kOutCentre, 3);
    v.push_back(ReadFloat(kOutRadius));
    return v;
  }
  int assigned_ = 0;
  std::vector<uint8_t> channels_;
  std::vector<uint32_t> created_;
};

TEST_F(VolumeObjectsTest, StartUpAssignsTheModuleOnceAndClearsTheChannelEachTime) {
  // 0xFF marks the id as not assigned yet. The first start-up replaces it with 12, so the second
  // one skips the registration but still sets the channel to 0xFF.
  PlantU8(kModuleIdByte, 0xFF);
  InitSpatialModule();
  InitSpatialModule();
  EXPECT_EQ(assigned_, 1);
  EXPECT_EQ(ReadU8(kModuleIdByte), 12);
  EXPECT_EQ(channels_, (std::vector<uint8_t>{0xFF, 0xFF}));
  CreateDefaultVolumeMaterial();
  CreateDefaultVolumeMaterial();
  // Unlike the module id, the material has no guard: the second call creates again into the same
  // word.
  EXPECT_EQ(created_, (std::vector<uint32_t>{kDefaultMaterial, kDefaultMaterial}));
}

TEST_F(VolumeObjectsTest, SphereMeshes) {
  const MeshPtr mesh = CreateSphereMesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(ReadU16(mesh.address() + kVertexCount), 1);
  // kKinds holds the address of a halfword table, and its first entry is 7 for a sphere mesh.
  EXPECT_EQ(ReadU16(ReadU32(mesh.address() + kKinds)), 7);
  EXPECT_EQ(SphereOf(mesh), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(GetSphereElementMaterial(mesh, 0, 0), 0x4D000001u);
  PlantU32(kDefaultMaterial, 0x4D000002);  // a later material leaves the mesh's
  EXPECT_EQ(GetSphereElementMaterial(mesh, 0, 0), 0x4D000001u);

  PlantVector(kSphere, 1, 2, 3);
  PlantFloat(kSphere + 12, 4);
  SetSphereMeshFromSphere(mesh, SpherePtr(kSphere));
  EXPECT_EQ(SphereOf(mesh), (std::vector<float>{1, 2, 3, 4}));

  PlantVector(kIn, 5, 6, 7);
  SetSphereMeshSphere(Vec3Ptr(kIn), 8, mesh);
  EXPECT_EQ(SphereOf(mesh), (std::vector<float>{5, 6, 7, 8}));

  // Starts after the valid calls, so the trap line can come only from the null sphere below. The
  // trap logs and returns, and the mesh keeps its earlier values.
  tavo::test::LogCapture capture;
  SetSphereMeshFromSphere(mesh, SpherePtr(0));
  EXPECT_TRUE(capture.Contains("tw/td trap hit (type 22)"));
  EXPECT_EQ(SphereOf(mesh), (std::vector<float>{5, 6, 7, 8}));

  CopySphereMeshToSphere(mesh, SpherePtr(kSphere));
  EXPECT_EQ(ReadFloats(kSphere, 4), (std::vector<float>{5, 6, 7, 8}));
  CopySphereMeshToSphere(mesh, SpherePtr(0));  // nothing to write
}

TEST_F(VolumeObjectsTest, TheCentreIsTheVertexTheElementNames) {
  const uint32_t mesh = PlantMesh(3, 1);
  const uint32_t part = PlantPart(mesh, 0, 7, 8);
  // The part's first word is the address of its elements. In an element, the float at +0 is the
  // radius and the halfword at +8 picks the vertex used as centre.
  const uint32_t elements = Take(3 * 12);
  PlantU32(part, elements);
  PlantU16(part + 4, 1);
  PlantVertex(mesh, 2, 9, 8, 7);
  PlantFloat(elements, 1.5f);
  PlantU16(elements + 8, 2);
  EXPECT_EQ(SphereOf(MeshPtr(mesh)), (std::vector<float>{9, 8, 7, 1.5f}));
  PlantU16(elements + 8, 3);  // past the vertices: the centre is left unwritten
  // The radius does not depend on the vertex, so it is still delivered while the centre keeps the
  // -7 preset.
  EXPECT_EQ(SphereOf(MeshPtr(mesh)), (std::vector<float>{-7, -7, -7, 1.5f}));
}

TEST_F(VolumeObjectsTest, VolumesIntoACell) {
  PlantVector(kIn, 1, 1, 1);
  PlantVector(kIn2, 0, 0, 0);
  // The larger corner is passed first, yet the box must hold its minimum first.
  CreateBoundingBoxFromCorners(kCell, Vec3Ptr(kIn), Vec3Ptr(kIn2));
  const uint32_t box = ReadU32(kCell);
  ASSERT_NE(box, 0u);
  EXPECT_EQ(ReadFloats(box, 6), (std::vector<float>{0, 0, 0, 1, 1, 1}));

  PlantVector(kIn, 3, 4, 5);
  // Reuses the cell: the sphere's address replaces the box's there, and the box itself is not
  // released.
  CreateBoundingSphereAt(kCell, Vec3Ptr(kIn), 6);
  const uint32_t sphere = ReadU32(kCell);
  ASSERT_NE(sphere, box);
  EXPECT_EQ(ReadFloats(sphere, 4), (std::vector<float>{3, 4, 5, 6}));

  FreeVolumeBlock(sphere);
  // One release in total, so overwriting the cell freed nothing and the sphere's block was freed
  // once.
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(releases_[0].block, sphere);
}

TEST_F(VolumeObjectsTest, ABoxThatCouldNotBeHadAssertsAndIsNotWritten) {
  // The count of allocations so far is the index of the next one, so the box's own allocation is
  // the one that fails.
  fail_at_ = allocations_.size();
  tavo::test::LogCapture capture;
  PlantVector(kIn, 1, 1, 1);
  CreateBoundingBoxFromCorners(kCell, Vec3Ptr(kIn), Vec3Ptr(kIn));
  EXPECT_EQ(ReadU32(kCell), 0u);
  EXPECT_TRUE(capture.Contains("tw/td trap hit (type 22)"));
}

TEST_F(VolumeObjectsTest, RenderResourcesAreBuiltByTheRenderer) {
  std::vector<uint32_t> calls;
  RegisterDouble(resources::kBuildRenderResourcesFromList, [&](uint32_t owner, uint32_t flags) {
    calls.push_back(owner);
    calls.push_back(flags);
  });
  // The address is just a value to pass on: the double reads nothing there and records it with the
  // flags, which must be 0.
  BuildMeshRenderResources(MeshPtr(0x82650000));
  EXPECT_EQ(calls, (std::vector<uint32_t>{0x82650000, 0}));
}

}  // namespace
}  // namespace tavo::render::spatial::test
