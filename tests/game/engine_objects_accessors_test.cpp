// The object layer's one-line routines reached through the image's tables: every entry of each
// getter and setter, the getters through the record at +4, the byte routines, the element
// address, the stamp copies, the script-run counter, the descriptor and node flag routines, the
// constant answers and the empty routines.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

// The routines are called by their guest address, with the record as first argument. SetUp gives
// each word a value that contains its own offset, with 0x11 on top in kRecord and 0x22 in kLinked,
// so a result shows both which record and which word was read.
class ObjectAccessors : public ObjectServicesTest {
 protected:
  static constexpr uint32_t kRecord = 0x82300000;
  static constexpr uint32_t kLinked = 0x82300200;

  void SetUp() override {
    ObjectServicesTest::SetUp();
    // Covers 0x60 bytes, past the highest offset the tables use (0x50), and refills both records
    // for each test.
    for (uint32_t offset = 0; offset < 0x60; offset += 4) {
      PlantU32(kRecord + offset, 0x11000000u + offset);
      PlantU32(kLinked + offset, 0x22000000u + offset);
    }
  }
  uint32_t Get(uint32_t address, uint32_t record = kRecord) {
    return vdk::guest::Call<uint32_t(uint32_t)>(address, record);
  }
};

// The list-header creators: 16 bytes at one entry, 12 at the other two, first channel; words +0,
// +4 and +8 cleared over whatever the block held, the rest left; 0 when the block is refused.
TEST_F(ObjectAccessors, ListHeaderCreatorsClearTheirThreeWords) {
  // The routine's address and the number of bytes it must ask the allocator for.
  struct Case {
    uint32_t entry, size;
  };
  for (const Case& c : {Case{0x8212C458, 16}, Case{0x8212C490, 12}, Case{0x8212C4C8, 12}}) {
    allocations_.clear();
    uint32_t block = 0;
    RegisterDouble(memory::kEngineAlloc, [&](uint32_t size, uint32_t use_second) {
      allocations_.push_back({size, use_second});
      block = Allocate(size, 0xA5);
      return block;
    });
    EXPECT_EQ(vdk::guest::Call<uint32_t()>(c.entry), block);
    // One request of the expected size, with 0 as the second argument.
    EXPECT_EQ(allocations_, (std::vector<Allocation>{{c.size, 0}}));
    for (uint32_t offset = 0; offset < 12; offset += 4)
      EXPECT_EQ(ReadU32(block + offset), 0u) << offset;
    // Only the 16-byte header has a fourth word, and it must still hold the fill.
    if (c.size == 16) {
      EXPECT_EQ(ReadU32(block + 12), 0xA5A5A5A5u);
    }
    // Replaces the allocator with one that refuses. The routine must pass the 0 on without
    // clearing words through it.
    RegisterDouble(memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
    EXPECT_EQ(vdk::guest::Call<uint32_t()>(c.entry), 0u);
  }
}

// Several addresses share an offset, and each is called separately. An entry with offset 0x0C must
// return 0x1100000C; on a mismatch the address is printed in hex.
TEST_F(ObjectAccessors, GettersReturnTheirWordAtEveryEntry) {
  const std::vector<std::pair<uint32_t, uint32_t>> getters = {
      {0x82126850, 0x00}, {0x82126FD8, 0x00}, {0x82127008, 0x00}, {0x82127010, 0x00},
      {0x821287F8, 0x00}, {0x8212C618, 0x00}, {0x8212F728, 0x00}, {0x8212F7C8, 0x00},
      {0x8212F7E0, 0x00}, {0x82126FE0, 0x04}, {0x82127028, 0x04}, {0x82127050, 0x04},
      {0x82127FD8, 0x04}, {0x82128800, 0x04}, {0x8212C670, 0x04}, {0x8212F730, 0x04},
      {0x8212F7D0, 0x04}, {0x8212F7E8, 0x04}, {0x82131220, 0x04}, {0x82131D18, 0x04},
      {0x82132938, 0x04}, {0x82132BA8, 0x04}, {0x82126858, 0x08}, {0x82126E30, 0x08},
      {0x82128650, 0x08}, {0x8212F800, 0x08}, {0x82131A60, 0x0C}, {0x8212F7C0, 0x1C},
      {0x82132BA0, 0x1C}, {0x82126FF0, 0x20}, {0x82128810, 0x20}, {0x8212A4D8, 0x20},
      {0x82126FE8, 0x24}, {0x82128808, 0x24}, {0x8212C628, 0x24}, {0x8212F7D8, 0x24},
      {0x82131D20, 0x24}, {0x82132BB0, 0x24}, {0x82127F68, 0x28}};
  for (const auto& [address, offset] : getters)
    EXPECT_EQ(Get(address), 0x11000000u + offset) << std::hex << address;
}

TEST_F(ObjectAccessors, LinkedGettersReadTheRecordThatWordFourNames) {
  // Points the record at kLinked. A routine that forgot to follow the link would return a value
  // starting with 0x11 instead of 0x22.
  PlantU32(kRecord + 4, kLinked);
  const std::vector<std::pair<uint32_t, uint32_t>> getters = {
      {0x82127018, 0x00}, {0x8212C648, 0x00}, {0x82127030, 0x08}, {0x8212C660, 0x30},
      {0x82127040, 0x3C}, {0x82127058, 0x44}, {0x8212F7F0, 0x48}, {0x8212F808, 0x50}};
  for (const auto& [address, offset] : getters)
    EXPECT_EQ(Get(address), 0x22000000u + offset) << std::hex << address;
}

TEST_F(ObjectAccessors, SettersStoreTheirWordAndNothingElse) {
  const std::vector<std::pair<uint32_t, uint32_t>> setters = {
      {0x82127FD0, 0x00}, {0x8211F3D0, 0x00}, {0x82127FE0, 0x04}, {0x82127FE8, 0x08},
      {0x82125348, 0x0C}, {0x82128818, 0x20}, {0x82127F70, 0x28}, {0x82128820, 0x2C},
      {0x82128828, 0x30}, {0x82126FF8, 0x34}, {0x82127000, 0x38}, {0x82127F60, 0x38}};
  uint32_t value = 0x82345000;
  for (const auto& [address, offset] : setters) {
    // Taken afresh for each setter, since the record keeps the stores of those before it.
    std::vector<uint8_t> expected = ReadBytes(kRecord, 0x60);
    // The value goes up before each call, so two setters for the same offset, such as the pair at
    // 0x38, cannot pass on each other's store.
    vdk::guest::Call<void(uint32_t, uint32_t)>(address, kRecord, ++value);
    // Guest words are big-endian: the top byte goes to the lowest address. The whole record is
    // then compared, so a store that is too wide or misplaced also shows.
    for (uint32_t k = 0; k < 4; ++k)
      expected[offset + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
    EXPECT_EQ(ReadBytes(kRecord, 0x60), expected) << std::hex << address;
  }
}

TEST_F(ObjectAccessors, ByteRoutines) {
  // The top bit is set on purpose: with sign extension the result would be 0xFFFFFFA5.
  PlantU8(kRecord + 0x10, 0xA5);
  EXPECT_EQ(Get(0x82126860), 0xA5u);  // the byte +16, zero-extended

  PlantU8(kRecord + 0x4F, 0x21);
  // The low byte is ORed in, not stored: 0x21 | 0xC4 is 0xE5. The bit above the low byte must not
  // reach the neighbours.
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x82127FB8, kRecord, 0x1C4);  // low byte 0xC4
  EXPECT_EQ(ReadU8(kRecord + 0x4F), 0xE5);
  EXPECT_EQ(ReadU8(kRecord + 0x4E), 0x00);  // neighbours untouched
  EXPECT_EQ(ReadU8(kRecord + 0x50), 0x11);
  // The reader returns the stored byte masked by its argument: 0xE5 & 0x0F is 5. For 0x10A the
  // result is 0, as 0xE5 and 0x0A share no bit and the byte has nothing at 0x100.
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x82127FA8, kRecord, 0x0F)), 0x05u);
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x82127FA8, kRecord, 0x10A)), 0u);
}

TEST_F(ObjectAccessors, ElementAt128WrapsAt32Bits) {
  using Fn = uint32_t(uint32_t, uint32_t);
  // Elements are 128 bytes apart, so index 3 adds 0x180. In the last case 0xFFFFFF80 + 0x100
  // passes 32 bits and leaves 0x80.
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82128640, 0x82300000, 3), 0x82300180u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82128640, 0x82300000, 0), 0x82300000u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82128640, 0xFFFFFF80, 2), 0x00000080u);
}

TEST_F(ObjectAccessors, StampCopiesWriteTheGlobalStamp) {
  for (uint32_t address : {0x82128840u, 0x82131D28u}) {
    PlantU32(0x82CA6588, 0x00001234);
    // Planted again for each routine, so the second cannot pass on what the first one stored. The
    // words at +36 and +44 show that just one word is written.
    PlantU32(kRecord + 40, 7);
    vdk::guest::Call<void(uint32_t)>(address, kRecord);
    EXPECT_EQ(ReadU32(kRecord + 40), 0x1234u) << std::hex << address;
    EXPECT_EQ(ReadU32(kRecord + 36), 0x11000024u);
    EXPECT_EQ(ReadU32(kRecord + 44), 0x1100002Cu);
  }
}

TEST_F(ObjectAccessors, ScriptRunCounter) {
  const uint32_t component = Allocate(0x1B4);
  // The highest 16-bit value tests two things: the getter must not sign-extend it, and the
  // increment must wrap without carrying into the halfword at +0x156.
  PlantU16(component + 0x158, 0xFFFF);
  EXPECT_EQ(Get(0x82132B60, component), 65535u);
  vdk::guest::Call<void(uint32_t)>(0x82132B48, component);  // wraps to 0
  EXPECT_EQ(ReadU16(component + 0x158), 0);
  vdk::guest::Call<void(uint32_t)>(0x82132B48, component);
  EXPECT_EQ(ReadU16(component + 0x158), 1);
  EXPECT_EQ(Get(0x82132B60, component), 1u);
  EXPECT_EQ(ReadU16(component + 0x156), 0);  // neighbours untouched
  EXPECT_EQ(ReadU16(component + 0x15A), 0);

  // Both routines accept a null component: the increment does nothing and the getter answers 0.
  vdk::guest::Call<void(uint32_t)>(0x82132B48, 0);  // a null component: nothing
  EXPECT_EQ(Get(0x82132B60, 0), 0u);
}

TEST_F(ObjectAccessors, DescriptorKeptBitAndNodeMarkedBit) {
  const uint32_t descriptor = Allocate(100);
  using Set = void(uint32_t, uint32_t);
  // The values cover the 0x10 bit set and clear, with the other bits both set and clear, to show
  // that the setter touches no other flag.
  for (uint8_t flags : {uint8_t{0x00}, uint8_t{0xEF}, uint8_t{0xFF}, uint8_t{0x10}}) {
    PlantU8(descriptor + 0x29, flags);
    EXPECT_EQ(Get(0x82128020, descriptor), (flags & 0x10) != 0 ? 1u : 0u);
    // Just the low byte of the argument counts, so 0x100 clears the bit. It is also taken as yes
    // or no and not as a mask: 7 lacks bit 0x10 and still sets it.
    vdk::guest::Call<Set>(0x82127FF0, descriptor, 0x100);  // low byte 0: clear
    EXPECT_EQ(ReadU8(descriptor + 0x29), flags & 0xEF);
    EXPECT_EQ(Get(0x82128020, descriptor), 0u);
    vdk::guest::Call<Set>(0x82127FF0, descriptor, 7);
    EXPECT_EQ(ReadU8(descriptor + 0x29), flags | 0x10);
    EXPECT_EQ(Get(0x82128020, descriptor), 1u);
  }
  EXPECT_EQ(ReadU8(descriptor + 0x28), 0);

  const uint32_t node = Allocate(128);
  PlantU32(node + 48, 0xFFFFFFFF);
  // The node routine returns the masked bit itself, 0x20, whereas the descriptor routine turns its
  // bit into 1. The second value, 0xFFFFFFDF, has every bit set except this one.
  EXPECT_EQ(Get(0x82128830, node), 0x20u);
  PlantU32(node + 48, 0xFFFFFFDF);
  EXPECT_EQ(Get(0x82128830, node), 0u);
}

TEST_F(ObjectAccessors, ConstantAnswersAndEmptyRoutines) {
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x82130848), 0xFFFFFFFFu);
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x82130850), 0u);
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x82130858), 0u);

  const std::vector<uint8_t> before = ReadBytes(kRecord, 0x60);
  for (uint32_t address : {0x82126C88u, 0x8212BFA0u, 0x8212C030u, 0x82130830u, 0x82130838u,
                           0x82130840u, 0x82130860u, 0x82130C90u, 0x82131188u, 0x82131A78u}) {
    // In the PowerPC convention r3 carries both the first argument and the result. Setting it by
    // hand and calling without arguments shows that the routine leaves it alone, and the final
    // comparison shows the same for memory.
    ctx().r3.u64 = kRecord;
    vdk::guest::Call<void()>(address);
    EXPECT_EQ(ctx().r3.u64, kRecord) << std::hex << address;  // r3 as the caller left it
  }
  EXPECT_EQ(ReadBytes(kRecord, 0x60), before);
}

}  // namespace
}  // namespace tavo::engine::objects::test
