// Pointer vectors found by exact name, slot vectors with the shared null slot past their end.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/lists/vector_accessors.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600400;
constexpr uint32_t kArray = 0x82601000;
constexpr uint32_t kText = 0x82620000;

class VectorAccessorsTest : public OnlineTest {};

TEST_F(VectorAccessorsTest, PointerVectorsFindByExactName) {
  // The vector keeps its begin address at +4 and its end address at +8; 12 bytes of 4-byte
  // pointers make three elements.
  PlantU32(kObject + 4, kArray);
  PlantU32(kObject + 8, kArray + 12);
  PlantU32(kArray, kOther);
  PlantU32(kArray + 4, 0);  // a null element
  PlantU32(kArray + 8, kOther + 0x40);
  // Each element holds the address of its name at +4.
  PlantU32(kOther + 4, kText);
  PlantU32(kOther + 0x44, kText + 0x20);
  PlantString(kText, "Alpha");
  PlantString(kText + 0x20, "beta");
  PlantString(kText + 0x40, "alpha");
  // A second "beta" at another address, so the search below can succeed only by comparing
  // characters, not string addresses.
  PlantString(kText + 0x60, "beta");
  EXPECT_EQ(core::PointerVectorGetAt(kObject, 2), kOther + 0x40);
  // Index 3 equals the count and is already out of range, which gives 0, the same answer as for a
  // null element.
  EXPECT_EQ(core::PointerVectorGetAt(kObject, 3), 0u);
  EXPECT_EQ(core::PointerVectorGetAt(kObject, 0xFFFFFFFF), 0u);
  EXPECT_EQ(core::PointerVectorFindByName(kObject, kText + 0x60), kOther + 0x40);
  // A failed search has to get past the null element at index 1 without reading a name from it.
  EXPECT_EQ(core::PointerVectorFindByName(kObject, kText + 0x40), 0u);  // case differs
}

TEST_F(VectorAccessorsTest, SlotVectorsGiveTheSharedNullSlotPastTheirEnd) {
  PlantU32(kObject + 32, kArray);
  PlantU32(kObject + 36, kArray + 8);
  PlantU32(kArray + 4, 0x55);
  EXPECT_EQ(core::SlotVectorCount(kObject), 2u);
  // The result is the address of the slot, not the 0x55 stored in it.
  EXPECT_EQ(core::SlotVectorItemAt(kObject, 1), kArray + 4);
  const uint32_t null_slot = core::SlotVectorItemAt(kObject, 2);
  ASSERT_NE(null_slot, 0u);
  EXPECT_EQ(ReadU32(null_slot), 0u);
  EXPECT_EQ(core::SlotVectorItemAt(kObject, 7), null_slot);
  // A null list pointer at +52 gives 0, whereas a list that exists but is empty gives -1; three
  // elements give 12 / 4 - 1 = 2.
  PlantU32(kObject + 52, 0);
  EXPECT_EQ(core::LastIndexOfList(kObject), 0);
  PlantU32(kObject + 52, kOther);
  PlantU32(kOther, kArray);
  PlantU32(kOther + 4, kArray + 12);
  EXPECT_EQ(core::LastIndexOfList(kObject), 2);
  PlantU32(kOther + 4, kArray);
  EXPECT_EQ(core::LastIndexOfList(kObject), -1);
}

}  // namespace
