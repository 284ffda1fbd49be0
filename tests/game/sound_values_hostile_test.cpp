// Typed values from hostile streams and forged handles: huge lengths, lengths that wrap at 32
// bits, handles and owner words at addresses 0, near 0 and near 0xFFFFFFFF.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "sound/values/values_api.h"
#include "sound_values_fixture.h"

namespace tavo::sound::values::test {
namespace {

constexpr uint32_t kReaderObject = 0x8288B2B8;
constexpr uint32_t kHandle = 0x82C01980;  // a handle record in the tests' scratch range

class SoundValuesHostileTest : public SoundValuesTest {
 protected:
  uint32_t Read(const Bytes& bytes) {
    SetStreamBytes(bytes);
    const uint32_t value = kReadTypedValue(kReaderObject, streams::test::kStream);
    streams::ClearStreamFailure(streams::test::kStream);
    return value;
  }
};

// A string or name length the stream cannot deliver (or whose buffer size wraps at 32 bits)
// gives no value and leaves no block behind.
TEST_F(SoundValuesHostileTest, HugeAndWrappingLengthsGiveNull) {
  GetStringValueType();
  GetNamedValueTypeRegistry();
  const int blocks = live_blocks_;
  for (const uint32_t length : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 0x7FFFFFFFu, 0x10000u}) {
    EXPECT_EQ(Read(Words({0, 2, length}, Text("abc"))), 0u) << "string length " << length;
    EXPECT_EQ(Read(Words({3, length}, Text("abc"))), 0u) << "name length " << length;
  }
  EXPECT_EQ(ReadU32(kNamedRegistry + 8), 0u) << "no type is filed under a cut name";
  EXPECT_EQ(live_blocks_, blocks);
}

// A handle parameter's handle comes from script-writable places: a forged handle or owner word
// is written as no object instead of being read through.
TEST_F(SoundValuesHostileTest, ForgedHandlesAndOwnersWriteNoObject) {
  const uint32_t type = FindOrCreateNamedValueType(GetNamedValueTypeRegistry(), kName);
  ASSERT_NE(type, 0u);
  const uint32_t parameter = kValueTypeNewParameter(type, kName, 0);
  ASSERT_NE(parameter, 0u);
  for (const uint32_t handle : {0x00000004u, 0x00001000u, 0xFFFFFFF0u, 0xFFFFFFFCu, 0x7FFF0000u}) {
    PlantU32(parameter + 28, handle);
    kValueTypeWriteParameter(type, parameter, streams::test::kStream);
    EXPECT_EQ(TakeWritten(), Words({0, 0xFFFFFFFF, 0})) << "handle " << handle;
  }
  PlantU32(parameter + 28, kHandle);
  for (const uint32_t owner : {0x00000004u, 0xFFFFFFF8u, 0xFFFFFFFCu, 0x7FFF0000u}) {
    PlantU32(kHandle + 8, owner);
    kValueTypeWriteParameter(type, parameter, streams::test::kStream);
    EXPECT_EQ(TakeWritten(), Words({0, 0xFFFFFFFF, 0})) << "owner " << owner;
  }
  Delete(parameter);
}

// Sound blocks come back holding what their last user left: a new sound-id value or parameter
// names no object rather than a stale id.
TEST_F(SoundValuesHostileTest, NewSoundIdsNameNoObjectWhateverTheBlockHeld) {
  const uint32_t type = GetSoundIdValueType();
  RegisterDouble(framework::kSoundAlloc, [this](uint32_t size) -> uint32_t {
    const uint32_t block = vdk::crt::Malloc(size);
    if (block == 0) return 0;
    ++live_blocks_;
    PlantBytes(block, Bytes(size, 0xAB));
    return block;
  });
  const uint32_t value = kValueTypeNewValue(type);
  ASSERT_NE(value, 0u);
  EXPECT_EQ(ReadU64(value + 8), kInvalidId);
  const uint32_t parameter = kValueTypeNewParameter(type, kName, 0);
  ASSERT_NE(parameter, 0u);
  EXPECT_EQ(ReadU64(parameter + 28), kInvalidId);
  EXPECT_TRUE(TakeNotifications().empty());
  Delete(parameter);
  Delete(value);
}

// A float value's method table in the image is two words long (the float parameter's table
// follows it): the reader reads the payload without the value's slot 2.
TEST_F(SoundValuesHostileTest, FloatValuesReadWithTheImagesShortValueTable) {
  constexpr uint32_t kFloatTypeTable = 0x8200BA2C;
  constexpr uint32_t kFloatValueTable = 0x8200BA20;
  constexpr uint32_t kFloatParameterTable = 0x8200BA28;
  for (uint32_t slot = 0; slot < 6; ++slot)
    PlantU32(kFloatTypeTable + 4 * slot, kSoundFloatTypeStandardSlots[slot]);
  PlantU32(kFloatValueTable, kSoundFloatValueDelete.kAddress);
  PlantU32(kFloatValueTable + 4, kSoundTypedValueWrite.kAddress);
  PlantU32(kFloatParameterTable, kSoundFloatNamedParameterDelete.kAddress);
  const uint32_t value = Read(Words({0, 1, 0x3FC00000}));
  ASSERT_NE(value, 0u);
  EXPECT_EQ(ReadU32(value + 4), kGetSoundFloatType());
  EXPECT_EQ(ReadU32(value + 8), 0x3FC00000u);
  EXPECT_EQ(position_, 12u);
  Delete(value);
}

// A registry whose map head could not be allocated registers nothing and keeps nothing.
TEST_F(SoundValuesHostileTest, ARegistryWithoutItsHeadRegistersNothing) {
  const int blocks = live_blocks_;
  RefuseAllocation(1);
  const uint32_t registry = GetNamedValueTypeRegistry();
  EXPECT_EQ(ReadU32(registry), 0u) << "no head";
  EXPECT_EQ(FindOrCreateNamedValueType(registry, kName), 0u);
  EXPECT_EQ(Read(Words({3, 2}, Cat(Text("Hx"), Words({1, 2})))), 0u);
  EXPECT_EQ(live_blocks_, blocks);
}

}  // namespace
}  // namespace tavo::sound::values::test
