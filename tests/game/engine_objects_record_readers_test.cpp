// The object model's record readers, empty handler and the persistent-object query.
//   Readers: the word at +0 (0x8211FE30, 0x8211F598, 0x8211F5B0, 0x8211F3C8), +4 (0x8211FE38,
//   0x8211F5A0, 0x8211F5B8), +8 (0x8211F5D0), +0x10 (0x8211F590), +0x24 (0x8211F5A8), +0x2C
//   (0x82122F68), the word +0x5C of the record at +4 (0x8211F5D8); the float +0x48 (0x82122F78,
//   0x82122F80). Animation component +4: the state record, whose +0x54 0x8211F5C0 reads. Persistent
//   objects: count 0x82BFF7C0, pointers from 0x82BFF7C4. Zero constant 0x82005390.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::objects {
namespace {

using scene::test::SceneTest;

constexpr uint32_t kRecord = 0x82A10000;
constexpr uint32_t kLinked = 0x82A10200;
constexpr uint32_t kPersistentCount = 0x82BFF7C0;
constexpr uint32_t kPersistentFirst = 0x82BFF7C4;

class ObjectSmallHandlers : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (uint32_t i = 0; i < 0x80; i += 4)
      PlantU32(kRecord + i, 0xA0000000u + i);
    PlantU32(kRecord + 4, kLinked);
    PlantU32(kLinked + 0x5C, 0x5C5C5C5Cu);
  }
};

struct ReaderCase {
  uint32_t address;
  uint32_t expected;
};

TEST_F(ObjectSmallHandlers, EveryReaderReturnsItsWord) {
  const ReaderCase cases[] = {
      {0x8211FE30, 0xA0000000u}, {0x8211F598, 0xA0000000u}, {0x8211F5B0, 0xA0000000u},
      {0x8211F3C8, 0xA0000000u}, {0x8211FE38, kLinked},     {0x8211F5A0, kLinked},
      {0x8211F5B8, kLinked},     {0x8211F5D0, 0xA0000008u}, {0x8211F590, 0xA0000010u},
      {0x8211F5A8, 0xA0000024u}, {0x82122F68, 0xA000002Cu}, {0x8211F5D8, 0x5C5C5C5Cu},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t)>(c.address, kRecord)), c.expected);
  }
}

TEST_F(ObjectSmallHandlers, TheFloatAt48IsWrittenAndRead) {
  kWriteFloat48(kRecord, -2.5f);
  EXPECT_EQ(ReadFloat(kRecord + 0x48), -2.5f);
  EXPECT_EQ(ReadU32(kRecord + 0x44), 0xA0000044u);  // neighbours untouched
  EXPECT_EQ(ReadU32(kRecord + 0x4C), 0xA000004Cu);
  EXPECT_EQ(kReadFloat48(kRecord), -2.5f);
}

TEST_F(ObjectSmallHandlers, NoOpsChangeNothing) {
  const std::vector<uint8_t> before = ReadBytes(kRecord, 0x80);
  for (uint32_t address : {0x8211E578u, 0x8211F3C0u, 0x8211F3E8u, 0x821202E8u, 0x82122B20u}) {
    SCOPED_TRACE(address);
    vdk::guest::Call<void()>(address);
  }
  EXPECT_EQ(ReadBytes(kRecord, 0x80), before);
}

TEST_F(ObjectSmallHandlers, AnimationStateWord54) {
  constexpr uint32_t kAnimation = 0x82A11000;
  constexpr uint32_t kState = 0x82A12000;
  PlantU32(kAnimation + 4, kState);
  PlantU32(kState + 0x54, 0x12345678u);
  EXPECT_EQ(kGetAnimationStateWord54(vdk::GuestPtr<AnimationComponent>(kAnimation)), 0x12345678u);
}

TEST_F(ObjectSmallHandlers, CopyVectorOrSetDefaultX) {
  constexpr uint32_t kTo = 0x82A13000;
  constexpr uint32_t kFrom = 0x82A13100;
  PlantU32(0x82005390, 0x80000000u);  // the zero constant as -0.0, to see which word is stored
  const uint32_t from[3] = {0x7F800001u, 0x3F800000u, 0xC0000000u};  // a signalling NaN first
  for (int i = 0; i < 3; ++i)
    PlantU32(kFrom + 4 * i, from[i]);

  for (int i = 0; i < 3; ++i)
    PlantU32(kTo + 4 * i, 0x11111111u);
  kCopyVectorOrSetDefaultX(kTo, 0);  // only the first float changes
  EXPECT_EQ(ReadU32(kTo), 0x80000000u);
  EXPECT_EQ(ReadU32(kTo + 4), 0x11111111u);
  EXPECT_EQ(ReadU32(kTo + 8), 0x11111111u);

  kCopyVectorOrSetDefaultX(kTo, kFrom);  // the source's words, bit for bit
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(kTo + 4 * i), from[i]);
}

TEST_F(ObjectSmallHandlers, LinkCopiesAppendAndPrependUnderTheParent) {
  const uint32_t parent = NewNode();
  const uint32_t a = NewNode();
  const uint32_t b = NewNode();
  kAppendChildNode(N(parent), N(a));
  kPrependChildNode(N(parent), N(b));
  EXPECT_EQ(ReadU32(parent + 8), b);    // first child
  EXPECT_EQ(ReadU32(parent + 12), a);   // last child
  EXPECT_EQ(ReadU32(parent + 16), 2u);  // child count
  kAppendChildNode(N(parent), N(b));    // moved to the end, count kept
  EXPECT_EQ(ReadU32(parent + 8), a);
  EXPECT_EQ(ReadU32(parent + 12), b);
  EXPECT_EQ(ReadU32(parent + 16), 2u);
  EXPECT_EQ(ReadU32(b + 28), parent);
}

TEST_F(ObjectSmallHandlers, PersistentObjects) {
  const ObjectPtr object(0x82A14000);
  PlantU32(kPersistentCount, 0);
  PlantU32(kPersistentFirst, object.address());  // beyond the count: not looked at
  EXPECT_EQ(kIsPersistentObject(object), 0);

  PlantU32(kPersistentCount, 3);
  PlantU32(kPersistentFirst, 0x82A20000);
  PlantU32(kPersistentFirst + 4, object.address());
  PlantU32(kPersistentFirst + 8, object.address());  // stored twice
  EXPECT_EQ(kIsPersistentObject(object), 1);
  EXPECT_EQ(kIsPersistentObject(ObjectPtr(0x82A20000)), 1);
  EXPECT_EQ(kIsPersistentObject(ObjectPtr(0x82A20004)), 0);
  EXPECT_EQ(kIsPersistentObject(ObjectPtr(0)), 0);
}

TEST_F(ObjectSmallHandlers, APersistentCountPastTheTableReadsOnlyItsTwentySlots) {
  const ObjectPtr object(0x82A14000);
  for (uint32_t i = 0; i < 20; ++i)
    PlantU32(kPersistentFirst + 4 * i, 0x82A20000 + i);
  PlantU32(kPersistentFirst + 4 * 20, object.address());  // the word after the table
  PlantU32(kPersistentCount, 1000);
  EXPECT_EQ(kIsPersistentObject(object), 0);
  EXPECT_EQ(kIsPersistentObject(ObjectPtr(0x82A20000 + 19)), 1);
}

}  // namespace
}  // namespace tavo::engine::objects
