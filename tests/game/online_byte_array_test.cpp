// The byte array's data address and life cycle.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"

namespace {

namespace core = tavo::online::core_runtime;

// Planted by hand and never constructed: the test that uses it writes just the words at +8, +12
// and +16.
constexpr uint32_t kRecord = 0x82600000;

class ByteArrayTest : public OnlineTest {};

// Emptiness is judged by first against last, not by whether storage exists. With both at
// 0x82610000 and 64 bytes of room the result is 0; moving last to 0x82610003 makes three bytes and
// the first address comes back.
TEST_F(ByteArrayTest, ByteArrayDataIsNullForAnEmptyArrayEvenWithStorage) {
  PlantU32(kRecord + 8, 0x82610000);
  PlantU32(kRecord + 12, 0x82610000);
  PlantU32(kRecord + 16, 0x82610040);
  EXPECT_EQ(core::ByteArrayData(kRecord), 0u);
  PlantU32(kRecord + 12, 0x82610003);
  EXPECT_EQ(core::ByteArrayData(kRecord), 0x82610000u);
}

}  // namespace

namespace {

// The byte array's life cycle: construction, copies of guest bytes, replacement and the wiping
// destructor.
class OnlineHashersByteArrayTest : public OnlineTest {
 protected:
  static constexpr uint32_t kArray = 0x82600100;  // 20 bytes: table, count, first, last, end
  static constexpr uint32_t kBytes = 0x82601000;
};

TEST_F(OnlineHashersByteArrayTest, InitGivesAnEmptyArrayWithOneReference) {
  // A stale word in the first slot, so the zero expected below has to come from the initialiser.
  PlantU32(kArray + 8, 0x1234);
  core::ByteArrayInit(kArray);
  EXPECT_EQ(ReadU32(kArray), core::ByteArrayTable());
  EXPECT_EQ(ReadU32(kArray + 4), 1u);
  EXPECT_EQ(ReadU32(kArray + 8), 0u);
  EXPECT_EQ(ReadU32(kArray + 12), 0u);
  EXPECT_EQ(ReadU32(kArray + 16), 0u);
}

TEST_F(OnlineHashersByteArrayTest, FromBytesCopiesTheBytesIntoStorageOfItsOwn) {
  PlantBytes(kBytes, std::vector<uint8_t>{1, 2, 3, 4, 5});
  EXPECT_EQ(core::ByteArrayFromBytes(kArray, kBytes, 5), kArray);
  const uint32_t first = ReadU32(kArray + 8);
  ASSERT_NE(first, 0u);
  EXPECT_NE(first, kBytes);
  EXPECT_EQ(ReadU32(kArray + 12), first + 5);
  // The end of storage equals the end of the content: five bytes get room for exactly five.
  EXPECT_EQ(ReadU32(kArray + 16), first + 5);
  EXPECT_EQ(ReadBytes(first, 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(core::ByteArrayData(kArray), first);
  core::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashersByteArrayTest, NoBytesGiveAnEmptyArray) {
  // The source address is readable here, so the count of 0 alone decides that no storage is taken.
  core::ByteArrayFromBytes(kArray, kBytes, 0);
  EXPECT_EQ(ReadU32(kArray + 8), 0u);
  EXPECT_EQ(core::ByteArrayData(kArray), 0u);
  core::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashersByteArrayTest, BytesOutsideGuestMemoryLeaveTheArrayEmpty) {
  // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a check that compared just the wrapped end
  // would let this range through.
  core::ByteArrayFromBytes(kArray, 0xFFFFFFF0u, 0x20);
  EXPECT_EQ(ReadU32(kArray + 8), 0u);
  // The refused copy still leaves a constructed object holding its one reference.
  EXPECT_EQ(ReadU32(kArray + 4), 1u);
}

TEST_F(OnlineHashersByteArrayTest, AssignReplacesTheBytesAndAcceptsItsOwnBytes) {
  PlantBytes(kBytes, std::vector<uint8_t>{9, 8, 7, 6});
  core::ByteArrayFromBytes(kArray, kBytes, 4);
  // The array's own last two bytes become its whole content.
  const uint32_t first = ReadU32(kArray + 8);
  // The source lies inside the storage being replaced, so its bytes must be copied out before the
  // old block is wiped or released. From 9, 8, 7, 6, offset 2 gives 7, 6.
  ASSERT_TRUE(core::ByteArrayAssign(kArray, first + 2, 2));
  // Read again, since the content may now lie at another address.
  const uint32_t now = ReadU32(kArray + 8);
  EXPECT_EQ(ReadU32(kArray + 12), now + 2);
  EXPECT_EQ(ReadBytes(now, 2), (std::vector<uint8_t>{7, 6}));
  // A refused assignment returns false and keeps the previous content.
  EXPECT_FALSE(core::ByteArrayAssign(kArray, 0xFFFFFFF0u, 0x20));
  EXPECT_EQ(ReadBytes(ReadU32(kArray + 8), 2), (std::vector<uint8_t>{7, 6}));
  core::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashersByteArrayTest, DestroyWipesTheStorageAndClearsTheWords) {
  PlantBytes(kBytes, std::vector<uint8_t>(8, 0xA5));
  core::ByteArrayFromBytes(kArray, kBytes, 8);
  // Saved before the destroy, which zeroes the word that holds it.
  const uint32_t first = ReadU32(kArray + 8);
  core::ByteArrayDestroy(kArray);
  EXPECT_EQ(ReadU32(kArray + 4), 0u);
  EXPECT_EQ(ReadU32(kArray + 8), 0u);
  EXPECT_EQ(ReadU32(kArray + 12), 0u);
  EXPECT_EQ(ReadU32(kArray + 16), 0u);
  // The heap keeps the block's bytes after the release; the key is gone from them.
  EXPECT_NE(ReadBytes(first, 8), std::vector<uint8_t>(8, 0xA5));
  // A second destroy gives nothing back twice.
  core::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashersByteArrayTest, TheDeletingDestructorFreesTheObjectOnFlagOne) {
  // The object itself must be a heap block here, because the deleting destructor releases it along
  // with its bytes.
  const uint32_t array = core::FrameworkAllocate(20, core::AllocationCategory::kObject);
  ASSERT_NE(array, 0u);
  PlantBytes(kBytes, std::vector<uint8_t>{1, 2});
  core::ByteArrayFromBytes(array, kBytes, 2);
  // Slot 0 of the class table with flag 1; the address must not be used afterwards.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, array, 1u);
}

}  // namespace
