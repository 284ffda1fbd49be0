// The reference holder: its object kept with one reference more, its flag and word cleared.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/members/ref_holder.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;

// Checks that building a holder over an object with count 1 raises that count to 2 and stores the
// object's address at +4 of the holder.
constexpr uint32_t kObject = 0x82600000;

class RefHolderTest : public OnlineTest {};

TEST_F(RefHolderTest, TheHolderAddsAReferenceAndClearsItsFlagAndWord) {
  const uint32_t object = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(object);
  // Nonzero values go in first, so the zeros read later must come from RefHolderInit.
  PlantU8(kObject, 9);
  PlantU32(kObject + 8, 9);
  EXPECT_EQ(core::RefHolderInit(kObject, object), kObject);
  EXPECT_EQ(ReadU32(kObject + 4), object);
  EXPECT_EQ(ReadU32(object + 4), 2u);
  EXPECT_EQ(ReadU8(kObject), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  // Two releases match the two references, the constructor's and the holder's; the second takes
  // the count to 0.
  fw::RefCountedRelease(object);
  fw::RefCountedRelease(object);
}

}  // namespace
