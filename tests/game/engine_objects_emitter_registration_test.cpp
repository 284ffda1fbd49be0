// Registering game objects as sound emitters, the component's creation and attachment, its reset
// by mode and the hand-over of the emitter queries.
//   List header 0x82BD6D70: +0 first, +4 last, +8 count. Entry (20 bytes): +0 next, +4 previous,
//   +8 owning list, +0x0C id, +0x10 owner. GameObject: +0x10 state record, +0x24 emitter
//   component (8 bytes: +0 transform, +4 flag). Transform: +0 kind, rows from +4 (16 bytes each).
//   Sound engine: NewSoundEmitterId 0x82146B58, ReleaseSoundEmitterId 0x82146B80,
//   SetEmitterQueryCallbacks 0x82146BB8. Errors: RaiseError 0x82296510.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::objects {
namespace {

using scene::test::SceneTest;

// Builds one game object with an emitter component in guest memory and drives registration,
// switching, reset and attachment against doubles of the sound engine. Registration takes an id
// from the engine, appends an entry to a shared doubly linked list and sets the component's flag;
// unregistering releases the id and undoes both. The switch and the reset reach the same list, so
// their effect is read by walking it. Errors are collected as codes, which lets a test compare
// exactly which checks fired and in what order.
constexpr uint32_t kList = 0x82BD6D70;
constexpr uint32_t kObject = 0x82A60000;
constexpr uint32_t kEmitter = 0x82A60100;

// The fixture starts each test with an empty list and a component already in the object's slot;
// tests of attaching have to clear that slot or use another object.
class ObjectEmitterRegistration : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    PlantFloat(0x82005DBC, -1.0f);
    // Ids count up from 100, so an id in the list or in released_ tells which registration it came
    // from.
    RegisterDouble<int32_t()>(0x82146B58, [this] { return next_id_++; });
    RegisterDouble<void(int32_t)>(0x82146B80, [this](int32_t id) { released_.push_back(id); });
    // Only the fourth argument, the error code, is kept. The double returns normally, so the code
    // under test continues past a raised error.
    RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x82296510, [this](uint16_t, uint8_t, uint32_t, uint16_t code, uint32_t, uint32_t, uint32_t,
                           uint32_t) { raised_.push_back(code); });
    RegisterDouble<void(uint32_t)>(0x82296400, [](uint32_t) {});
    PlantU32(kList, 0);
    PlantU32(kList + 4, 0);
    PlantU32(kList + 8, 0);
    PlantU32(kObject + 0x24, kEmitter);
  }
  uint8_t Flag() const { return ReadU8(kEmitter + 4); }
  // The entries from the first along next, as (id, owner), checking the back links and owners.
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    uint32_t previous = 0;
    // The limit of 100 entries ends the walk if a broken next link forms a loop. The first entry
    // must have 0 as its back link, and on an empty list the last pointer must be 0 too.
    for (uint32_t e = ReadU32(kList); e != 0 && ids.size() < 100; e = ReadU32(e)) {
      EXPECT_EQ(ReadU32(e + 4), previous);
      EXPECT_EQ(ReadU32(e + 8), kList);
      ids.push_back(static_cast<int32_t>(ReadU32(e + 0x0C)));
      previous = e;
    }
    EXPECT_EQ(ReadU32(kList + 4), previous);
    EXPECT_EQ(ReadU32(kList + 8), ids.size());
    return ids;
  }

  int32_t next_id_ = 100;
  std::vector<int32_t> released_;
  std::vector<uint16_t> raised_;
};

// Registering does not look for an existing entry: the same object twice gives two ids and two
// 20-byte blocks, in order of registration.
TEST_F(ObjectEmitterRegistration, EachRegistrationAppendsItsOwnEntry) {
  kRegisterSoundEmitter(ObjectPtr(kObject));
  kRegisterSoundEmitter(ObjectPtr(kObject));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{100, 101}));
  EXPECT_EQ(Flag(), 1);
  EXPECT_EQ(ReadU32(ReadU32(kList) + 0x10), kObject);
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{20, 0}, {20, 0}}));
  EXPECT_EQ(kFindSoundEmitterOwner(101), kObject);
}

TEST_F(ObjectEmitterRegistration, UnregisteringRemovesTheLaterEntry) {
  constexpr uint32_t kOther = 0x82A61000;
  // The second object needs a component of its own, since registering writes the flag through this
  // slot.
  PlantU32(kOther + 0x24, 0x82A61100);
  kRegisterSoundEmitter(ObjectPtr(kObject));  // 100
  kRegisterSoundEmitter(ObjectPtr(kOther));   // 101
  kRegisterSoundEmitter(ObjectPtr(kObject));  // 102
  kUnregisterSoundEmitter(ObjectPtr(kObject));
  // Entries 100 and 102 both belong to kObject; the one registered last goes, and its id is
  // released exactly once.
  EXPECT_EQ(released_, (std::vector<int32_t>{102}));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{100, 101}));
  EXPECT_EQ(Flag(), 0);  // although the earlier entry stays

  PlantU8(kEmitter + 4, 1);
  constexpr uint32_t kStranger = 0x82A62000;
  // The stranger shares kObject's component but owns no entry. The flag staying at 1 shows that it
  // is cleared only after an entry with that owner is found.
  PlantU32(kStranger + 0x24, kEmitter);
  kUnregisterSoundEmitter(ObjectPtr(kStranger));  // not registered: nothing
  EXPECT_EQ(released_.size(), 1u);
  EXPECT_EQ(Flag(), 1);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{100, 101}));
}

TEST_F(ObjectEmitterRegistration, TheSwitchActsOnlyOnAChange) {
  const vdk::GuestPtr<SoundEmitterComponent> emitter(kEmitter);
  kSetSoundEmitterEnabled(ObjectPtr(kObject), emitter, 0);  // already off
  EXPECT_TRUE(Ids().empty());
  // Any non-zero value counts as on. Registration by itself leaves the flag at 1, so the given 5
  // has to be stored after it.
  kSetSoundEmitterEnabled(ObjectPtr(kObject), emitter, 5);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{100}));
  EXPECT_EQ(Flag(), 5);                                     // the flag as given
  // Going from 5 to 1 is no change between off and on, so no second entry appears and no id is
  // taken.
  kSetSoundEmitterEnabled(ObjectPtr(kObject), emitter, 1);  // already on: only rewritten
  EXPECT_EQ(Ids(), (std::vector<int32_t>{100}));
  EXPECT_EQ(Flag(), 1);
  kSetSoundEmitterEnabled(ObjectPtr(kObject), emitter, 0);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(released_, (std::vector<int32_t>{100}));
}

TEST_F(ObjectEmitterRegistration, ResetRegistersFlaggedObjectsInModesOneAndTwo) {
  struct Case {
    int32_t mode;
    uint8_t flag;
    size_t entries;
  };
  // Modes 1 and 2 register, and only with the flag set. The neighbours 0 and 3 and the extremes -1
  // and 0x7FFFFFFF check that the mode is matched on both sides.
  const Case cases[] = {{-1, 1, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 1},
                        {3, 1, 0},  {1, 0, 0}, {2, 0, 0}, {0x7FFFFFFF, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The header is zeroed by hand instead of unregistering, so each case counts only its own
    // entry.
    PlantU32(kList, 0);
    PlantU32(kList + 4, 0);
    PlantU32(kList + 8, 0);
    PlantU8(kEmitter + 4, c.flag);
    kResetSoundEmitterComponent(ObjectPtr(kObject), c.mode);
    EXPECT_EQ(Ids().size(), c.entries);
  }
  EXPECT_TRUE(raised_.empty());
  // A null object raises 14 and an object with an empty component slot raises 15; the mode is 1,
  // so a registration would otherwise be possible.
  kResetSoundEmitterComponent(ObjectPtr(0), 1);
  PlantU32(kObject + 0x24, 0);
  kResetSoundEmitterComponent(ObjectPtr(kObject), 1);
  EXPECT_EQ(raised_, (std::vector<uint16_t>{14, 15}));
}

TEST_F(ObjectEmitterRegistration, TheQueriesGoToTheSoundEngineInTableOrder) {
  std::vector<uint32_t> table;
  // The words are copied while the call runs, so the test does not depend on the table outliving
  // it.
  RegisterDouble<uint32_t(uint32_t)>(0x82146BB8, [&](uint32_t words) {
    for (uint32_t i = 0; i < 17; ++i)
      table.push_back(ReadU32(words + 4 * i));
    return 1u;
  });
  // No entry was built at this address. The header must simply be zeroed, with both ends and the
  // count agreeing on empty.
  PlantU32(kList, 0x82A63000);  // emptied without a walk
  PlantU32(kList + 4, 0x82A63000);
  PlantU32(kList + 8, 1);
  kRegisterEmitterQueryCallbacks();
  // Position in the table is what matters, not address: the first 13 entries ascend, then the last
  // four start again lower, at 0x8211E390.
  EXPECT_EQ(table, (std::vector<uint32_t>{
                       0x8211E428, 0x8211E498, 0x8211E508, 0x8211E6B0, 0x8211E720, 0x8211E790,
                       0x8211E900, 0x8211E970, 0x8211E9E0, 0x8211EB50, 0x8211EBC0, 0x8211EC30,
                       0x8211ECA0, 0x8211E390, 0x8211E5B0, 0x8211E800, 0x8211EA50}));
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 0u);
}

TEST_F(ObjectEmitterRegistration, AttachingGivesTheEmitterItsTurnedAxes) {
  struct Case {
    uint32_t state_record;
    float x_row_y;
  };
  // Whether the state record pointer is null decides the sign of the first row's y: 1 without a
  // record, -1 with one. The other two rows are the same in both cases.
  for (const Case& c : {Case{0, 1.0f}, Case{0x82A64000, -1.0f}}) {
    SCOPED_TRACE(c.state_record);
    PlantU32(kObject + 0x10, c.state_record);
    // A filled slot is refused, so without this the second case would keep the component of the
    // first.
    PlantU32(kObject + 0x24, 0);
    kAttachSoundEmitterComponent(ObjectPtr(kObject));
    const uint32_t emitter = ReadU32(kObject + 0x24);
    ASSERT_NE(emitter, 0u);
    EXPECT_EQ(ReadU8(emitter + 4), 0);  // not registered
    const uint32_t t = ReadU32(emitter);
    ASSERT_NE(t, 0u);
    const float rows[3][3] = {{0, c.x_row_y, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (uint32_t r = 0; r < 3; ++r) {
      for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(ReadFloat(t + 4 + 16 * r + 4 * k), rows[r][k]);
    }
    // The translation is the fourth row, at 4 + 16 * 3 = 0x34.
    EXPECT_EQ(ReadFloat(t + 0x34), 0.0f);  // the translation stays at the origin
    EXPECT_EQ(ReadFloat(t + 0x38), 0.0f);
  }
  EXPECT_TRUE(raised_.empty());
}

TEST_F(ObjectEmitterRegistration, AttachingRefusesAFilledSlotAndANullObject) {
  // Code 13 stands for the occupied slot and 14 for the null object. Both are checked before
  // anything is allocated, so a refusal leaves nothing to give back.
  kAttachSoundEmitterComponent(ObjectPtr(kObject));  // the slot holds kEmitter
  EXPECT_EQ(ReadU32(kObject + 0x24), kEmitter);
  kAttachSoundEmitterComponent(ObjectPtr(0));
  EXPECT_EQ(raised_, (std::vector<uint16_t>{13, 14}));
  EXPECT_TRUE(allocations_.empty());
}

// A refused transform: the component block goes back to the allocator and the attach leaves the
// slot empty, writing no axes through 0.
TEST_F(ObjectEmitterRegistration, ARefusedTransformLeavesNoComponent) {
  std::vector<uint32_t> freed;
  // The 84-byte request is the transform and the 8-byte one the component, so failing by size lets
  // the first allocation succeed and the second fail.
  RegisterDouble(memory::kEngineAlloc,
                 [this](uint32_t size, uint32_t) { return size == 84 ? 0u : Allocate(size); });
  // The release takes the address of a cell holding the block pointer, not the pointer itself, and
  // this double clears the cell after noting the block.
  RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [&](uint32_t cell, uint32_t second) {
    EXPECT_EQ(second, 0u);
    freed.push_back(ReadU32(cell));
    PlantU32(cell, 0);
  });
  const uint32_t object = kObject + 0x200;
  kAttachSoundEmitterComponent(ObjectPtr(object));
  EXPECT_EQ(ReadU32(object + 0x24), 0u);
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_NE(freed[0], 0u);
  // Called directly, the creation function returns 0 and releases its block as well, so the
  // clean-up belongs to it and attaching only has to handle the 0.
  EXPECT_EQ(kNewSoundEmitterComponent(), 0u);
  EXPECT_EQ(freed.size(), 2u);
}

TEST_F(ObjectEmitterRegistration, ANewComponentHoldsAnIdentityTransform) {
  const uint32_t emitter = kNewSoundEmitterComponent();
  ASSERT_NE(emitter, 0u);
  // The component block is requested first, before the transform it will point to.
  EXPECT_EQ(allocations_.front(), (std::pair<uint32_t, uint32_t>{8, 0}));
  const uint32_t t = ReadU32(emitter);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(ReadU32(t), 1u);  // identity kind
  EXPECT_EQ(ReadFloat(t + 4), 1.0f);
  EXPECT_EQ(ReadU8(emitter + 4), 0);
  // A null object raises 14 through either entry, so the two calls leave the same code twice.
  kCheckSoundEmitterComponent(ObjectPtr(0));
  vdk::guest::Call<void(uint32_t)>(0x8211E1D8, 0);  // the second entry of the same check
  EXPECT_EQ(raised_, (std::vector<uint16_t>{14, 14}));
}

}  // namespace
}  // namespace tavo::engine::objects
