// A frame of a three-volume level through the scene frame driver against the graphics
// stand-in's draw log: a window in the viewer's volume A looks into volume C, a mirror in the
// seam-linked volume B is met second and left for the frame (one surface a frame). The scene
// walks stand in as one marked draw each (the volume contents, the objects, the surface), so
// the log shows what the driver drew and in which order.
#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_queries_api.h"
#include "motion/camera/camera_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/resources/part_geometry_api.h"
#include "render_scene_driver_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

class SceneFrameDrawLogTest : public SceneDriverTest {
 protected:
  static constexpr uint32_t kDeviceCell = 0x829A45D0;
  static constexpr uint32_t kParams = kWork + 0xF8000;
  static constexpr uint32_t kVertices = kWork + 0xF9000;
  static constexpr uint32_t kTriangleList = 4;

  void SetUp() override {
    SceneDriverTest::SetUp();
    StartCheckingHeaps(16, 16);
    for (uint32_t offset = 0; offset < 124; offset += 4) PlantU32(kParams + offset, 0);
    ASSERT_EQ(vdk::graphics::CreateDevice(0, 1, 0, 1, kParams, kParams + 0x200), 0u);
    device_ = ReadU32(kParams + 0x200);
    PlantU32(kDeviceCell, device_);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);

    ThreeVolumes();
    Link(a_, b_);
    for (uint32_t node : {a_, b_, c_}) {
      outcomes_[VolumeOf(node) + kVolumeMin] = 1;
      PlantU32(node + kNodeBox, VolumeOf(node) + kVolumeMin);  // the node's box: its volume's
    }
    Members(a_, {ObjectNode("a1", 0x0FF00000)});
    Members(b_, {ObjectNode("b1", 0x0FF00000)});
    Members(c_, {ObjectNode("c1", 0x0FF00000)});
    tags_ = {{a_, 1}, {b_, 2}, {c_, 3}};
    for (uint32_t i = 0; i < 112; i += 4) PlantU32(kView + i, 0);
    PlantU32(kView + 8, 720);
    PlantU32(kView + 12, 1280);
    PlantU32(kView + 36, 719);
    PlantU32(kView + 44, 1279);

    PlantViewer();

    // The window: a panel facing the viewer, its destination an object standing in C.
    window_ = Surface("window", 0x40);
    const uint32_t dest = PlacedObjectNode("dest", c_);
    PlantU32(dest + kNodeGlobal, NewTransform(2, 100, 0, 0));
    PlantU32(ReadU32(window_ + kNodePayload) + 12, dest);
    window_mesh_ = Mesh({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}}, {{0, 1, 2}, {1, 3, 2}},
                        {0, 1, 0});
    mirror_ = Surface("mirror", 0x200);
    mirror_mesh_ = Mesh({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}}, {{0, 1, 2}, {1, 3, 2}},
                        {0, 1, 0});

    RegisterDouble<uint32_t(uint32_t)>(0x8211D7F8, [this](uint32_t slot) {
      return slot == 0 ? viewer_node_ : 0u;
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int16_t)>(
        kCollectSurfaces, [this](uint32_t, uint32_t node, uint32_t nodes, uint32_t meshes,
                                 uint32_t count, int16_t capacity) {
          const uint32_t found = node == a_ ? window_ : node == b_ ? mirror_ : 0;
          const uint32_t mesh = node == a_ ? window_mesh_ : mirror_mesh_;
          if (found == 0 || ReadU16(count) >= capacity) return;
          PlantU32(nodes, found);
          PlantU32(meshes, mesh);
          PlantU16(count, 1);
        });
    RegisterDouble<uint32_t(int16_t, uint32_t)>(0x821BD688, [](int16_t, uint32_t) { return 1u; });
    RegisterDouble<void(int16_t, int16_t, uint32_t)>(0x821C1790, [](int16_t, int16_t, uint32_t) {});
    for (uint32_t address : {0x821DDCA8u, 0x821DCD38u, 0x821E1988u})
      RegisterDouble<void()>(address, [] {});
    for (uint32_t address : {0x822F74B0u, 0x822F69A0u})
      RegisterDouble<uint32_t(uint32_t)>(address, [](uint32_t) { return 1u; });
    for (uint32_t address : {0x822F6888u, 0x822F6A30u})
      RegisterDouble<uint32_t()>(address, [] { return 1u; });
    for (uint32_t address : {0x8210EDE0u, 0x822F7558u, 0x8211DAA8u, 0x82196290u})
      RegisterDouble<void(uint32_t)>(address, [](uint32_t) {});
    // The walks: one marked draw each.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDrawSubtreeCulled,
        [this](uint32_t, uint32_t node, uint32_t, uint32_t) { Mark(10 + tags_[node]); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDrawObjectNode, [this](uint32_t, uint32_t node, uint32_t mask, uint32_t) {
          Mark(node == ReadU32(ReadU32(VolumeOf(c_))) ? 23 : 20 + (mask == 0x0F300000 ? 0 : 9));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kDrawSubtreeLit, [this](uint32_t, uint32_t node, uint32_t) { Mark(node == window_ ? 30 : 31); });
  }
  void TearDown() override {
    PlantU32(kDeviceCell, 0);
    while (vdk::graphics::DeviceLog(device_) != nullptr && vdk::graphics::ReleaseDevice(device_)) {
    }
    StopCheckingHeaps(/*expect_no_reports=*/false);
    SceneDriverTest::TearDown();
  }
  uint32_t Surface(const std::string& name, uint32_t type) {
    const uint32_t node = Alloc(128, name);
    PlantU32(node + kNodeType, type);
    PlantU32(node + kNodeGlobal, NewTransform(1));
    PlantU32(node + kNodeLocal, NewTransform(1));
    PlantU32(node + kNodePayload, Alloc(16));
    return node;
  }
  // A draw of 3 x tag vertices from memory.
  void Mark(uint32_t tag) {
    vdk::graphics::DrawVerticesFromMemory(device_, kTriangleList, 3 * tag, kVertices, 12);
  }
  std::vector<uint32_t> Tags() const {
    std::vector<uint32_t> tags;
    for (const vdk::graphics::RecordedDraw& d : vdk::graphics::DeviceLog(device_)->draws) {
      EXPECT_EQ(d.kind, vdk::graphics::DrawKind::kVerticesFromMemory);
      tags.push_back(d.count / 3);
    }
    return tags;
  }
  uint32_t device_ = 0, window_ = 0, window_mesh_ = 0,
           mirror_ = 0, mirror_mesh_ = 0;
  std::map<uint32_t, uint32_t> tags_;
};

TEST_F(SceneFrameDrawLogTest, TheWindowViewThenTheWindowThenTheMainPass) {
  DrawSceneFrame(Vec3Ptr(viewer_), 1, 17, ViewPtr(kView), SceneNodePtr(a_), 0x0F300000);
  // C's contents and object (drawn with the window view's flags), the window itself, then A and
  // B's contents and their objects with the frame's flags; the mirror in B is not drawn.
  EXPECT_EQ(Tags(), (std::vector<uint32_t>{13, 23, 30, 11, 12, 20, 20}));
  EXPECT_EQ(ReadU32(0x82CA9100), 0u);
}

TEST_F(SceneFrameDrawLogTest, AWindowFacingAwayLeavesTheFrameToTheWindowItselfAndTheMainPass) {
  PlantFloat(viewer_ + 4, -5);
  DrawSceneFrame(Vec3Ptr(viewer_), 1, 17, ViewPtr(kView), SceneNodePtr(a_), 0x0F300000);
  EXPECT_EQ(Tags(), (std::vector<uint32_t>{30, 11, 12, 20, 20}));
}

// The same level with ten ground-quad objects standing on flat ground in the viewer's volume A.
// The object drawing stands in as a marked draw followed by its per-object ground hook (for the
// volume node the object stands in), and each quad drawn is a marked draw of its slot (41..50),
// so the log shows every quad drawn right after its object.
class SceneFrameGroundQuadsTest : public SceneFrameDrawLogTest {
 protected:
  static constexpr uint32_t kQuadCount = 0x82CAF800 + 108;
  static constexpr uint32_t kQuadMeshes = 0x82CAF800 + 44;
  // Game object: draw information at +0, class record at +4, volume component at +32; class
  // record: object flags +32, probing byte +41; draw information: quad material +220, half
  // sizes +228 and +232, quad mode +236.
  static constexpr uint32_t kWantsGroundEffect = 0x100, kTakesPartInProbing = 0x4;

  void SetUp() override {
    SceneFrameDrawLogTest::SetUp();
    for (uint32_t b = 0; b < 208; b += 4) PlantU32(0x82CAF800 + b, 0);  // the quad state
    PlantU32(0x82CAF8D0, 0);
    PlantU8(0x82CAF8D4, 0);     // the quad mode switch
    PlantU32(0x82CDF390, 0);    // no height shader
    PlantU8(0x82C3EE8D, 0);     // the scene flag byte: the quad lies on the hit
    RegisterDouble(engine::memory::kEngineAlloc,
                   [this](uint32_t size, uint32_t) { return Alloc(size); });
    RegisterDouble(geometry::kCreateMaterial, [this](uint32_t out) { PlantU32(out, Alloc(0x400)); });
    RegisterDouble(geometry::kSetMaterialColor, [](uint32_t, uint32_t) {});
    RegisterDouble(geometry::kSetMaterialColor2, [](uint32_t, uint32_t) {});
    RegisterDouble(geometry::kSetMaterialFrameNumber, [](uint32_t, uint32_t) {});
    RegisterDouble(resources::kBuildRenderResourcesFromList, [](uint32_t, uint32_t) {});
    RegisterDouble(engine::memory::kGetFirstChannel, [] { return uint8_t{5}; });
    RegisterDouble(engine::memory::kGetSecondChannel, [] { return uint8_t{6}; });
    RegisterDouble(engine::memory::kSelectChannelPair0, [] {});
    RegisterDouble(engine::memory::kSetFirstChannel, [](uint8_t) {});
    RegisterDouble(engine::memory::kSetSecondChannel, [](uint8_t) {});
    SetUpGroundQuads(0, 1);  // the level load's set-up: ten meshes and the shared material

    RegisterDouble(engine::scene::kPushTransformStack, [] { return 1u; });
    RegisterDouble(engine::scene::kPopTransformStack, [] { return 1u; });
    RegisterDouble(motion::camera::kClearRenderContextWord, [] {});
    RegisterDouble(passes::kGetRenderAlpha, [this] { return alpha_; });
    RegisterDouble(passes::kSetRenderAlpha, [this](double a) { alpha_ = static_cast<float>(a); });
    // Flat ground at z = 0: the geometry of the viewer's volume node.
    RegisterDouble(engine::scene::kTraceSceneSegment,
                   [this](engine::scene::Vec3Ptr start, engine::scene::Vec3Ptr delta,
                          engine::scene::NodePtr node, engine::scene::Vec3Ptr point,
                          engine::scene::Vec3Ptr normal, vdk::GuestPtr<vdk::be_u32> surface,
                          vdk::GuestPtr<vdk::be_u32>) -> uint32_t {
                     if (node.address() != a_ || start->z < 0.0f || start->z + delta->z > 0.0f)
                       return 0;
                     point->x = static_cast<float>(start->x);
                     point->y = static_cast<float>(start->y);
                     point->z = 0.0f;
                     normal->x = 0.0f;
                     normal->y = 0.0f;
                     normal->z = 1.0f;
                     *surface = 0;
                     delta->z = -static_cast<float>(start->z);
                     return 1;
                   });
    RegisterDouble(context::kDrawMeshInstance, [this](uint32_t, uint32_t mesh, uint32_t) {
      for (uint32_t slot = 0; slot < 10; ++slot)
        if (ReadU32(kQuadMeshes + 4 * slot) == mesh) Mark(41 + slot);
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDrawObjectNode, [this](uint32_t view, uint32_t node, uint32_t mask, uint32_t) {
          Mark(node == ReadU32(ReadU32(VolumeOf(c_))) ? 23 : 20 + (mask == 0x0F300000 ? 0 : 9));
          // As the object drawing does for an object it draws (one with a game object).
          if (ReadU32(node + kNodePayload) != 0)
            ObjectGroundQuadHook(view, node, engine::objects::GetHandleSceneNode(node), mask);
        });

    // Volume A's members: a1, then the ten quad objects along x.
    std::vector<uint32_t> members{ReadU32(ReadU32(VolumeOf(a_)))};
    for (uint32_t i = 0; i < 10; ++i) members.push_back(QuadObject(i));
    PlantU32(VolumeOf(a_) + kVolumeMembers, 0);
    Members(a_, members);
  }

  // A ground-quad object standing in A at (2i, 3, 0), drawn by the volume object pass.
  uint32_t QuadObject(uint32_t i) {
    const uint32_t node = PlacedObjectNode("quad" + std::to_string(i), a_);
    PlantU32(node + kNodeDrawFlags, 0x0FF00000);
    PlantU32(node + kNodeParent, ReadU32(viewer_node_ + kNodeParent));  // a plain scene node
    PlantU32(node + kNodeGlobal, NewTransform(2, 2.0f * static_cast<float>(i), 3, 0));
    PlantFloat(node + 72, 1.0f);
    const uint32_t object = ReadU32(node + kNodePayload);
    const uint32_t info = Alloc(240);
    const uint32_t class_record = Alloc(48);
    PlantU32(object, info);
    PlantU32(object + 4, class_record);
    PlantU32(class_record + 32, kWantsGroundEffect);
    PlantU8(class_record + 41, kTakesPartInProbing);
    object_flags_[node] = kWantsGroundEffect;
    PlantU32(info + 220, Alloc(0x400));
    PlantFloat(info + 228, 2.0f);
    PlantFloat(info + 232, 1.0f);
    PlantU16(info + 236, 2);
    quads_.push_back(node);
    return node;
  }
  std::vector<uint32_t> quads_;
  float alpha_ = 1.0f;
};

TEST_F(SceneFrameGroundQuadsTest, TheMainPassDrawsEachObjectsQuadRightAfterIt) {
  ResetGroundQuadList();  // the scene drawing, before the views
  DrawSceneFrame(Vec3Ptr(viewer_), 1, 17, ViewPtr(kView), SceneNodePtr(a_), 0x0F300000);
  // C's contents and object and the window as before; in the main pass A's objects: a1 (no
  // ground effect), each quad object followed by its quad in slot order, then B's object.
  std::vector<uint32_t> want{13, 23, 30, 11, 12, 20};
  for (uint32_t slot = 0; slot < 10; ++slot) {
    want.push_back(20);
    want.push_back(41 + slot);
  }
  want.push_back(20);
  EXPECT_EQ(Tags(), want);
  EXPECT_EQ(ReadU16(kQuadCount), 10u);
  for (uint32_t slot = 0; slot < 10; ++slot) {
    EXPECT_EQ(ReadU32(0x82CAF800 + 4 * slot), quads_[slot]) << slot;
    EXPECT_TRUE(IsInGroundQuadList(quads_[slot])) << slot;
    EXPECT_EQ(ReadU16(ReadU32(kQuadMeshes + 4 * slot) + 36), 4u) << slot;  // four corners
  }
}

TEST_F(SceneFrameGroundQuadsTest, ASecondFrameBuildsTheQuadsAgainAfterTheListIsReset) {
  DrawSceneFrame(Vec3Ptr(viewer_), 1, 17, ViewPtr(kView), SceneNodePtr(a_), 0x0F300000);
  // A second view in the same frame draws the quads built already (no new slots).
  DrawSceneFrame(Vec3Ptr(viewer_), 1, 17, ViewPtr(kView), SceneNodePtr(a_), 0x0F300000);
  EXPECT_EQ(ReadU16(kQuadCount), 10u);
  ResetGroundQuadListFrame();  // the next frame's step
  EXPECT_FALSE(IsInGroundQuadList(quads_[0]));
  DrawSceneFrame(Vec3Ptr(viewer_), 1, 17, ViewPtr(kView), SceneNodePtr(a_), 0x0F300000);
  EXPECT_EQ(ReadU16(kQuadCount), 10u);
  std::vector<uint32_t> tags = Tags();
  uint32_t quads = 0;
  for (uint32_t tag : tags) quads += tag >= 41 && tag <= 50 ? 1 : 0;
  EXPECT_EQ(quads, 30u);
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
