// The once-per-frame volume tracking of an object.
//   VolumeComponent: +0 current volume, +8 last position, +0x14 follow node. GameObject: +4
//   descriptor (+0x0C node, +0x28 first-child byte, +0x29 state flags, 0x04 = placed), +0x20
//   volume component. Node: +0 kind, +4 owner, +0x08 first child, +0x0C last child, +0x1C parent,
//   +0x24 global transform (rows from +4, the Z row at +0x24, translation at +0x34).
//   Level volume: +4 descriptor (+0x54 first entry sound, +0x5C count, +0x194 keep-parent byte).
//   Probe offset 0x82005D9C; focus node 0x82BD6D60; volume root word 0x82C07D78.
//   Doubles: TrackVolumeForPoint 0x82284F90, IsObjectKeptOnTeardown 0x821284C8, held by an
//   attachment 0x82132A80, in the engine's object list 0x82131358, ResetUnsharedLinkedObjects
//   0x82127540, EnterVolume 0x8211F8C8, PlaySoundEvent 0x821443D8.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::objects {
namespace {

using scene::test::SceneTest;

// Runs kUpdateObjectVolume on one node whose object, descriptor and volume records are planted by
// hand at fixed addresses. SetUp puts the node under an ordinary parent, gives its object an old
// volume and a last position, and replaces the engine calls with doubles. A test picks the outcome
// through the fixture's fields and a few planted bytes, runs the update, then reads back the
// volume word, the links and the placed bit. Calls with a visible effect go to one shared log, so
// their order is checked as well.
constexpr uint32_t kObject = 0x82A90000;
constexpr uint32_t kDescriptor = 0x82A90100;
constexpr uint32_t kVolumeComponent = 0x82A90200;
constexpr uint32_t kOldVolume = 0x82A91000;
constexpr uint32_t kNewVolume = 0x82A92000;
constexpr uint32_t kNewVolumeDescriptor = 0x82A93000;
constexpr uint32_t kSound = 0x82A94000;

// Uppercase without prefix or padding, so 0x82A92000 gives "82A92000", the form the expected log
// lines are written in. Eight digits and the terminator fit well within the 16 bytes.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

class ObjectVolumeTracking : public SceneTest {
 protected:
  // The base SetUp has to run first, since planting, doubles and NewNode all come from it. The
  // doubles capture this and read the fields when called, so a test can still change the outcome
  // after SetUp.
  void SetUp() override {
    SceneTest::SetUp();
    // The probe distance of 2 scales the Z row (0, 0.5, 1) into an offset of (0, 1, 2).
    PlantFloat(0x82005D9C, 2.0f);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x82284F90, [this](uint32_t from, uint32_t to, uint32_t word) {
          // One entry per call holds both end points, so an empty probes_ proves the tracking was
          // never asked.
          probes_.push_back({ReadFloat(from), ReadFloat(from + 4), ReadFloat(from + 8),
                             ReadFloat(to), ReadFloat(to + 4), ReadFloat(to + 8)});
          // The third argument is both input and output: it arrives holding the current volume. A
          // test that updates repeatedly through this double must therefore put kOldVolume back
          // first.
          EXPECT_EQ(ReadU32(word), kOldVolume);
          // With tracked_ at 0 the word keeps the old volume, which the update takes as no change.
          if (tracked_ != 0) PlantU32(word, tracked_);
        });
    RegisterDouble<uint32_t(uint32_t)>(0x821284C8, [this](uint32_t) { return kept_; });
    RegisterDouble<uint32_t(uint32_t)>(0x82132A80, [this](uint32_t) { return held_; });
    RegisterDouble<uint32_t(uint32_t)>(0x82131358, [this](uint32_t) { return listed_; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x82127540, [this](uint32_t n, uint32_t v, uint32_t o) {
          Log("reset " + Hex(n) + " " + Hex(v) + " " + Hex(o));
        });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x8211F8C8, [this](uint32_t v, uint32_t n) { Log("enter " + Hex(v) + " " + Hex(n)); });
    RegisterDouble<void(int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821443D8, [this](int32_t, int32_t, uint32_t, uint32_t event, uint32_t, uint32_t) {
          // Only the event is logged; the other sound arguments are not checked.
          Log("sound " + Hex(event));
        });

    root_ = NewNode();
    parent_ = NewNode();
    node_ = NewNode();
    PlantU32(0x82C07D78, root_);
    // An ordinary parent distinct from the root makes a relink visible: the parent word then
    // changes from parent_ to root_.
    kLinkNodeAsLastChildScene(parent_, node_);
    PlantU32(node_, 2);
    PlantU32(node_ + 4, kObject);
    const uint32_t global = ReadU32(node_ + 0x24);
    PlantU32(global, 5);
    // The row is deliberately not of unit length: the expected offset (0, 1, 2) holds only if it
    // is used as it stands, without normalising.
    PlantFloat(global + 0x24, 0.0f);  // Z row (0, 0.5, 1)
    PlantFloat(global + 0x28, 0.5f);
    PlantFloat(global + 0x2C, 1.0f);
    PlantFloat(global + 0x04, 1.0f);  // X row (1, 0, 0)
    // Rows lie 16 bytes apart from +4, so the Y row starts at +0x14 and its second element is at
    // +0x18.
    PlantFloat(global + 0x18, 1.0f);  // Y row (0, 1, 0)
    PlantFloat(global + 0x34, 10.0f);
    PlantFloat(global + 0x38, 20.0f);
    PlantFloat(global + 0x3C, 30.0f);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kObject + 0x20, kVolumeComponent);
    PlantU32(kDescriptor + 0x0C, node_);
    // The placed bit 0x04 plus two others: a result of 0x03 shows that just the placed bit was
    // cleared.
    PlantU8(kDescriptor + 0x29, 0x07);
    PlantU32(kVolumeComponent, kOldVolume);
    PlantFloat(kVolumeComponent + 8, 1.0f);
    PlantFloat(kVolumeComponent + 12, 2.0f);
    PlantFloat(kVolumeComponent + 16, 3.0f);
    PlantU32(kNewVolume + 4, kNewVolumeDescriptor);
    PlantU32(kNewVolumeDescriptor + 0x54, kSound);
    PlantU32(kNewVolumeDescriptor + 0x5C, 1);
    // The entry's first word names the volume being left, the second the event that appears in the
    // log.
    PlantU32(kSound, kOldVolume);
    PlantU32(kSound + 4, 0x82A95000);
  }
  // Lets the tests link by plain address, as the scene function takes node pointers.
  void kLinkNodeAsLastChildScene(uint32_t parent, uint32_t node) {
    scene::kLinkNodeAsLastChild(scene::NodePtr(parent), scene::NodePtr(node));
  }
  void Log(std::string line) { log_.push_back(std::move(line)); }
  std::vector<float> LastPosition() const {
    return {ReadFloat(kVolumeComponent + 8), ReadFloat(kVolumeComponent + 12),
            ReadFloat(kVolumeComponent + 16)};
  }

  uint32_t root_ = 0, parent_ = 0, node_ = 0;
  // Zero in all four is the quiet default: no new volume, not kept, not held and not in the object
  // list.
  uint32_t tracked_ = 0, kept_ = 0, held_ = 0, listed_ = 0;
  std::vector<std::vector<float>> probes_;
  std::vector<std::string> log_;
};

// No double reports a change here, yet the last position must still move on, or the next probe
// would start from a stale point.
TEST_F(ObjectVolumeTracking, StayingOnlyRemembersThePosition) {
  kUpdateObjectVolume(NodePtr(node_));
  // Probed one offset (2) along the Z axis (0, 0.5, 1) from the last and the world position.
  EXPECT_EQ(probes_, (std::vector<std::vector<float>>{{1.0f, 3.0f, 5.0f, 10.0f, 21.0f, 32.0f}}));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(kVolumeComponent), kOldVolume);
  EXPECT_EQ(LastPosition(), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(ReadU32(node_ + 0x1C), parent_);
}

TEST_F(ObjectVolumeTracking, AChangeRelinksUnderTheRootAndEntersTheVolume) {
  tracked_ = kNewVolume;
  PlantU32(0x82BD6D60, node_);  // the focus node: entry sounds play
  // Being in the object list is what brings the reset call, logged last with the node, the new
  // volume and the old one.
  listed_ = 1;
  kUpdateObjectVolume(NodePtr(node_));
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "sound 82A95000", "enter " + Hex(kNewVolume) + " " + Hex(node_),
                      "reset " + Hex(node_) + " " + Hex(kNewVolume) + " " + Hex(kOldVolume)}));
  EXPECT_EQ(ReadU32(kVolumeComponent), kNewVolume);
  EXPECT_EQ(ReadU32(node_ + 0x1C), root_);
  EXPECT_EQ(ReadU32(root_ + 0x0C), node_);  // as the last child
  EXPECT_EQ(ReadU32(parent_ + 0x10), 0u);
  EXPECT_EQ(ReadU8(kDescriptor + 0x29), 0x03);  // placed bit cleared
  EXPECT_EQ(LastPosition(), (std::vector<float>{10.0f, 20.0f, 30.0f}));
}

// Neither the focus node nor listed_ is set, so the log holds the enter call alone, without sound
// or reset.
TEST_F(ObjectVolumeTracking, TheFirstChildByteLinksAtTheFront) {
  tracked_ = kNewVolume;
  const uint32_t other = NewNode();
  // The root needs a child beforehand; with the node as its only child, front and back would look
  // the same.
  kLinkNodeAsLastChildScene(root_, other);
  PlantU8(kDescriptor + 0x28, 1);
  kUpdateObjectVolume(NodePtr(node_));
  EXPECT_EQ(ReadU32(root_ + 0x08), node_);
  EXPECT_EQ(ReadU32(root_ + 0x0C), other);
  EXPECT_EQ(log_, (std::vector<std::string>{"enter " + Hex(kNewVolume) + " " + Hex(node_)}));
}

// Each of the three reasons is enough alone to keep the parent and the placed bit, but the object
// still changes volume and enters it.
TEST_F(ObjectVolumeTracking, KeptHeldOrKeepingVolumesLeaveTheParent) {
  struct Case {
    uint32_t kept, held;
    uint8_t keep_byte;
  };
  for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}}) {
    // The trace number shows the case as digits: 100 for kept, 10 for held, 1 for the keep byte.
    SCOPED_TRACE(c.kept * 100 + c.held * 10 + c.keep_byte);
    tracked_ = kNewVolume;
    kept_ = c.kept;
    held_ = c.held;
    PlantU8(kNewVolumeDescriptor + 0x194, c.keep_byte);
    // The previous case left the new volume here; without this reset the next one would see no
    // change and fail the tracking double's check.
    PlantU32(kVolumeComponent, kOldVolume);
    log_.clear();
    kUpdateObjectVolume(NodePtr(node_));
    EXPECT_EQ(ReadU32(node_ + 0x1C), parent_);
    EXPECT_EQ(ReadU8(kDescriptor + 0x29), 0x07);
    EXPECT_EQ(ReadU32(kVolumeComponent), kNewVolume);
    EXPECT_EQ(log_, (std::vector<std::string>{"enter " + Hex(kNewVolume) + " " + Hex(node_)}));
  }
}

TEST_F(ObjectVolumeTracking, OnlyAKeepParentByteOfOneKeepsTheParent) {
  tracked_ = kNewVolume;
  // Any nonzero value would pass a plain truth test; 2 shows that the byte is compared with 1.
  PlantU8(kNewVolumeDescriptor + 0x194, 2);
  kUpdateObjectVolume(NodePtr(node_));
  EXPECT_EQ(ReadU32(node_ + 0x1C), root_);
  EXPECT_EQ(ReadU8(kDescriptor + 0x29), 0x03);
}

TEST_F(ObjectVolumeTracking, AFollowerTakesTheFollowedObjectsVolume) {
  constexpr uint32_t kFollowed = 0x82A96000;
  constexpr uint32_t kFollowedObject = 0x82A96100;
  constexpr uint32_t kFollowedVolume = 0x82A96200;
  // The volume is reached from the followed node through its owner and that object's volume
  // component to the component's first word.
  PlantU32(kFollowed + 4, kFollowedObject);
  PlantU32(kFollowedObject + 0x20, kFollowedVolume);
  PlantU32(kFollowedVolume, kNewVolume);
  PlantU32(kVolumeComponent + 0x14, kFollowed);
  // Keeps the node under its parent, so this test is about where the volume comes from and not
  // about relinking.
  PlantU8(kNewVolumeDescriptor + 0x194, 1);
  kUpdateObjectVolume(NodePtr(node_));
  EXPECT_TRUE(probes_.empty());
  EXPECT_EQ(ReadU32(kVolumeComponent), kNewVolume);

  // Drops what the first update logged, so the empty log below speaks for the second one alone.
  log_.clear();
  PlantU32(kFollowedObject + 0x20, 0);  // the followed object has no volume: nothing changes
  kUpdateObjectVolume(NodePtr(node_));
  EXPECT_EQ(ReadU32(kVolumeComponent), kNewVolume);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(LastPosition(), (std::vector<float>{10.0f, 20.0f, 30.0f}));
}

}  // namespace
}  // namespace tavo::engine::objects
