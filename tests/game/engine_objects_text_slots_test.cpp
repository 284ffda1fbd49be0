// The text slot table: free flags (u32 x 30) at 0x82BCEBC0, owner keys (u32 x 30) at 0x82BCEC40,
// slot records (20 bytes x 30) at 0x82BCECC0.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

constexpr uint32_t kFree = 0x82BCEBC0;
constexpr uint32_t kOwner = 0x82BCEC40;
constexpr uint32_t kRecords = 0x82BCECC0;

class TextSlots : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    PlantBytes(kFree, std::vector<uint8_t>(0x82BCEF18 - kFree, 0xAB));
    PlantU32(0x82BCEF18, 0x12345678);  // the word after the records
  }
  void Reset() { vdk::guest::Call<void()>(0x8212A0D8); }
  uint32_t Allocate() { return vdk::guest::Call<uint32_t()>(0x8212A190); }
  uint32_t Find(uint32_t key) { return vdk::guest::Call<uint32_t(uint32_t)>(0x8212A150, key); }
  void Release(uint32_t key) { vdk::guest::Call<void(uint32_t)>(0x8212A1D8, key); }
  void ExpectUnused(uint32_t slot) {
    EXPECT_EQ(ReadU32(kFree + 4 * slot), 1u) << slot;
    EXPECT_EQ(ReadU32(kOwner + 4 * slot), 0u) << slot;
    EXPECT_EQ(ReadU32(kRecords + 20 * slot), 1u) << slot;
    for (uint32_t k = 1; k < 5; ++k)
      EXPECT_EQ(ReadU32(kRecords + 20 * slot + 4 * k), 0u) << slot;
  }
};

TEST_F(TextSlots, ResetThenThirtyAllocationsThenNone) {
  Reset();
  for (uint32_t slot = 0; slot < 30; ++slot)
    ExpectUnused(slot);
  EXPECT_EQ(ReadU32(0x82BCEF18), 0x12345678u);
  for (uint32_t slot = 0; slot < 30; ++slot) {
    EXPECT_EQ(Allocate(), slot);
    EXPECT_EQ(ReadU32(kFree + 4 * slot), 0u);
    EXPECT_EQ(ReadU32(kOwner + 4 * slot), 0u);  // the caller stores the owner
  }
  const std::vector<uint8_t> full = ReadBytes(kFree, 0x82BCEF1C - kFree);
  EXPECT_EQ(Allocate(), 30u);
  EXPECT_EQ(ReadBytes(kFree, 0x82BCEF1C - kFree), full);
}

TEST_F(TextSlots, FindAndReleaseByOwnerKey) {
  Reset();
  for (uint32_t slot = 0; slot < 30; ++slot)
    Allocate();
  PlantU32(kOwner + 4 * 7, 0x82500000);
  PlantU32(kOwner + 4 * 12, 0x82500000);  // stored twice: the lower slot wins
  PlantU32(kOwner + 4 * 29, 0x82500100);
  for (uint32_t k = 0; k < 5; ++k)
    PlantU32(kRecords + 20 * 7 + 4 * k, 0x900 + k);
  EXPECT_EQ(Find(0x82500000), 7u);
  EXPECT_EQ(Find(0x82500100), 29u);
  EXPECT_EQ(Find(0x82500200), 30u);

  Release(0x82500000);
  ExpectUnused(7);
  EXPECT_EQ(ReadU32(kOwner + 4 * 12), 0x82500000u);
  EXPECT_EQ(Find(0x82500000), 12u);
  EXPECT_EQ(Allocate(), 7u);  // the released slot is the lowest free one

  const std::vector<uint8_t> before = ReadBytes(kFree, 0x82BCEF1C - kFree);
  Release(0x82500200);  // an unknown key: nothing
  EXPECT_EQ(ReadBytes(kFree, 0x82BCEF1C - kFree), before);
}

TEST_F(TextSlots, ReleasingKeyZeroReleasesTheFirstUnownedSlot) {
  Reset();
  PlantU32(kRecords + 8, 0x77);
  Release(0);  // slot 0 has key 0 after a reset, free or not
  ExpectUnused(0);
  EXPECT_EQ(Find(0), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects::test
