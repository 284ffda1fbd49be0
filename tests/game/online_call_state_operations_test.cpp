// Call-state and lock operations: fixed end states (the default failure left unstored), the call's
// id and result, the scoped lock guard, and nested incoming-call scopes on a host's registry.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/client_proxies/client_proxies_records.h"
#include "online/collections/container_lists.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/strings/containers/container_accessors.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace con = tavo::online::connections;

constexpr uint32_t kGuard = 0x82800000;
constexpr uint32_t kHost = 0x82800100;   // registry at +8: observers +8, stack +24, switch +32
constexpr uint32_t kOuter = 0x82800200;  // incoming-call records
constexpr uint32_t kInner = 0x82800300;
constexpr uint32_t kScopes = 0x82800400;
constexpr uint32_t kResult = 0x82800500;
constexpr uint32_t kUncommitted = 0x9F000000;  // memory the guest does not hold

class OnlineCallStateOperationsTest : public OnlineCallsTest {};

TEST_F(OnlineCallStateOperationsTest, FixedEndStatesAndTheCallsIdAndResult) {
  const uint32_t call = NewContext();
  ASSERT_TRUE(con::BeginCall(call));
  PlantU32(call + 36, 0x80AB0001);  // a result stored during the call
  ch::MarkCallFailedDefault(call);
  EXPECT_EQ(ReadU32(call + 12), 3u);
  EXPECT_EQ(ReadU32(call + 36), 0x80AB0001u);  // handed over, not stored

  ASSERT_TRUE(con::BeginCall(call));
  const uint32_t id = ch::GetCallId(call);
  EXPECT_EQ(id, ReadU32(call + 48));
  EXPECT_NE(id, 0u);
  ch::MarkCallSucceededDefault(call);
  EXPECT_EQ(ReadU32(call + 12), 2u);
  EXPECT_EQ(ch::GetCallResult(kResult, call), kResult);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_EQ(ReadU32(kResult + 8), 27u);

  ASSERT_TRUE(con::BeginCall(call));
  PlantU32(kResult, 0x80010004);
  ch::MoveCallToState(call, 3, kResult);
  EXPECT_EQ(ReadU32(call + 12), 3u);
  EXPECT_EQ(ReadU32(call + 36), 0x80010004u);
  con::DestroyCallContext(call);
}

TEST_F(OnlineCallStateOperationsTest, TheScopedGuardLeavesOnceAndKeepsItsFlagWithLockingOff) {
  const uint32_t lock = con::MasterLock(core_);
  PlantU8(kGuard, 0);
  PlantU32(kGuard + 4, 0);  // not held: the lock is never touched
  EXPECT_EQ(ch::ScopedLock(kGuard), kGuard);
  EXPECT_EQ(ReadU8(kGuard), 0u);

  EXPECT_EQ(ch::ScopedLockEnter(kGuard, lock), kGuard);
  EXPECT_EQ(ReadU8(kGuard), 1u);
  EXPECT_EQ(ReadU32(kGuard + 4), lock);
  ch::ScopedLockLeave(kGuard);
  EXPECT_EQ(ReadU8(kGuard), 0u);
  ch::ScopedLock(kGuard);  // a second leave: nothing
  EXPECT_EQ(ReadU8(kGuard), 0u);

  // Locking off: a lock step on this address would fault; the flag is still kept.
  tavo::online::core_runtime::DisableFrameworkLocking();
  ch::ScopedLockEnter(kGuard, kUncommitted);
  EXPECT_EQ(ReadU8(kGuard), 1u);
  ch::ScopedLock(kGuard);
  EXPECT_EQ(ReadU8(kGuard), 0u);
  tavo::online::core_runtime::EnableFrameworkLocking();
}

TEST_F(OnlineCallStateOperationsTest, NestedScopesMakeTheInnerCallCurrentUntilItEnds) {
  const uint32_t registry = kHost + 8;
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(registry));
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(registry + 16));
  PlantU8(registry + 24, 1);  // tracking on
  PlantU32(kOuter + 4, 0xFFFFFFFF);
  PlantU8(kOuter + 8, 1);
  PlantU32(kOuter + 20, 0x80010002);
  auto current = [&] { return tavo::online::strings::ListLastValueOrNull(registry); };
  EXPECT_EQ(current(), 0u);

  ch::EnterIncomingCallScope(kScopes, registry, kOuter);
  EXPECT_EQ(ReadU32(kOuter + 4), 0u);  // the generation wraps
  EXPECT_EQ(ReadU8(kOuter + 8), 0u);
  EXPECT_EQ(ReadU32(kOuter + 20), 0x00010001u);
  EXPECT_EQ(current(), kOuter);
  ch::EnterIncomingCallScope(kScopes + 8, registry, kInner);
  EXPECT_EQ(current(), kInner);
  PlantU32(kResult, 0x80010002);
  ch::SetIncomingCallOutcome(current(), kResult);
  EXPECT_EQ(ReadU32(kInner + 20), 0x80010002u);
  ch::LeaveIncomingCallScope(kScopes + 8);
  EXPECT_EQ(current(), kOuter);
  ch::LeaveIncomingCallScope(kScopes);
  EXPECT_EQ(current(), 0u);
}

}  // namespace
