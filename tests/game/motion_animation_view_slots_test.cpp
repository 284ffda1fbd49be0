// The view slots: slot addresses, objects and activation, the reset from the objects' state
// blocks (slot indices from object data outside 0 to 4 refused), the level-load cameras, the
// level-end release, the marked-object search and the slot camera looking along the node's -Y.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion/animation/view_slots/view_slots_records.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;

constexpr uint32_t kSlotTableWord = 0x82C067F8;
constexpr uint32_t kObjectListWord = 0x82C067FC;
constexpr uint32_t kSlotTable = 0x82951000;  // five 16-byte slots
constexpr uint32_t kAfterTable = kSlotTable + 80;
constexpr uint32_t kListEntries = 0x82951100;  // 16 bytes each: node, next
constexpr uint32_t kNodes = 0x82951400;        // 128 bytes each
constexpr uint32_t kObjects = 0x82952000;      // 64 bytes each
constexpr uint32_t kStateRecords = 0x82953000;  // 32 bytes each (the four block words)
constexpr uint32_t kBlocks = 0x82954000;        // 128 bytes each
constexpr uint32_t kGlobal = 0x82955000;        // the followed node's global transform
constexpr uint32_t kCamera = 0x82955100;
constexpr uint32_t kViewGroupWord = 0x82C06308;
constexpr uint32_t kViewIds = 0x82C0630A;
constexpr uint32_t kSlotCameras = 0x82C06544;
constexpr uint32_t kSlotViewCopies = 0x82C06314;

constexpr uint32_t kSetCameraTransform = 0x821C1738;
constexpr uint32_t kSetRenderViewCamera = 0x821C1A08;
constexpr uint32_t kUpdateViewCullingState = 0x8229FF28;
constexpr uint32_t kIsPersistentObject = 0x8211F378;
constexpr uint32_t kGetStateMark = 0x82122AE8;

// The other names of the routines reach them at their addresses.
static_assert(anim::kResetAnimationLayer.kAddress == 0x8211D890);
static_assert(anim::kSetUpSlotCameras.kAddress == 0x8211D930);
static_assert(anim::kAnimationCarryOver.kAddress == 0x8211DA40);
static_assert(anim::kUpdateViewSlotCamera.kAddress == 0x8211DAA8);
static_assert(anim::kUpdateViewObjects.kAddress == 0x8211DAA8);

class ViewSlotsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kSlotTableWord, kSlotTable);
    PlantU32(kObjectListWord, 0);
    PlantU32(kAfterTable, 0xA5A5A5A5);
    PlantFloat(0x82005388, 1.0f);  // the image's 1.0 the transform routines read
    RegisterDouble<uint32_t(uint32_t)>(kGetStateMark, [this](uint32_t block) {
      return static_cast<uint32_t>(ReadU8(block + 122));
    });
  }

  static uint32_t Node(uint32_t i) { return kNodes + 128 * i; }
  static uint32_t Block(uint32_t i) { return kBlocks + 128 * i; }
  static uint32_t Slot(uint32_t i) { return kSlotTable + 16 * i; }

  // Object i: a game-object node (type 2) whose state record's current block (+4) asks for the
  // slot (view-bound flag +121, index +116) and carries the mark byte +122.
  void AddObject(uint32_t i, int32_t slot, bool bound, bool marked = false, uint32_t type = 2) {
    const uint32_t node = Node(i);
    const uint32_t object = kObjects + 64 * i;
    const uint32_t record = kStateRecords + 32 * i;
    PlantU32(node + 0, type);
    PlantU32(node + 4, object);
    PlantU32(object + 16, record);
    PlantU32(record + 4, Block(i));
    PlantU32(Block(i) + 116, static_cast<uint32_t>(slot));
    PlantU8(Block(i) + 121, bound ? 1 : 0);
    PlantU8(Block(i) + 122, marked ? 1 : 0);
    const uint32_t entry = kListEntries + 16 * i;
    PlantU32(entry + 0, node);
    PlantU32(entry + 4, 0);
    if (i == 0) {
      PlantU32(kObjectListWord, entry);
    } else {
      PlantU32(kListEntries + 16 * (i - 1) + 4, entry);
    }
  }
};

TEST_F(ViewSlotsTest, SlotAddressesAndObjects) {
  struct Case {
    int32_t index;
    uint32_t address;
  };
  for (const Case c : {Case{-1, 0}, Case{5, 0}, Case{0, kSlotTable}, Case{4, kSlotTable + 64},
                       Case{-0x7FFFFFFF, 0}}) {
    EXPECT_EQ(anim::kGetViewSlot(c.index), c.address) << c.index;
  }
  anim::kSetViewSlotObject(3, 0x82990000);
  EXPECT_EQ(ReadU32(Slot(3)), 0x82990000u);
  EXPECT_EQ(ReadU8(Slot(3) + 12), 1u);
  EXPECT_EQ(anim::kGetViewSlotObject(3), 0x82990000u);
}

TEST_F(ViewSlotsTest, IndicesOutsideTheSlotsAreRefused) {
  for (uint32_t index : {5u, 6u, 255u, 0xFFFFFFFFu, 0x80000000u}) {
    anim::kSetViewSlotObject(index, 0x82990000);
    EXPECT_EQ(anim::kGetViewSlotObject(index), 0u) << index;
  }
  EXPECT_EQ(ReadU32(kAfterTable), 0xA5A5A5A5u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadU32(Slot(i)), 0u);
}

TEST_F(ViewSlotsTest, ResetClearsTheSlotsAndAssignsTheRequests) {
  for (uint32_t i = 0; i < 5; ++i) {
    PlantU32(Slot(i) + 0, 0x82980000 + i);
    PlantU32(Slot(i) + 4, 0x11111111);
    PlantU32(Slot(i) + 8, 0x82970000 + i);
    PlantU8(Slot(i) + 12, 1);
  }
  AddObject(0, 2, true);
  AddObject(1, 1, false);     // not bound: no request
  AddObject(2, -1, true);     // bound to no slot
  AddObject(3, 9, true);      // an index from object data beyond the slots
  AddObject(4, -7, true);
  AddObject(5, 0x40000000, true);
  anim::kResetViewSlots();
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ReadU32(Slot(i) + 4), 0u) << i;
    EXPECT_EQ(ReadU32(Slot(i) + 8), 0x82970000u + i) << i;  // the cameras stay
    EXPECT_EQ(ReadU8(Slot(i) + 12), i == 2 ? 1u : 0u) << i;
    EXPECT_EQ(ReadU32(Slot(i)), i == 2 ? Node(0) : 0x82980000u + i) << i;
  }
  EXPECT_EQ(ReadU32(kAfterTable), 0xA5A5A5A5u);
  // The object layer's name for it is the same routine.
  anim::kSetViewSlotObject(2, 0);
  anim::kResetAnimationLayer();
  EXPECT_EQ(ReadU32(Slot(2)), Node(0));
}

TEST_F(ViewSlotsTest, AListThatLoopsEndsTheWalk) {
  AddObject(0, 1, true);
  PlantU32(kListEntries + 4, kListEntries);  // the entry links to itself
  anim::kResetViewSlots();
  EXPECT_EQ(ReadU32(Slot(1)), Node(0));
  EXPECT_EQ(anim::kFindMarkedObject(3), 0u);
}

TEST_F(ViewSlotsTest, ReleaseLeavesSlotFourAndPersistentObjects) {
  AddObject(0, -1, false);  // persistent
  AddObject(1, -1, false);  // not persistent
  AddObject(2, -1, false, false, 1);  // not a game object node
  RegisterDouble<uint32_t(uint32_t)>(kIsPersistentObject, [](uint32_t object) {
    return object == kObjects ? 1u : 0u;
  });
  const std::array<uint32_t, 5> objects = {Node(0), Node(1), Node(2), 0, Node(1)};
  for (uint32_t i = 0; i < 5; ++i) {
    PlantU32(Slot(i), objects[i]);
    PlantU8(Slot(i) + 12, 1);
  }
  anim::kReleaseLevelViewSlots();
  const std::array<uint8_t, 5> active = {1, 0, 0, 1, 1};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ReadU8(Slot(i) + 12), active[i]) << i;
    EXPECT_EQ(ReadU32(Slot(i)), objects[i]) << i;  // the object words stay
  }
  EXPECT_EQ(anim::kAnimationCarryOver.kAddress, anim::kReleaseLevelViewSlots.kAddress);
}

TEST_F(ViewSlotsTest, FindMarkedObjectCountsTheMarkedOnes) {
  EXPECT_EQ(anim::kFindMarkedObject(0), 0u);  // empty list
  AddObject(0, -1, false, false);
  AddObject(1, -1, false, true);
  AddObject(2, -1, false, false);
  AddObject(3, -1, false, true);
  EXPECT_EQ(anim::kFindMarkedObject(2), Node(3));
  EXPECT_EQ(anim::kFindMarkedObject(1), Node(1));
  EXPECT_EQ(anim::kFindMarkedObject(0), Node(0));  // the first, not marked
  EXPECT_EQ(anim::kFindMarkedObject(3), 0u);
  PlantU8(Block(3) + 122, 0);
  EXPECT_EQ(anim::kFindMarkedObject(2), 0u);  // only one marked
}

TEST_F(ViewSlotsTest, RefTargetFlagSetNeedsAGameObjectWithAStateRecord) {
  AddObject(0, -1, false);
  AddObject(1, -1, false, false, 1);
  AddObject(2, -1, false);
  PlantU32(kObjects + 64 * 2 + 16, 0);
  EXPECT_EQ(anim::kRefTargetFlagSet(Node(0)), 1u);
  EXPECT_EQ(anim::kRefTargetFlagSet(Node(1)), 0u);
  EXPECT_EQ(anim::kRefTargetFlagSet(Node(2)), 0u);
}

TEST_F(ViewSlotsTest, LevelLoadCreatesOneCameraPerSlot) {
  std::vector<std::string> calls;
  uint32_t next_camera = 0x82956000;
  RegisterDouble<void(uint32_t, uint32_t)>(0x821C0BE0, [&](uint32_t out, uint32_t kind) {
    EXPECT_EQ(kind, 103u);
    PlantU32(out, next_camera);
    next_camera += 0x100;
    calls.push_back("camera");
  });
  RegisterDouble<void(uint32_t, float, float)>(0x821C1748, [&](uint32_t, float a, float b) {
    EXPECT_EQ(a, 0.75f);
    EXPECT_EQ(b, 1.25f);
  });
  std::vector<std::array<uint32_t, 3>> bound;
  RegisterDouble<void(int16_t, int16_t, uint32_t)>(
      kSetRenderViewCamera, [&](int16_t group, int16_t id, uint32_t camera) {
        bound.push_back({static_cast<uint32_t>(group), static_cast<uint32_t>(id), camera});
      });
  RegisterDouble<uint8_t()>(0x821034E8, [] { return uint8_t{1}; });
  RegisterDouble<uint32_t()>(0x82103860, [] { return 0u; });
  RegisterDouble<void()>(0x82189408, [&] { calls.push_back("pair2"); });
  RegisterDouble<void()>(0x82189448, [&] { calls.push_back("pair3"); });
  RegisterDouble<void()>(0x82188F28, [&] { calls.push_back("pair1"); });
  RegisterDouble<void()>(0x821226E8, [&] { calls.push_back("parameters"); });
  RegisterDouble<void()>(0x82102148, [&] { calls.push_back("phase1"); });
  PlantFloat(0x8200539C, 0.75f);
  PlantFloat(0x82005DD0, 1.25f);
  PlantU16(kViewGroupWord, 3);
  for (uint32_t i = 0; i < 5; ++i) PlantU16(kViewIds + 2 * i, static_cast<uint16_t>(40 + i));
  AddObject(0, 4, true);
  anim::kCreateViewSlotCameras();
  ASSERT_EQ(bound.size(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ReadU32(Slot(i) + 8), 0x82956000u + 0x100 * i) << i;
    EXPECT_EQ(ReadU32(kSlotCameras + 4 * i), ReadU32(Slot(i) + 8)) << i;
    EXPECT_EQ(bound[i], (std::array<uint32_t, 3>{3, 40 + i, ReadU32(Slot(i) + 8)})) << i;
  }
  const std::vector<std::string> order = {"pair2",  "camera",     "camera", "camera",
                                          "camera", "camera",     "pair1",  "parameters",
                                          "phase1"};
  EXPECT_EQ(calls, order);
  EXPECT_EQ(ReadU32(Slot(4)), Node(0));
  EXPECT_EQ(ReadU8(Slot(4) + 12), 1u);
}

// A camera the allocator could not make (0) gets no lens; the slot and the views are set up as
// the others.
TEST_F(ViewSlotsTest, LevelLoadWithoutACameraSetsNoLens) {
  uint32_t made = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(0x821C0BE0, [&](uint32_t out, uint32_t) {
    PlantU32(out, made++ == 2 ? 0u : 0x82956000u + 0x100 * made);
  });
  std::vector<uint32_t> lenses;
  RegisterDouble<void(uint32_t, float, float)>(0x821C1748, [&](uint32_t camera, float, float) {
    lenses.push_back(camera);
  });
  uint32_t bound = 0;
  RegisterDouble<void(int16_t, int16_t, uint32_t)>(kSetRenderViewCamera,
                                                   [&](int16_t, int16_t, uint32_t) { ++bound; });
  RegisterDouble<uint8_t()>(0x821034E8, [] { return uint8_t{0}; });
  RegisterDouble<void()>(0x82188F28, [] {});
  RegisterDouble<void()>(0x821226E8, [] {});
  anim::kCreateViewSlotCameras();
  EXPECT_EQ(lenses.size(), 4u);
  for (uint32_t camera : lenses) EXPECT_NE(camera, 0u);
  EXPECT_EQ(bound, 5u);
  EXPECT_EQ(ReadU32(Slot(2) + 8), 0u);
  EXPECT_EQ(ReadU32(kSlotCameras + 8), 0u);
}

// The second reset after the game parameter block is filled reassigns the slots from the blocks
// as they stand then.
TEST_F(ViewSlotsTest, LevelLoadResetsTheSlotsAgainAfterTheParameterBlock) {
  RegisterDouble<void(uint32_t, uint32_t)>(0x821C0BE0, [this](uint32_t out, uint32_t) {
    PlantU32(out, 0x82956000);
  });
  RegisterDouble<void(uint32_t, float, float)>(0x821C1748, [](uint32_t, float, float) {});
  RegisterDouble<void(int16_t, int16_t, uint32_t)>(kSetRenderViewCamera,
                                                   [](int16_t, int16_t, uint32_t) {});
  RegisterDouble<uint8_t()>(0x821034E8, [] { return uint8_t{0}; });
  RegisterDouble<void()>(0x82188F28, [] {});
  AddObject(0, 4, true);
  RegisterDouble<void()>(0x821226E8, [this] { PlantU32(Block(0) + 116, 1); });
  anim::kCreateViewSlotCameras();
  EXPECT_EQ(ReadU8(Slot(4) + 12), 0u);
  EXPECT_EQ(ReadU32(Slot(1)), Node(0));
  EXPECT_EQ(ReadU8(Slot(1) + 12), 1u);
}

// The per-frame update applies the active slots 3, 2, 1 and 0, in that order; slot 4 is not
// updated there.
TEST_F(ViewSlotsTest, TheFrameUpdateAppliesSlotsThreeToZero) {
  for (uint32_t i = 0; i < 5; ++i) {
    PlantU32(kNodes + 128 * i + 36, kGlobal);
    PlantU32(Slot(i) + 0, Node(i));
    PlantU32(Slot(i) + 8, kCamera + 0x100 * i);
    PlantU8(Slot(i) + 12, 1);
  }
  PlantU32(kGlobal, 5);  // a rotation: the identity rows
  for (int r = 0; r < 4; ++r) PlantFloat(kGlobal + 4 + 20 * r, 1.0f);
  std::vector<uint32_t> cameras;
  RegisterDouble<void(uint32_t, uint32_t)>(kSetCameraTransform, [&](uint32_t camera, uint32_t) {
    cameras.push_back(camera);
  });
  RegisterDouble<void(int16_t, int16_t, uint32_t)>(kSetRenderViewCamera,
                                                   [](int16_t, int16_t, uint32_t) {});
  RegisterDouble<void(uint32_t, float)>(kUpdateViewCullingState, [](uint32_t, float) {});
  PlantU8(Slot(1) + 12, 0);
  anim::kUpdateViewSlots();
  EXPECT_EQ(cameras, (std::vector<uint32_t>{kCamera + 0x300, kCamera + 0x200, kCamera}));
}

// The followed node turned a quarter turn about Z: rows X = (0, 1, 0), Y = (-1, 0, 0),
// Z = (0, 0, 1), at (10, 20, 30). The camera is placed with the rows X, Z and -Y: (0, 1, 0),
// (0, 0, 1), (1, 0, 0) at the node's position, so it looks along the node's -Y axis, (1, 0, 0).
// Its transform maps the world into camera space: the inverse of that placement, rows
// (0, 0, 1), (1, 0, 0), (0, 1, 0) and translation -(10, 20, 30) turned, (-20, -30, -10).
TEST_F(ViewSlotsTest, TheSlotCameraLooksAlongTheNodesMinusY) {
  const float node_rows[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
  PlantU32(kGlobal, 5);  // rotation and translation
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) PlantFloat(kGlobal + 4 + 16 * r + 4 * c, node_rows[r][c]);
  PlantU32(Node(0) + 36, kGlobal);
  PlantU32(Slot(2) + 0, Node(0));
  PlantU32(Slot(2) + 8, kCamera);
  PlantU8(Slot(2) + 12, 1);
  PlantFloat(kCamera + 100, 500.0f);
  PlantU16(kViewGroupWord, 3);
  PlantU16(kViewIds + 4, 42);
  std::vector<float> placed;
  uint32_t placed_kind = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kSetCameraTransform, [&](uint32_t camera, uint32_t t) {
    EXPECT_EQ(camera, kCamera);
    placed_kind = ReadU32(t);
    for (int k = 0; k < 16; ++k) placed.push_back(ReadFloat(t + 4 + 4 * k));
  });
  std::vector<std::array<uint32_t, 3>> bound;
  RegisterDouble<void(int16_t, int16_t, uint32_t)>(
      kSetRenderViewCamera, [&](int16_t group, int16_t id, uint32_t camera) {
        bound.push_back({static_cast<uint32_t>(group), static_cast<uint32_t>(id), camera});
      });
  uint32_t culled_view = 0;
  float culled_far = 0;
  RegisterDouble<void(uint32_t, float)>(kUpdateViewCullingState, [&](uint32_t view, float far) {
    culled_view = view;
    culled_far = far;
  });
  anim::kApplyViewSlotCamera(2);
  const std::vector<float> expected = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, -20, -30, -10, 1};
  EXPECT_EQ(placed, expected);
  EXPECT_EQ(placed_kind, 5u);
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0], (std::array<uint32_t, 3>{3, 42, kCamera}));
  EXPECT_EQ(culled_view, kSlotViewCopies + 2 * 112);
  EXPECT_EQ(culled_far, 500.0f);
  // The node's own transform is left as it was.
  EXPECT_EQ(ReadFloat(kGlobal + 4 + 16), -1.0f);

  // The frame step's name for it (its caller's) reaches the same routine, and
  // the per-frame update applies the active slots 3 to 0.
  placed.clear();
  anim::kUpdateViewSlotCamera(2);
  EXPECT_EQ(placed, expected);
  placed.clear();
  anim::kUpdateViewSlots();
  EXPECT_EQ(placed, expected);
  // An empty slot, an index beyond the slots: nothing.
  placed.clear();
  anim::kApplyViewSlotCamera(1);
  anim::kApplyViewSlotCamera(7);
  PlantU32(Slot(3), Node(0));  // an object but no camera yet
  anim::kApplyViewSlotCamera(3);
  EXPECT_TRUE(placed.empty());
}

}  // namespace
}  // namespace tavo::test
