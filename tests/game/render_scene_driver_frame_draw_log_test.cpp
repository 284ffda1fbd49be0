// A frame of a three-volume level through the scene frame driver against the graphics
// stand-in's draw log: a window in the viewer's volume A looks into volume C, a mirror in the
// seam-linked volume B is met second and left for the frame (one surface a frame). The scene
// walks stand in as one marked draw each (the volume contents, the objects, the surface), so
// the log shows what the driver drew and in which order.
#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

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

}  // namespace
}  // namespace tavo::render::scene_driver::test
