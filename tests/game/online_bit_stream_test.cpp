// Bit-stream bookkeeping over a pooled buffer and the bit cursor's byte address.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/packets/bit_stream.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600400;

constexpr uint32_t kRecord = 0x82600000;

class BitStreamTest : public OnlineTest {};

TEST_F(BitStreamTest, BitStreamBookkeeping) {
  // Stream: error +0, buffer +4, byte position +8, bit index +12, bit limit +16; buffer: size
  // +12, capacity +16.
  PlantU8(kObject, 1);
  PlantU32(kObject + 4, kOther);
  PlantU32(kOther + 12, 30);
  PlantU32(kOther + 16, 20);
  core::BitStreamSyncLimit(kObject);
  EXPECT_EQ(ReadU32(kOther + 12), 20u);
  EXPECT_EQ(ReadU32(kObject + 16), 160u);
  // The cursor at bit 159 of 160 consumed bits: before the end, whatever the capacity.
  PlantU32(kObject + 8, 19);
  PlantU32(kObject + 12, 0);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 0), 0u);
  PlantU32(kObject + 8, 20);
  PlantU32(kObject + 12, 7);  // 160 consumed: at the end
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 0), 1u);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 1), 0u);
  PlantU32(kOther + 16, 21);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 8), 1u);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 9), 0u);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 0xFFFFFFFF), 0u);  // no wrap to room
  core::BitStreamClear(kObject);
  EXPECT_EQ(ReadU32(kOther + 12), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  EXPECT_EQ(ReadU32(kObject + 12), 7u);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
  EXPECT_EQ(ReadU8(kObject), 1u);
}

TEST_F(BitStreamTest, BitCursorByteAddressAlignsThePointerAndAddsWholeBytes) {
  PlantU32(kRecord, 17);
  PlantU32(kRecord + 4, 0x1003);
  EXPECT_EQ(core::BitCursorByteAddress(kRecord), 0x1002u);
  PlantU32(kRecord, 0xFFFFFFFF);
  PlantU32(kRecord + 4, 0x82600000);
  EXPECT_EQ(core::BitCursorByteAddress(kRecord), 0x82600000u + 0x1FFFFFFFu);
}

}  // namespace
