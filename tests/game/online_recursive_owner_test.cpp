// The recursive owner: the nesting count and the thread that took it first.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_threads.h>

#include "game/online_members_fixture.h"
#include "online/foundation/classes/recursive_owner.h"

namespace {

namespace fw = tavo::online::foundation;
using namespace tavo::test::online_members;

using RecursiveOwnerTest = MembersTest;

TEST_F(RecursiveOwnerTest, RecursiveOwnerCountsNestingAndNamesTheFirstTaker) {
  fw::RecursiveOwnerInit(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  EXPECT_EQ(ReadU32(kObject + 12), 1u);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
  const uint32_t self = vdk::kernel::GetCurrentThreadId();
  ASSERT_NE(self, 0u);
  EXPECT_FALSE(fw::RecursiveOwnerIsHeldByCaller(kObject + 0x100));  // a record owned by thread 0
  fw::RecursiveOwnerAcquire(kObject);
  fw::RecursiveOwnerAcquire(kObject);
  EXPECT_EQ(ReadU32(kObject + 8), self);
  EXPECT_TRUE(fw::RecursiveOwnerIsHeldByCaller(kObject));
  fw::RecursiveOwnerRelease(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  EXPECT_EQ(ReadU32(kObject + 8), self);
  fw::RecursiveOwnerRelease(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  // At count 3 a release leaves 2 and the owner.
  PlantU32(kObject + 4, 3);
  PlantU32(kObject + 8, 0x1234);
  fw::RecursiveOwnerRelease(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 2u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x1234u);
  // An unmatched release leaves the counter free instead of wrapping it.
  fw::RecursiveOwnerInit(kObject);
  fw::RecursiveOwnerRelease(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  fw::RecursiveOwnerSetMode(kObject, 3);
  fw::RecursiveOwnerSetAux(kObject, 9);
  EXPECT_EQ(ReadU32(kObject + 12), 3u);
  EXPECT_EQ(ReadU32(kObject + 16), 9u);
  fw::RecursiveOwnerClearAux(kObject);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
}

}  // namespace
