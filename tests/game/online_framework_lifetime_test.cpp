// The framework's start-up and exit steps: every process-wide object exists after the start-up
// call, a second call makes nothing new, and the exit steps take them down with the allocator
// last.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include <vdk/guest/frame.h>

#include "online/collections/fixed_block_pools.h"
#include "online/collections/secret_strings.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/results/framework_result.h"
#include "online/framework_lifetime.h"
#include "online/remote_calls/title_servers/address_cache.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/http/http_library_setup.h"
#include "online/strings/instances/kind_settings.h"

namespace {

namespace collections = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

// A snapshot of guest addresses. The defaulted comparison checks them all, so one object made
// again at another address makes two snapshots differ.
struct Objects {
  uint32_t allocator, pool20, pool1024, named_registry, record_registry, kind0, kind15;
  bool operator==(const Objects&) const = default;
};

Objects Current() {
  // The values fill the fields by position, so this order must follow the declaration in Objects.
  return {core::FrameworkAllocatorInstance(), collections::PooledBufferObjectPool(),
          collections::PooledBufferStoragePool(), strings::GetNamedRegistry(),
          strings::GetRecordRegistry(), strings::KindSettingsRecordOf(0),
          strings::KindSettingsRecordOf(15)};
}

using OnlineFrameworkLifetimeTest = OnlineTest;

TEST_F(OnlineFrameworkLifetimeTest, StartUpBuildsEveryObjectOnceAndExitTakesThemDown) {
  // Asking for the instance does not create it, so the non-zero address further down is the work
  // of the start-up call.
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  tavo::online::RunFrameworkStaticInitialisers();
  const Objects built = Current();
  EXPECT_NE(built.allocator, 0u);
  EXPECT_NE(built.pool20, 0u);
  EXPECT_NE(built.pool1024, 0u);
  EXPECT_NE(built.named_registry, 0u);
  EXPECT_NE(built.record_registry, 0u);
  EXPECT_NE(built.kind0, 0u);
  EXPECT_NE(built.kind15, 0u);

  tavo::online::RunFrameworkStaticInitialisers();
  EXPECT_EQ(Current(), built);

  // The address is taken while the framework is up, because the lock's word is read through it
  // again after the exit steps.
  const uint32_t setup_lock = strings::HttpSetupLock();
  ASSERT_NE(setup_lock, 0u);
  // Without a section here, the zero expected after the exit steps would prove nothing.
  ASSERT_NE(vdk::guest::At<core::CriticalSectionHolder>(setup_lock).section, 0u);

  tavo::online::RunFrameworkExitSteps();
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  // The HTTP set-up lock's section went back and its word is clear.
  EXPECT_EQ(vdk::guest::At<core::CriticalSectionHolder>(setup_lock).section, 0u);
  EXPECT_EQ(collections::PooledBufferObjectPool(), 0u);
  EXPECT_EQ(collections::PooledBufferStoragePool(), 0u);
  // A second run of the exit steps finds nothing left to do.
  tavo::online::RunFrameworkExitSteps();
  // The second run starts with the allocator already gone, so the steps must cope with objects
  // that no longer exist.
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
}

TEST_F(OnlineFrameworkLifetimeTest, AFrameworkResetStartsANewLifetime) {
  tavo::online::RunFrameworkStaticInitialisers();
  tavo::online::RunFrameworkExitSteps();
  // The reset comes between the exit steps and the next start-up. The address cache test below
  // starts up again without one, so both ways into a new lifetime are covered.
  tavo::online::foundation::ResetFrameworkState();
  tavo::online::RunFrameworkStaticInitialisers();
  EXPECT_NE(core::FrameworkAllocatorInstance(), 0u);
  EXPECT_NE(collections::PooledBufferObjectPool(), 0u);
  tavo::online::RunFrameworkExitSteps();
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
}

TEST_F(OnlineFrameworkLifetimeTest, TheExitStepsTakeTheAddressCacheDown) {
  namespace rc = tavo::online::remote_calls;
  tavo::online::RunFrameworkStaticInitialisers();
  const uint32_t cache = rc::GlobalAddressCache();
  ASSERT_NE(cache, 0u);
  vdk::guest::StackLocal<vdk::be_u32> name;
  collections::StringFromHostText(name.address(), "title");
  vdk::guest::StackLocal<tavo::online::foundation::FrameworkResult> success;
  // The cache keeps a record for a resolution with this result, as the count of 1 below shows.
  tavo::online::foundation::StoreResult(success.address(), 0x00010001);
  vdk::guest::StackLocal<vdk::be_u32> address;
  *address = 0x0A000009;
  rc::RecordAddressResolution(cache, success.address(), address.address(), 7, name.address());
  // The record must be there before the exit steps, or an empty cache afterwards would say nothing
  // about them.
  ASSERT_EQ(rc::ResolvedAddressRecordCount(cache), 1u);
  tavo::online::RunFrameworkExitSteps();
  // A new lifetime finds an empty cache, not the old one with its record.
  tavo::online::RunFrameworkStaticInitialisers();
  // The name is made afresh in the new lifetime and destroyed before the final exit steps, while
  // that lifetime's allocator still exists.
  collections::StringFromHostText(name.address(), "title");
  const uint32_t next = rc::GlobalAddressCache();
  ASSERT_NE(next, 0u);
  // The test counts records and does not compare the two cache addresses, since a new cache may
  // well land at the old address.
  EXPECT_EQ(rc::ResolvedAddressRecordCount(next), 0u);
  collections::SecretStringDestroy(name.address());
  tavo::online::RunFrameworkExitSteps();
}

}  // namespace
