// The core runtime's small classes: their tables restored by the destructor bodies, and the two
// freed to the C runtime heap.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/members/class_tables.h"
#include "online/core_runtime/members/default_methods.h"
#include "online/core_runtime/members/empty_bases.h"
#include "online/core_runtime/members/trace_output.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;

constexpr uint32_t kObject = 0x82600000;

class RuntimeClassTablesTest : public OnlineTest {};

TEST_F(RuntimeClassTablesTest, SmallClassesRestoreTheirTablesAndFreeToTheHeap) {
  // The first word is cleared so that the table address found there afterwards must come from the
  // destructor body.
  PlantU32(kObject, 0);
  core::TraceOutputDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject), core::RuntimeSmallClassTable(core::RuntimeSmallClass::kTraceOutput));
  core::EmptyBaseDestroyA(kObject);
  EXPECT_EQ(ReadU32(kObject), core::RuntimeSmallClassTable(core::RuntimeSmallClass::kEmptyBaseA));
  // This block comes from the C runtime heap because the deleting call with flag 1 gives it back
  // there.
  const uint32_t plain = vdk::crt::Malloc(8);
  EXPECT_EQ(core::EmptyBaseDeletingDestroy(plain, 1), plain);  // freed: checked by the heap
  const uint32_t held = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(held);
  // The count is now 2, one for the holder and one for the test, so the object outlives the holder
  // and its count can still be read.
  fw::RefCountedAddRef(held);
  const uint32_t holder = vdk::crt::Malloc(12);
  PlantU32(holder + 8, held);
  PlantU32(holder, core::RuntimeSmallClassTable(core::RuntimeSmallClass::kHolder));
  // Calls slot 0 through the table planted in the holder's first word. The holder drops its
  // reference to the object at +8, taking the count from 2 to 1, before its own memory goes.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, holder, 1u);  // freed to the heap
  EXPECT_EQ(ReadU32(held + 4), 1u);
  fw::RefCountedRelease(held);
  EXPECT_EQ(core::ReturnZero(), 0u);
}

}  // namespace
