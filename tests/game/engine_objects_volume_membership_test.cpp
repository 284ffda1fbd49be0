// An object's volume membership. Object: +4 descriptor (+0x28 head-of-list byte), +0x1C light
// component (+0x2C light, +0x34 list node), +0x20 volume component (+0 volume, +4 list node). The
// level root's cell 0x82C060A4; node +4 owner, +8 first child, +16 child count, +20 next sibling.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

inline constexpr uint32_t kRootCell = 0x82C060A4;

class VolumeMembershipTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    auto log2 = [this](std::string name) {
      return [this, name](uint32_t a, uint32_t b) { Note(name + " " + Hex(a) + " " + Hex(b)); };
    };
    auto log1 = [this](std::string name) {
      return [this, name](uint32_t a) { Note(name + " " + Hex(a)); };
    };
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82284E18, [this](uint32_t root, uint32_t p) {
      Note("find " + Hex(root) + " " + Hex(p));
      return found_;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82284D20, log2("owner"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x82284D60, log2("light owner"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x82285330, log2("head"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x82285258, log2("tail"));
    RegisterDouble<void(uint32_t)>(0x822851D0, log1("unlink"));
    RegisterDouble<void(uint32_t)>(0x82285408, log1("unlink light"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x8211F690, log2("relink light"));

    root_ = Allocate(128);
    PlantU32(kRootCell, root_);
    for (uint32_t i = 0; i < 3; ++i) {
      children_[i] = Allocate(128);
      PlantU32(children_[i] + 4, 0x82392000 + 0x200 * i);  // its volume
      if (i > 0) PlantU32(children_[i - 1] + 20, children_[i]);
    }
    PlantU32(root_ + 8, children_[0]);
    PlantU32(root_ + 16, 3);

    object_ = NewObject();
    node_ = NewObjectNode(object_);
    descriptor_ = Allocate(100);
    volume_ = Allocate(28);
    PlantU32(object_ + 4, descriptor_);
    PlantU32(object_ + 0x20, volume_);
    PlantU32(volume_ + 4, 0x82390010);  // its list node
  }
  void AddLight() {
    light_ = Allocate(64);
    PlantU32(light_ + 0x2C, 0x82390100);
    PlantU32(light_ + 0x34, 0x82390020);
    PlantU32(object_ + 0x1C, light_);
  }

  uint32_t found_ = 0;
  uint32_t root_ = 0, children_[3] = {}, object_ = 0, node_ = 0, descriptor_ = 0, volume_ = 0,
           light_ = 0;
};

TEST_F(VolumeMembershipTest, PlacedInTheVolumeOfThePositionOrTheLastChild) {
  const uint32_t position = Allocate(12);
  AddLight();
  found_ = 0x82391000;
  kPlaceObjectInVolume(NodePtr(node_), vdk::GuestPtr<transform::Vector3>(position));
  EXPECT_EQ(ReadU32(volume_), 0x82391000u);
  EXPECT_EQ(log_, (Log{"find " + Hex(root_) + " " + Hex(position), "owner 82390010 " + Hex(node_),
                       "light owner 82390020 82390100", "unlink 82390010", "tail 82391000 82390010",
                       "relink light 82391000 " + Hex(node_)}));
  log_.clear();
  found_ = 0;  // outside every volume: the root's last child
  PlantU8(descriptor_ + 0x28, 1);
  kPlaceObjectInVolume(NodePtr(node_), vdk::GuestPtr<transform::Vector3>(position));
  EXPECT_EQ(ReadU32(volume_), children_[2]);
  EXPECT_EQ(log_[4], "head " + Hex(children_[2]) + " 82390010");
}

TEST_F(VolumeMembershipTest, NothingIsFiledWithoutAVolumeComponentOrAVolume) {
  const uint32_t position = Allocate(12);
  PlantU32(root_ + 8, 0);
  PlantU32(root_ + 16, 0);
  PlantU32(volume_, 0x1234);
  kPlaceObjectInVolume(NodePtr(node_), vdk::GuestPtr<transform::Vector3>(position));
  EXPECT_EQ(ReadU32(volume_), 0x1234u);
  EXPECT_EQ(log_, (Log{"find " + Hex(root_) + " " + Hex(position)}));
  log_.clear();
  PlantU32(object_ + 0x20, 0);
  kPlaceObjectInVolume(NodePtr(node_), vdk::GuestPtr<transform::Vector3>(position));
  kEnterVolume(0x82391000, node_);
  kReleaseNodeLinks(node_);
  kReleaseNodeLinks(NewObjectNode(0));
  EXPECT_TRUE(log_.empty());
}

// An object whose component word names memory that holds nothing is neither filed, entered nor
// taken out: nothing is called, nothing written.
TEST_F(VolumeMembershipTest, AComponentWordNamingNoMemoryFilesNothing) {
  const uint32_t position = Allocate(12);
  PlantU32(object_ + 0x20, 0x00100000);
  found_ = 0x82391000;
  kPlaceObjectInVolume(NodePtr(node_), vdk::GuestPtr<transform::Vector3>(position));
  kEnterVolume(0x82391000, node_);
  kReleaseNodeLinks(node_);
  EXPECT_TRUE(log_.empty());
}

// Outside every volume, with a last child that holds no volume (a volume node whose volume the
// level data left out): nothing is filed, the component keeps its volume.
TEST_F(VolumeMembershipTest, ALastChildWithoutAVolumeFilesNothing) {
  const uint32_t position = Allocate(12);
  PlantU32(children_[2] + 4, 0);
  PlantU32(volume_, 0x1234);
  kPlaceObjectInVolume(NodePtr(node_), vdk::GuestPtr<transform::Vector3>(position));
  EXPECT_EQ(ReadU32(volume_), 0x1234u);
  EXPECT_EQ(log_, (Log{"find " + Hex(root_) + " " + Hex(position)}));
}

TEST_F(VolumeMembershipTest, ReleaseUnlinksTheObjectAndItsLightButKeepsTheVolume) {
  PlantU32(volume_, 0x82391000);
  kReleaseNodeLinks(node_);
  EXPECT_EQ(log_, (Log{"unlink 82390010"}));
  log_.clear();
  AddLight();
  kReleaseNodeLinks(node_);
  EXPECT_EQ(log_, (Log{"unlink 82390010", "unlink light 82390020"}));
  EXPECT_EQ(ReadU32(volume_), 0x82391000u);
}

}  // namespace
}  // namespace tavo::engine::objects::test
