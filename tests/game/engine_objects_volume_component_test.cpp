// The volume component: creation, attachment, slot and field accessors, reset by mode, following
// another node, the focus node and the entry sounds.
//   VolumeComponent (28 bytes): +0 current volume, +4 list node, +8/+0xC/+0x10 last position,
//   +0x14 follow node, +0x18 the handed-out word. GameObject: +0 animation component (its local
//   transform at +0x18, the translation row at +0x4C), +4 descriptor (+0x0C node), +0x1C light
//   (+0x2C renderer light, +0x34 list node), +0x20 volume component. Node: +0 kind, +4 owner,
//   +0x24 global transform (translation at +0x34).
//   Level volume: +4 descriptor (+0x54 first entry sound, +0x5C count); entry sound: +0 from,
//   +4 event, +8 next. Focus node 0x82BD6D60, emitter key 0x828373F4.
//   Doubles: NewVolumeListNode 0x82284CE8, SetVolumeListNodeOwner 0x82284D20,
//   SetLightListNodeOwner 0x82284D60, PlaceObjectInVolume 0x8211FB58, EnterVolume 0x8211F8C8,
//   PushPhaseForObject 0x82103898, PopMemoryPhase 0x82103440, PlaySoundEvent 0x821443D8,
//   RaiseError 0x82296510.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::objects {
namespace {

using scene::test::SceneTest;

constexpr uint32_t kObject = 0x82A70000;
constexpr uint32_t kAnimation = 0x82A70100;
constexpr uint32_t kDescriptor = 0x82A70300;
constexpr uint32_t kVolumeComponent = 0x82A70400;
constexpr uint32_t kNode = 0x82A70500;
constexpr uint32_t kGlobal = 0x82A70600;
constexpr uint32_t kLight = 0x82A70700;
constexpr uint32_t kListNode = 0x82A70800;
constexpr uint32_t kNewListNode = 0x82A70900;

class ObjectVolumeComponent : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    RegisterDouble<uint32_t()>(0x82284CE8, [] { return kNewListNode; });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82284D20, [this](uint32_t n, uint32_t o) {
      Log("volume owner " + Hex(n) + " " + Hex(o));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82284D60, [this](uint32_t n, uint32_t o) {
      Log("light owner " + Hex(n) + " " + Hex(o));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8211FB58, [this](uint32_t node, uint32_t p) {
      Log("place " + Hex(node) + " " + Hex(p) + " " + std::to_string(ReadFloat(p)));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8211F8C8, [this](uint32_t v, uint32_t node) {
      Log("enter " + Hex(v) + " " + Hex(node));
    });
    RegisterDouble<void(uint32_t)>(0x82103898, [this](uint32_t o) { Log("push " + Hex(o)); });
    RegisterDouble<void()>(0x82103440, [this] { Log("pop"); });
    RegisterDouble<void(int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821443D8,
        [this](int32_t a, int32_t b, uint32_t key, uint32_t event, uint32_t c, uint32_t d) {
          EXPECT_EQ(a, -1);
          EXPECT_EQ(b, -1);
          EXPECT_EQ(c, 0u);
          EXPECT_EQ(d, 0u);
          Log("sound " + Hex(key) + " " + Hex(event));
        });
    RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x82296510, [this](uint16_t, uint8_t, uint32_t, uint16_t code, uint32_t, uint32_t, uint32_t,
                           uint32_t) { Log("error " + std::to_string(code)); });
    RegisterDouble<void(uint32_t)>(0x82296400, [](uint32_t) {});

    PlantU32(kObject, kAnimation);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kObject + 0x20, kVolumeComponent);
    PlantU32(kDescriptor + 0x0C, kNode);
    PlantU32(kNode, 2);
    PlantU32(kNode + 4, kObject);
    PlantU32(kNode + 0x24, kGlobal);
    PlantFloat(kAnimation + 0x4C, 1.0f);  // the animation's position
    PlantFloat(kAnimation + 0x50, 2.0f);
    PlantFloat(kAnimation + 0x54, 3.0f);
    PlantFloat(kGlobal + 0x34, 7.0f);  // the world position
    PlantFloat(kGlobal + 0x38, 8.0f);
    PlantFloat(kGlobal + 0x3C, 9.0f);
    PlantU32(kVolumeComponent, 0x82A71000);
    PlantU32(kVolumeComponent + 4, kListNode);
    PlantU32(kVolumeComponent + 0x14, 0x82A72000);  // following a node
  }
  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
  }
  void Log(std::string line) { log_.push_back(std::move(line)); }
  std::vector<float> LastPosition() const {
    return {ReadFloat(kVolumeComponent + 8), ReadFloat(kVolumeComponent + 12),
            ReadFloat(kVolumeComponent + 16)};
  }

  std::vector<std::string> log_;
};

TEST_F(ObjectVolumeComponent, CreationAttachmentAndSlot) {
  EXPECT_EQ(kGetVolumeComponentSize(), 28u);  // the word at +0x18 included
  PlantU32(kObject + 0x20, 0);
  kAttachVolumeComponent(ObjectPtr(kObject));
  const uint32_t created = ReadU32(kObject + 0x20);
  ASSERT_NE(created, 0u);
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{28, 0}}));
  EXPECT_EQ(ReadU32(created + 4), kNewListNode);
  EXPECT_EQ(ReadU32(created), 0u);
  EXPECT_EQ(ReadU32(created + 0x14), 0u);
  EXPECT_EQ(kGetVolumeComponentField18(VolumePtr(created)), created + 0x18);

  kAttachVolumeComponent(ObjectPtr(kObject));  // filled: reported, kept
  kAttachVolumeComponent(ObjectPtr(0));
  EXPECT_EQ(ReadU32(kObject + 0x20), created);
  EXPECT_EQ(log_, (std::vector<std::string>{"error 13", "error 14"}));
  kClearVolumeComponentSlot(ObjectPtr(kObject));
  EXPECT_EQ(ReadU32(kObject + 0x20), 0u);
}

TEST_F(ObjectVolumeComponent, CurrentVolumeOfANode) {
  EXPECT_EQ(kGetObjectCurrentVolume(kNode), 0x82A71000u);
  PlantU32(kNode, 1);
  EXPECT_EQ(kGetObjectCurrentVolume(kNode), 0u);
  PlantU32(kNode, 2);
  PlantU32(kObject + 0x20, 0);
  EXPECT_EQ(kGetObjectCurrentVolume(kNode), 0u);
}

TEST_F(ObjectVolumeComponent, ResetModesPlaceTheObject) {
  struct Case {
    uint32_t mode;
    uint32_t volume_after;
    std::vector<std::string> calls;
  };
  const std::string push = "push " + Hex(kObject);
  const std::string place = "place " + Hex(kNode) + " " + Hex(kAnimation + 0x4C) + " 1.000000";
  const Case cases[] = {
      {0, 0x82A71000, {push, "pop"}},        {1, 0, {push, place, "pop"}},
      {2, 0x82A71000, {push, place, "pop"}}, {4, 0x82A71000, {push, place, "pop"}},
      {6, 0x82A71000, {push, "pop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    log_.clear();
    PlantU32(kVolumeComponent, 0x82A71000);
    PlantU32(kVolumeComponent + 0x14, 0x82A72000);
    kResetVolumeComponent(ObjectPtr(kObject), c.mode);
    EXPECT_EQ(log_, c.calls);
    EXPECT_EQ(ReadU32(kVolumeComponent), c.volume_after);
    const bool placed = c.calls.size() == 3;
    EXPECT_EQ(ReadU32(kVolumeComponent + 0x14), placed ? 0u : 0x82A72000u);
    if (placed) {
      EXPECT_EQ(LastPosition(), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    }
  }
}

TEST_F(ObjectVolumeComponent, SpawnResetEntersTheCurrentVolumeAgain) {
  PlantU32(kObject + 0x1C, kLight);
  PlantU32(kLight + 0x2C, 0x82A73000);
  PlantU32(kLight + 0x34, 0x82A73100);
  kResetVolumeComponent(ObjectPtr(kObject), 5);
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "push " + Hex(kObject), "enter " + Hex(0x82A71000) + " " + Hex(kNode),
                      "volume owner " + Hex(kListNode) + " " + Hex(kNode),
                      "light owner " + Hex(0x82A73100) + " " + Hex(0x82A73000), "pop"}));
  EXPECT_EQ(LastPosition(), (std::vector<float>{7.0f, 8.0f, 9.0f}));
  EXPECT_EQ(ReadU32(kVolumeComponent + 0x14), 0u);
}

TEST_F(ObjectVolumeComponent, ResetWithoutANodeOrAComponentPlacesNothing) {
  PlantU32(kDescriptor + 0x0C, 0);
  kResetVolumeComponent(ObjectPtr(kObject), 5);
  kResetVolumeComponent(ObjectPtr(kObject), 2);
  PlantU32(kObject + 0x20, 0);
  kResetVolumeComponent(ObjectPtr(kObject), 2);
  const std::string push = "push " + Hex(kObject);
  EXPECT_EQ(log_, (std::vector<std::string>{push, "pop", push, "pop", push, "error 15", "pop"}));
}

// The component word comes from the level data: one naming memory the game never committed is
// reset in no mode, and the reset writes nothing through it.
TEST_F(ObjectVolumeComponent, AComponentWordNamingNoMemoryIsResetInNoMode) {
  PlantU32(kObject + 0x20, 0x00100000);
  const std::string push = "push " + Hex(kObject);
  for (uint32_t mode = 0; mode <= 6; ++mode) {
    log_.clear();
    kResetVolumeComponent(ObjectPtr(kObject), mode);
    EXPECT_EQ(log_, (std::vector<std::string>{push, "pop"})) << mode;
  }
}

// The same word read by the component's other readers: none reads or writes through it (the
// current volume is none, following places nothing, the frame's update tracks nothing).
TEST_F(ObjectVolumeComponent, AComponentWordNamingNoMemoryIsReadByNoReader) {
  for (const uint32_t word : {0x00100000u, 0xFFFFFFF0u}) {
    SCOPED_TRACE(Hex(word));
    PlantU32(kObject + 0x20, word);
    log_.clear();
    EXPECT_EQ(kGetObjectCurrentVolume(kNode), 0u);
    EXPECT_EQ(GetHandleSceneNode(kNode), 0u);
    kSetVolumeFollowNode(NodePtr(kNode), NodePtr(0));
    kUpdateObjectVolume(NodePtr(kNode));
    EXPECT_TRUE(log_.empty());
  }
}

TEST_F(ObjectVolumeComponent, EventsOneToFiveReleaseThePlacedObjectsLinks) {
  RegisterDouble<void(uint32_t)>(0x8211F720, [this](uint32_t n) { Log("release " + Hex(n)); });
  for (int32_t event : {-1, 0, 1, 3, 5, 6})
    kReleaseVolumeLinks(ObjectPtr(kObject), event);
  const std::string release = "release " + Hex(kNode);
  EXPECT_EQ(log_, (std::vector<std::string>{release, release, release}));
  log_.clear();
  PlantU32(kDescriptor + 0x0C, 0);  // not placed
  kReleaseVolumeLinks(ObjectPtr(kObject), 3);
  EXPECT_TRUE(log_.empty());
  kReleaseVolumeLinks(ObjectPtr(0), 3);
  PlantU32(kObject + 0x20, 0);
  kReleaseVolumeLinks(ObjectPtr(kObject), 3);
  EXPECT_EQ(log_, (std::vector<std::string>{"error 14", "error 15"}));
}

TEST_F(ObjectVolumeComponent, FollowingAndStoppingToFollow) {
  kSetVolumeFollowNode(NodePtr(kNode), NodePtr(0x82A74000));
  EXPECT_EQ(ReadU32(kVolumeComponent + 0x14), 0x82A74000u);
  EXPECT_TRUE(log_.empty());
  kSetVolumeFollowNode(NodePtr(kNode), NodePtr(0));
  EXPECT_EQ(ReadU32(kVolumeComponent + 0x14), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + Hex(kNode) + " " + Hex(kAnimation + 0x4C) +
                                            " 1.000000"}));
  EXPECT_EQ(LastPosition(), (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST_F(ObjectVolumeComponent, EntrySoundsPlayByKeyForExactlyTheirCount) {
  constexpr uint32_t kFrom = 0x82A75000;
  constexpr uint32_t kTo = 0x82A75100;
  constexpr uint32_t kToDescriptor = 0x82A75200;
  constexpr uint32_t kSounds = 0x82A76000;  // 0x10 apart
  PlantU32(0x828373F4, 0x4B4B4B4Bu);
  PlantU32(kTo + 4, kToDescriptor);
  const uint32_t keys[] = {kFrom, 0x82A75300, 0, kFrom};
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(kSounds + 0x10 * i, keys[i]);
    PlantU32(kSounds + 0x10 * i + 4, 0x82A77000 + i);
    PlantU32(kSounds + 0x10 * i + 8, kSounds + 0x10 * (i + 1));
  }
  PlantU32(kToDescriptor + 0x54, kSounds);
  PlantU32(kToDescriptor + 0x5C, 3);  // the fourth entry is past the count
  kPlayVolumeEntrySounds(kFrom, kTo);
  EXPECT_EQ(log_, (std::vector<std::string>{"sound 4B4B4B4B " + Hex(0x82A77000),
                                            "sound 4B4B4B4B " + Hex(0x82A77002)}));
  log_.clear();
  PlantU32(kToDescriptor + 0x5C, 0);  // no entries, though the first is set
  kPlayVolumeEntrySounds(kFrom, kTo);
  EXPECT_TRUE(log_.empty());
  // A chain that ends before its count ends the walk there.
  PlantU32(kSounds + 0x10 * 1 + 8, 0);
  PlantU32(kToDescriptor + 0x5C, 9);
  kPlayVolumeEntrySounds(kFrom, kTo);
  EXPECT_EQ(log_, (std::vector<std::string>{"sound 4B4B4B4B " + Hex(0x82A77000)}));
  log_.clear();

  kSetVolumeSoundFocusNode(NodePtr(kNode));
  EXPECT_EQ(ReadU32(0x82BD6D60), kNode);
}

}  // namespace
}  // namespace tavo::engine::objects
