// The base behaviour's members and the classes' plumbing: the set-up, the table stores of the
// constructors and destructors, the deleting destructors, the plain triggers, the singleton
// Releases, the base draw, the puff trail's element routines and accessor, the timed flash.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/classes/heap/heap_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

// Runs small guest routines of the effect behaviours on one object at a fixed guest address and
// checks which bytes each changes. A test usually fills the object with a pattern that encodes
// each word's offset, plants the globals the routine reads, calls it by name or by raw address,
// and reads the object back. Byte 28 is the finished flag that triggers, Releases and the timed
// flash set, and word 0 holds the method table. The Release, deleting-destructor and size tests
// use real heap blocks where ownership matters.
constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kEffectTime = 0x8288B40C;
constexpr uint32_t kFrameDelta = 0x8288B414;
constexpr uint32_t kFlashLimit = 0x8200F400;
constexpr uint32_t kBaseTable = 0x8200F9A4;
constexpr uint32_t kObject = 0x82B8AC00;  // room for 0x200 bytes
// Starts exactly 0x200 bytes after kObject, so a routine that fills the object's whole room still
// does not touch the position.
constexpr uint32_t kPosition = 0x82B8AE00;

class EffectsBehavioursBaseMembersTest : public GuestTest {
 protected:
  // The base set-up goes first, since planting needs guest memory. The 1.0 at kOne is the value
  // the set-up test expects at offset 20.
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kOne, 1.0f);
  }
  // Fills the object's first size bytes with a pattern of byte values.
  void Fill(uint32_t size) {
    // Each word holds 0x11000000 plus its own offset, so a word that was not written identifies
    // itself: offset 0x20 reads 0x11000020. The size is rounded up to whole words.
    for (uint32_t i = 0; i < size; i += 4) PlantU32(kObject + i, 0x11000000u + i);
  }
  // Takes a raw guest address, so one loop can run many routines of the same shape from a table of
  // addresses.
  uint32_t Call1(uint32_t address, uint32_t a) {
    return vdk::guest::Call<uint32_t(uint32_t)>(address, a);
  }
};

TEST_F(EffectsBehavioursBaseMembersTest, InitSetsTheBaseFieldsAndLeavesTheRest) {
  Fill(0x24);
  // The value is compared later as an integer, because a NaN compared as a float is unequal even
  // to itself.
  PlantU32(kPosition, 0x7FC00123);  // a NaN payload is moved as it is
  PlantFloat(kPosition + 4, -2.0f);
  PlantFloat(kPosition + 8, 3.5f);
  PlantFloat(kEffectTime, 12.25f);
  bh::kInitEffectBehaviour(kObject, kPosition, 0x8300ABCD);
  EXPECT_EQ(ReadU32(kObject), 0x11000000u);  // vptr untouched
  EXPECT_EQ(ReadFloat(kObject + 4), 12.25f);
  EXPECT_EQ(ReadU32(kObject + 8), 0x7FC00123u);
  EXPECT_EQ(ReadFloat(kObject + 12), -2.0f);
  EXPECT_EQ(ReadFloat(kObject + 16), 3.5f);
  EXPECT_EQ(ReadFloat(kObject + 20), 1.0f);
  EXPECT_EQ(ReadU32(kObject + 24), 0x8300ABCDu);
  // The flag is a single byte. In big-endian memory the pattern word at 28 is 11 00 00 1C, so a
  // four-byte store would also have cleared the 0x1C at byte 31. Byte 29 is 0 in the pattern
  // already.
  EXPECT_EQ(ReadU8(kObject + 28), 0u);
  EXPECT_EQ(ReadU8(kObject + 29), 0x00u);  // 0x1100001C's low bytes stay
  EXPECT_EQ(ReadU8(kObject + 31), 0x1Cu);
  EXPECT_EQ(ReadU32(kObject + 32), 0x11000020u);
}

TEST_F(EffectsBehavioursBaseMembersTest, InitWithAPositionNamingNoMemoryKeepsThePosition) {
  // Null, an address below the memory in use, and one where the three floats would run past the
  // end of the address space: 0xFFFFFFF8 leaves 8 bytes and 12 are needed.
  for (const uint32_t position : {0u, 0x00001000u, 0xFFFFFFF8u}) {
    SCOPED_TRACE(position);
    Fill(0x24);
    PlantFloat(kEffectTime, 2.0f);
    bh::kInitEffectBehaviour(kObject, position, 7);
    EXPECT_EQ(ReadU32(kObject + 8), 0x11000008u);
    EXPECT_EQ(ReadU32(kObject + 16), 0x11000010u);
    EXPECT_EQ(ReadFloat(kObject + 4), 2.0f);  // the other fields are set as ever
    EXPECT_EQ(ReadU32(kObject + 24), 7u);
    EXPECT_EQ(ReadU8(kObject + 28), 0u);
  }
}

// Each constructor returns its argument and writes one word. The first seven tables lie 0x14 bytes
// apart, room for five four-byte slots.
TEST_F(EffectsBehavioursBaseMembersTest, ConstructorsStoreTheirClassTableOnly) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0x82196E78, 0x8200F9A4}, {0x82197198, 0x8200F9B8}, {0x82197558, 0x8200F9CC},
      {0x821975C0, 0x8200F9E0}, {0x82197628, 0x8200F9F4}, {0x82197C00, 0x8200FA08},
      {0x821983E8, 0x8200FA1C}, {0x821993B0, 0x8200FA74},
  };
  for (auto [address, table] : cases) {
    SCOPED_TRACE(address);
    Fill(8);
    EXPECT_EQ(Call1(address, kObject), kObject);
    EXPECT_EQ(ReadU32(kObject), table);
    EXPECT_EQ(ReadU32(kObject + 4), 0x11000004u);
  }
  // The names of one class given twice reach the same routine.
  static_assert(bh::kConstructSparkSpray.kAddress == bh::kConstructSparkBurst.kAddress);
  // Checked at compile time, so a name bound to another address stops the build before a test
  // runs.
  static_assert(bh::kConstructFlipbookSprite.kAddress == 0x821975C0);
  static_assert(bh::kConstructDriftingPuff.kAddress == 0x82197628);
  static_assert(bh::kConstructSpinningGlow.kAddress == 0x82197C00);
  static_assert(bh::kConstructBeam.kAddress == 0x821983E8);
  Fill(8);
  bh::kConstructSparkSpray(kObject);
  EXPECT_EQ(ReadU32(kObject), 0x8200F9B8u);
}

// The base constructor 0x82196E78 is in this list too, because storing the base table is all it
// does. The others set the object back to the base class and leave its fields alone.
TEST_F(EffectsBehavioursBaseMembersTest, DestructorBodiesAndDestructorsStoreTheBaseTable) {
  const uint32_t addresses[] = {0x82196E78, 0x82196EC8, 0x82196EF0, 0x821971A8, 0x821971B8,
                                0x82197568, 0x821975D0, 0x82197638, 0x82197648, 0x82197C10,
                                0x821983F8, 0x821985A8, 0x82198CF0, 0x821993C0};
  for (uint32_t address : addresses) {
    SCOPED_TRACE(address);
    Fill(0x40);
    EXPECT_EQ(Call1(address, kObject), kObject);
    EXPECT_EQ(ReadU32(kObject), kBaseTable);
    // Starts at 4 to pass over the table word just checked. Any other changed word stops the test
    // at once.
    for (uint32_t i = 4; i < 0x40; i += 4) ASSERT_EQ(ReadU32(kObject + i), 0x11000000u + i);
  }
}

// The second argument is a flag word. Both calls store the base table and return the address, but
// only bit 0 gives the memory back.
TEST_F(EffectsBehavioursBaseMembersTest, DeletingDestructorsFreeOnlyWithBitZero) {
  StartCheckingHeaps(4);
  for (uint32_t address : {0x82197578u, 0x821975E0u, 0x82197C20u, 0x82198408u}) {
    SCOPED_TRACE(address);
    // A real allocation is needed, since the call with bit 0 set hands the block to the heap.
    const uint32_t object = vdk::crt::OperatorNew(0x40);
    ASSERT_NE(object, 0u);
    // A table other than the base one, so the destructor's store can be seen.
    PlantU32(object, 0x8200FA08);
    const auto call = [&](uint32_t flags) {
      return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(address, object, flags);
    };
    // This call must come first: the object can still be read after it, while after the call with
    // 1 the block is gone and only the returned address may be compared.
    EXPECT_EQ(call(2), object);  // bit 0 clear: kept
    EXPECT_EQ(ReadU32(object), kBaseTable);
    EXPECT_EQ(call(1), object);  // freed
  }
  StopCheckingHeaps();
}

// A trigger writes 1 to the finished byte. The pattern leaves 0x11 there, so the check wants
// exactly 1 and not merely a value other than zero.
TEST_F(EffectsBehavioursBaseMembersTest, PlainTriggersFinishAndReturnTheObject) {
  for (uint32_t address : {0x82197188u, 0x82197D50u, 0x821984B0u}) {
    SCOPED_TRACE(address);
    Fill(0x20);
    EXPECT_EQ(Call1(address, kObject), kObject);
    EXPECT_EQ(ReadU8(kObject + 28), 1u);
    EXPECT_EQ(ReadU32(kObject), 0x11000000u);
  }
  static_assert(bh::kFinishSparkSpray.kAddress == bh::kTriggerEffectBehaviour.kAddress);
  Fill(0x20);
  EXPECT_EQ(bh::kFinishSparkSpray(kObject), kObject);
  EXPECT_EQ(ReadU8(kObject + 28), 1u);
}

// The second argument comes back and the first has no effect on the result, as 0 and 0xCAFEF00D
// show with the same object.
TEST_F(EffectsBehavioursBaseMembersTest, PassArgumentThroughAndReturnOne) {
  EXPECT_EQ(bh::kPassArgumentThrough(kObject, 0), 0u);
  EXPECT_EQ(bh::kPassArgumentThrough(kObject, 0xCAFEF00D), 0xCAFEF00Du);
  EXPECT_EQ(bh::kEffectBehaviourReturnOne(kObject), 1u);
}

// Here the object lies outside the effect heap and the class word holds 77, which does not name
// it, yet the word is cleared. The next test covers objects in the heap, where the word must
// match.
TEST_F(EffectsBehavioursBaseMembersTest, SingletonReleasesClearSixWordsTheirWordAndFinish) {
  struct Case {
    uint32_t address;
    // Offset of the first of six cleared words: 60 clears 60 to 80, and 40 clears 40 to 60.
    uint32_t first;
    uint32_t word;
  };
  const Case cases[] = {
      {0x821985B8, 60, 0x8288D5D0}, {0x82198D00, 60, 0x8288D5D4}, {0x8219A3D8, 40, 0x8288D5E4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Fill(0x80);
    PlantU32(c.word, 77);
    EXPECT_EQ(Call1(c.address, kObject), kObject);
    for (uint32_t i = 0; i < 0x80; i += 4) {
      // Only one byte of this word changes, so it matches neither 0 nor the pattern. The flag is
      // checked on its own below.
      if (i == 28) continue;
      const bool cleared = i >= c.first && i < c.first + 24;
      ASSERT_EQ(ReadU32(kObject + i), cleared ? 0u : 0x11000000u + i) << i;
    }
    EXPECT_EQ(ReadU8(kObject + 28), 1u);
    EXPECT_EQ(ReadU32(c.word), 0u);
  }
  static_assert(bh::kReleaseSpriteTrail.kAddress == bh::kReleaseTintedTrail.kAddress);
}

// A Release in the heap clears its word only while the word names it: a successor the factory
// built after the object gave the word up keeps it.
TEST_F(EffectsBehavioursBaseMembersTest, SingletonReleasesKeepASuccessorsWord) {
  InstallRegisteredFunctions();
  effects::classes::kResetEffectHeap();
  const uint32_t old_trail = effects::classes::kAllocEffectObject(0x80);
  const uint32_t successor = effects::classes::kAllocEffectObject(0x80);
  // A Release gets the object's address while the class word holds a handle, so the test needs
  // both forms of the same object.
  const uint32_t object = effects::classes::kResolveEffectHandle(old_trail);
  struct Case {
    uint32_t address;
    uint32_t word;
  };
  for (const Case& c : {Case{0x821985B8, 0x8288D5D0}, Case{0x82198D00, 0x8288D5D4},
                        Case{0x8219A3D8, 0x8288D5E4}}) {
    SCOPED_TRACE(c.address);
    const uint32_t address = c.address;
    const uint32_t word = c.word;
    // First the word names the other object and must survive. Then it names this one and must
    // become 0. The Release does not free the object, so all three cases can share it.
    PlantU32(word, successor);
    Call1(address, object);
    EXPECT_EQ(ReadU32(word), successor);
    PlantU32(word, old_trail);
    Call1(address, object);
    EXPECT_EQ(ReadU32(word), 0u);
  }
}

// The draw passes the address of the position inside the object (offset 8), the material word from
// offset 24, a width and height of 1.0 and the view unchanged.
TEST_F(EffectsBehavioursBaseMembersTest, TheBaseDrawIsAUnitBillboardAtThePosition) {
  Fill(0x20);
  PlantU32(kObject + 24, 0x83001000);
  std::vector<uint32_t> seen;
  RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
      0x821EC558, [&](uint32_t centre, uint32_t material, float w, float h, uint32_t view,
                      uint32_t time) {
        // Sizes are multiplied by 4 before the cut to an integer, so 1.0 is logged as 4 and a size
        // of 1.25 would show as 5.
        seen = {centre, material, static_cast<uint32_t>(w * 4), static_cast<uint32_t>(h * 4),
                view, time};
        return 0u;
      });
  bh::kDrawEffectBehaviourBillboard(kObject, 0x82600000);
  EXPECT_EQ(seen, (std::vector<uint32_t>{kObject + 8, 0x83001000, 4, 4, 0x82600000, 1}));
}

// The two vectors sit 16 bytes apart at offsets 476 and 492. They are built in rising order and
// destroyed in reverse, by both destroy routines.
TEST_F(EffectsBehavioursBaseMembersTest, ThePuffElementRoutinesBuildAndDestroyTwoVectors) {
  std::vector<std::string> log;
  RegisterDouble<void(uint32_t)>(0x82196D00, [&](uint32_t v) {
    log.push_back("make " + std::to_string(v - kObject));
  });
  RegisterDouble<void(uint32_t)>(0x82196D08, [&](uint32_t v) {
    log.push_back("end " + std::to_string(v - kObject));
  });
  EXPECT_EQ(bh::kConstructPuffTrailElement(kObject), kObject);
  EXPECT_EQ(bh::kDestroyPuffTrailElement(kObject), kObject);
  EXPECT_EQ(bh::kDestroyPuffClusterElement(kObject), kObject);
  EXPECT_EQ(log, (std::vector<std::string>{"make 476", "make 492", "end 492", "end 476",
                                           "end 492", "end 476"}));
}

// This is the same word that the Release at 0x8219A3D8 clears in the tests above.
TEST_F(EffectsBehavioursBaseMembersTest, ThePuffTrailAccessorReadsItsWord) {
  PlantU32(0x8288D5E4, 0x1234);
  EXPECT_EQ(bh::kGetPuffTrailInstance(), 0x1234u);
}

// The old time is tested before the frame delta is added, and the test is strict. With a limit of
// 0.5, a time of 0.5 goes to 0.75 and is not finished; only the next update, starting at 0.75,
// finishes it. The time advances in each case.
TEST_F(EffectsBehavioursBaseMembersTest, TheTimedFlashFinishesOnceItsTimeExceedsTheLimit) {
  struct Case {
    float elapsed;
    uint8_t finished;
  };
  PlantFloat(kFlashLimit, 0.5f);
  PlantFloat(kFrameDelta, 0.25f);
  for (const Case c : {Case{0.25f, 0}, Case{0.5f, 0}, Case{0.75f, 1}}) {
    Fill(0x30);
    // The pattern leaves 0x11 in the flag byte, so it is cleared to make a result of 0 mean not
    // finished.
    PlantU8(kObject + 28, 0);
    PlantFloat(kObject + 44, c.elapsed);
    bh::kUpdateTimedFlash(kObject);
    EXPECT_EQ(ReadU8(kObject + 28), c.finished) << c.elapsed;
    EXPECT_EQ(ReadFloat(kObject + 44), c.elapsed + 0.25f);
  }
  // A NaN time never finishes.
  PlantU8(kObject + 28, 0);
  PlantU32(kObject + 44, 0x7FC00000);
  bh::kUpdateTimedFlash(kObject);
  EXPECT_EQ(ReadU8(kObject + 28), 0u);
}

// An address in the effect heap counts only as the start of a live block that is large enough.
// Elsewhere the whole range must be committed.
TEST_F(EffectsBehavioursBaseMembersTest, AnObjectHoldsAClassOnlyInItsOwnBlockOrInCommittedMemory) {
  effects::classes::kResetEffectHeap();
  const uint32_t handle = effects::classes::kAllocEffectObject(0x80);
  const uint32_t object = effects::classes::kResolveEffectHandle(handle);
  ASSERT_NE(object, 0u);
  EXPECT_TRUE(bh::HoldsBehaviourBytes(object, 0x80));
  EXPECT_FALSE(bh::HoldsBehaviourBytes(object, 0x1000));  // a larger class
  EXPECT_FALSE(bh::HoldsBehaviourBytes(object + 0x10, 0x10));  // inside a block: no object
  // Outside the heap: committed guest memory only.
  EXPECT_TRUE(bh::HoldsBehaviourBytes(kObject, 0x200));
  EXPECT_FALSE(bh::HoldsBehaviourBytes(0, 0x10));
  // The range would wrap: 0xFFFFFFF0 plus 0x20 ends at 0x10, so the end has to be checked without
  // trusting 32-bit addition.
  EXPECT_FALSE(bh::HoldsBehaviourBytes(0xFFFFFFF0u, 0x20));
  effects::classes::kFreeEffectObject(handle);
  EXPECT_FALSE(bh::HoldsBehaviourBytes(object, 0x10));  // freed
}

}  // namespace
}  // namespace tavo::test
