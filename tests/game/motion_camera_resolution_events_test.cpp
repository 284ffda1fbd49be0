// The squeeze flag of a record caught between a floor and a ceiling, and the touch a mover writes
// into the status of the object it touched; each reached by its address and its other name.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/resolution/resolution_api.h"
#include "motion_camera_resolution_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr V3 kUp{0.0f, 0.0f, 1.0f};
constexpr V3 kDown{0.0f, 0.0f, -1.0f};
constexpr V3 kWallX{-1.0f, 0.0f, 0.0f};
constexpr uint32_t kMover = 0x82A05000;
constexpr uint32_t kTouchedNode = 0x82A05100;
constexpr uint32_t kTouchedChild = 0x82A05200;
constexpr uint32_t kTouchedRecord = 0x82A06000;
constexpr uint32_t kStatus = 0x82A07000;
constexpr uint32_t kSqueezed = 0x80000;

class SqueezeTest : public ResolutionTest {
 protected:
  void SetUp() override {
    ResolutionTest::SetUp();
    // The owner test: 0 for static geometry, else the class flag 0x40 of the planted owners.
    RegisterDouble<uint32_t(uint32_t)>(0x821B3A08, [this](uint32_t c) {
      const uint32_t owner = ReadU32(c + 36);
      return owner != 0 && owner != kFlag40Owner ? 1u : 0u;
    });
  }
  uint32_t Flags() const { return ReadU32(kRecord + 12); }
  static constexpr uint32_t kMovingOwner = 0x82A05300;
  static constexpr uint32_t kFlag40Owner = 0x82A05400;
};

TEST_F(SqueezeTest, AFloorAndACeilingOneOfThemPushingSetTheFlag) {
  struct Case {
    std::vector<Contact> run;
    bool squeezed;
  };
  const Contact floor{.normal = kUp};
  const Contact ceiling{.normal = kDown};
  const Case cases[] = {
      {{{.normal = kUp, .flags = 0x2, .owner = kMovingOwner}, ceiling}, true},
      {{floor, {.normal = kDown, .flags = 0x2, .owner = kMovingOwner}}, true},
      // Only a floor, or only a ceiling: never.
      {{{.normal = kUp, .flags = 0x2, .owner = kMovingOwner}}, false},
      {{{.normal = kDown, .flags = 0x2, .owner = kMovingOwner}, {.normal = kWallX}}, false},
      // Static geometry on both sides: never.
      {{{.normal = kUp, .flags = 0x2}, {.normal = kDown, .flags = 0x2}}, false},
      // A penetrating ceiling of an object with class flag 0x40 does not squeeze.
      {{floor, {.normal = kDown, .flags = 0x2, .owner = kFlag40Owner}}, false},
      // Not penetrating: never.
      {{{.normal = kUp, .owner = kMovingOwner}, {.normal = kDown, .owner = kMovingOwner}}, false},
      // The first floor and the first ceiling only: later pushing ones do not count.
      {{floor, ceiling, {.normal = kUp, .flags = 0x2, .owner = kMovingOwner}}, false},
      // Discarded contacts are skipped when the first ones are chosen.
      {{{.normal = kUp, .kind = 99}, ceiling, {.normal = kUp, .flags = 0x2, .owner = kMovingOwner}},
       true},
  };
  for (const Case& c : cases) {
    PlantU32(kRecord + 12, 0x4 | kSqueezed);
    PlantContacts(c.run);
    camera::kDetectCrushContacts(kRecord, static_cast<int32_t>(c.run.size()), kContacts);
    EXPECT_EQ((Flags() & kSqueezed) != 0, c.squeezed);
    EXPECT_EQ(Flags() & ~kSqueezed, 0x4u);
  }
}

TEST_F(SqueezeTest, TheFloorIsTriedFirstAndTheAliasGivesTheSameAnswer) {
  std::vector<uint32_t> asked;
  RegisterDouble<uint32_t(uint32_t)>(0x821B3A08, [&](uint32_t c) {
    asked.push_back(c);
    return 1u;
  });
  PlantContacts({{.normal = kDown, .flags = 0x2, .owner = kMovingOwner},
                 {.normal = kUp, .flags = 0x2, .owner = kMovingOwner}});
  camera::kUpdateSqueezeFlag(kRecord, 2, kContacts);
  EXPECT_NE(Flags() & kSqueezed, 0u);
  EXPECT_EQ(asked, (std::vector<uint32_t>{ContactAddress(1)}));
}

TEST_F(SqueezeTest, ACountPastTheArrayStopsAt75Records) {
  for (int i = 0; i < 75; ++i)
    PlantContact(i, {.normal = kWallX});
  PlantContact(75, {.normal = kUp, .flags = 0x2, .owner = kMovingOwner});
  PlantContact(76, {.normal = kDown, .flags = 0x2, .owner = kMovingOwner});
  camera::kDetectCrushContacts(kRecord, 5000, kContacts);
  EXPECT_EQ(Flags() & kSqueezed, 0u);
}

class TouchTest : public ResolutionTest {
 protected:
  void SetUp() override {
    ResolutionTest::SetUp();
    RegisterDouble<uint32_t(uint32_t)>(0x821B3518, [this](uint32_t node) {
      return node == kTouchedChild ? kTouchedNode : ancestor_;
    });
    RegisterDouble<uint32_t(uint32_t)>(
        0x821247D0, [this](uint32_t node) { return node == kTouchedNode ? touched_record_ : 0u; });
    PlantU32(kTouchedRecord + 12, 0x4000);
    PlantU32(kTouchedRecord + 328, kStatus);
    PlantU32(kStatus + 4, 0x11);
    PlantContact(0, {.fraction = 0.25f,
                     .normal = {0.0f, -0.6f, 0.8f},
                     .point = {1, 2, 3},
                     .owner = kTouchedChild,
                     .element_a = 0x82A08000,
                     .element_b = 0x82A08100});
  }
  uint32_t ancestor_ = 0;
  uint32_t touched_record_ = kTouchedRecord;
};

TEST_F(TouchTest, TheTouchIsWrittenIntoTheTouchedObjectsStatus) {
  camera::kNotifyContactTarget(kMover, ContactAddress(0));
  EXPECT_EQ(ReadU32(kStatus + 4), 0x91u);
  EXPECT_EQ(ReadFloat(kStatus + 128), 0.0f);
  EXPECT_EQ(ReadVector(kStatus + 132), (V3{-0.0f, 0.6f, -0.8f}));
  EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(kStatus + 132)), 0x80000000u);
  EXPECT_EQ(ReadVector(kStatus + 144), (V3{1, 2, 3}));
  EXPECT_EQ(ReadU32(kStatus + 156), 0x82A08100u);
  EXPECT_EQ(ReadU32(kStatus + 160), 0x82A08000u);
  EXPECT_EQ(ReadU32(kStatus + 164), kMover);
}

TEST_F(TouchTest, ALaterTouchOverwritesTheEarlierOneAndTheAliasIsTheSameRoutine) {
  camera::kNotifyContactTarget(kMover, ContactAddress(0));
  PlantVector(ContactAddress(0) + 16, {7, 8, 9});
  camera::kNotifyTouchedMover(kMover + 4, ContactAddress(0));
  EXPECT_EQ(ReadVector(kStatus + 144), (V3{7, 8, 9}));
  EXPECT_EQ(ReadU32(kStatus + 164), kMover + 4);
  EXPECT_EQ(ReadU32(kStatus + 4), 0x91u);
}

TEST_F(TouchTest, NothingIsWrittenWithoutAnOwnerARecordAStatusOrAStatusPointer) {
  const std::vector<uint8_t> before = ReadBytes(kStatus, 364);
  // Static geometry.
  PlantU32(ContactAddress(0) + 36, 0);
  camera::kNotifyContactTarget(kMover, ContactAddress(0));
  // A node no game object owns.
  PlantU32(ContactAddress(0) + 36, 0x82A0F000);
  camera::kNotifyContactTarget(kMover, ContactAddress(0));
  PlantU32(ContactAddress(0) + 36, kTouchedChild);
  // A touched object without a motion record.
  touched_record_ = 0;
  camera::kNotifyContactTarget(kMover, ContactAddress(0));
  touched_record_ = kTouchedRecord;
  // A record without a status (bit 0x4000 clear).
  PlantU32(kTouchedRecord + 12, 0x4);
  camera::kNotifyContactTarget(kMover, ContactAddress(0));
  EXPECT_EQ(ReadBytes(kStatus, 364), before);
  // Bit 0x4000 with a status pointer of 0: nothing is written at 0.
  PlantU32(kTouchedRecord + 12, 0x4000);
  PlantU32(kTouchedRecord + 328, 0);
  camera::kNotifyContactTarget(kMover, ContactAddress(0));
  EXPECT_EQ(ReadBytes(kStatus, 364), before);
}

// A motion record or status word that names nothing in guest memory is none: nothing is read
// or written through it.
TEST_F(TouchTest, ARecordOrStatusOutsideGuestMemoryIsNone) {
  struct Case {
    uint32_t record;
    uint32_t status;
  };
  for (const Case& c : {Case{0x10000000, kStatus}, Case{0xFFFFFF00, kStatus},
                        Case{kTouchedRecord, 0x10000000}, Case{kTouchedRecord, 0xFFFFFF00}}) {
    SCOPED_TRACE(c.record);
    SCOPED_TRACE(c.status);
    const std::vector<uint8_t> before = ReadBytes(kStatus, 364);
    touched_record_ = c.record;
    PlantU32(kTouchedRecord + 328, c.status);
    camera::kNotifyContactTarget(kMover, ContactAddress(0));
    EXPECT_EQ(ReadBytes(kStatus, 364), before);
  }
}

}  // namespace
}  // namespace tavo::test
