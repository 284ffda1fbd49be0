// The small lock- and container-holding classes: pushes onto a locked word list, positioned
// writes into a byte vector (growing with zero bytes, never shrinking, hostile offsets refused),
// the number text and the traced object name.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/shared_objects/classes/small_locked_classes.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;

constexpr uint32_t kList = 0x82600000;    // lock object (20 bytes), list {head, count}
constexpr uint32_t kObject = 0x82600100;  // table, byte vector
constexpr uint32_t kSource = 0x82600200;
constexpr uint32_t kNumbered = 0x82600300;
constexpr uint32_t kOut = 0x82600400;
constexpr uint32_t kNamedTable = 0x82600500;
constexpr uint32_t kNamed = 0x82600600;
constexpr uint32_t kNameText = 0x82600700;
constexpr uint32_t kNameSlot =
    tavo::online::MethodRun(47, tavo::online::MethodGroup::kSockets).Address(63);

class OnlineThreadsSmallClassesTest : public OnlineTest {
 protected:
  std::vector<uint32_t> Values() {
    std::vector<uint32_t> values;
    const uint32_t head = ReadU32(kList + 20);
    uint32_t node = ReadU32(head);
    for (uint32_t i = 0; i < 16 && node != head; ++i) {
      values.push_back(ReadU32(node + 8));
      node = ReadU32(node);
    }
    return values;
  }
  uint32_t Size() { return ReadU32(kObject + 8) - ReadU32(kObject + 4); }
};

TEST_F(OnlineThreadsSmallClassesTest, PushesGoToTheEndOrTheFront) {
  core::CriticalSectionObjectInit(kList, 0x40000000);
  ASSERT_TRUE(col::ContainerListInit(kList + 20));
  so::LockedWordListPush(kList, 1, 0);
  so::LockedWordListPush(kList, 2, 0);
  so::LockedWordListPush(kList, 3, 1);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{3, 1, 2}));
  EXPECT_EQ(ReadU32(kList + 24), 3u);
  col::ContainerListDestroy(kList + 20);
  // A list without its head node takes nothing.
  so::LockedWordListPush(kList, 4, 0);
  EXPECT_EQ(ReadU32(kList + 24), 0u);
  core::CriticalSectionRelease(kList);
}

TEST_F(OnlineThreadsSmallClassesTest, AWritePastTheEndGrowsTheVectorWithZeroBytes) {
  PlantBytes(kSource, std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4});
  EXPECT_EQ(so::ByteVectorWrite(kObject, 10, 4, kSource), 4u);
  ASSERT_EQ(Size(), 14u);
  const uint32_t first = ReadU32(kObject + 4);
  EXPECT_EQ(ReadBytes(first, 14), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA1, 0xA2,
                                                        0xA3, 0xA4}));
  // Inside: overwritten in place, the length kept.
  EXPECT_EQ(so::ByteVectorWrite(kObject, 0, 2, kSource + 2), 2u);
  EXPECT_EQ(Size(), 14u);
  EXPECT_EQ(ReadU8(ReadU32(kObject + 4)), 0xA3u);
  EXPECT_EQ(ReadU8(ReadU32(kObject + 4) + 1), 0xA4u);
  // From its own bytes across a growth: the source moves with the storage.
  const uint32_t own = ReadU32(kObject + 4) + 10;
  EXPECT_EQ(so::ByteVectorWrite(kObject, 40, 4, own), 4u);
  EXPECT_EQ(Size(), 44u);
  EXPECT_EQ(ReadBytes(ReadU32(kObject + 4) + 40, 4),
            (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_EQ(ReadU8(ReadU32(kObject + 4) + 20), 0u);
  tavo::online::containers::ContainerVectorRelease(kObject + 4);
}

TEST_F(OnlineThreadsSmallClassesTest, HostileOffsetsAndSourcesAreRefused) {
  EXPECT_EQ(so::ByteVectorWrite(kObject, 0xFFFFFFF0u, 0x20, kSource), 0u);  // past 2^31
  EXPECT_EQ(so::ByteVectorWrite(kObject, 0x7FFFFFFFu, 2, kSource), 0u);
  EXPECT_EQ(so::ByteVectorWrite(kObject, 0, 16, 0xFFFFFFF8u), 0u);  // not guest memory
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(Size(), 0u);
}

TEST_F(OnlineThreadsSmallClassesTest, TheNumberTextIsTheLiteralAndTheTwentySecondWord) {
  PlantU32(kNumbered + 84, 4000000000u);
  EXPECT_EQ(so::NumberText(kOut, kNumbered), kOut);
  EXPECT_EQ(ReadString(ReadU32(kOut)), std::string(so::kNumberTextLiteral).append("4000000000"));
  tavo::online::strings::StringDestroy(kOut);
}

TEST_F(OnlineThreadsSmallClassesTest, TheTracedNameComesFromSlotSevenAndIsReleased) {
  PlantString(kNameText, "meter set");
  for (uint32_t slot = 0; slot < 8; ++slot) PlantU32(kNamedTable + 4 * slot, kNameSlot);
  PlantU32(kNamed, kNamedTable);
  uint32_t calls = 0;
  uint32_t made = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kNameSlot, [&](uint32_t result, uint32_t object) {
    EXPECT_EQ(object, kNamed);
    ++calls;
    tavo::online::strings::StringFromCString(result, kNameText);
    made = ReadU32(result);
  });
  so::TraceObjectName(kNamed);
  EXPECT_EQ(calls, 1u);
  EXPECT_NE(made, 0u);
  // The string's block went back: the checking heap reports no leak or double free at teardown.
}

}  // namespace
