// The framework protocol host's teardown around a call still under dispatch: the final call is
// waited for before the endpoint maps go (the dispatch, ending inside the wait's pumping, still
// finds its endpoint), and a host deleted while a call is under dispatch after the limit keeps
// its maps and its storage for that call. Offsets are literal.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_root_fixture.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/hosts/protocol_traffic.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/registry/object_registry_notices.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kHostSize = 88;
constexpr uint32_t kEndpointSize = 68;
constexpr uint32_t kCalls = 8;         // the host's call registry (its stack of calls)
constexpr uint32_t kOtherMap = 36, kKindOneMap = 44, kTrafficMap = 80;
constexpr uint32_t kEpProtocolId = 24;
constexpr uint32_t kDispatched = 0x82720800;  // the record of the call under dispatch

class OnlineProtocolHostTeardownTest : public OnlineRootTest {
 protected:
  void SetUp() override {
    OnlineRootTest::SetUp();
    Configure(false);
    root_ = tavo::online::connection_manager::AcquireFrameworkRoot();
    ASSERT_NE(root_, 0u);
    core_ = ReadU32(root_ + 28);
    host_ = cr::FrameworkAllocate(kHostSize, cr::AllocationCategory::kObject);
    cp::ConstructFrameworkProtocolHost(host_, 0);
    endpoint_ = cr::FrameworkAllocate(kEndpointSize, cr::AllocationCategory::kObject);
    cp::ConstructPeerProtocolClient(endpoint_, 1);
    PlantU16(endpoint_ + kEpProtocolId, 5);
    ASSERT_TRUE(cp::AddHostEndpoint(host_, endpoint_));
    so::NotifyObjectRemoved(host_ + kCalls, kDispatched);  // the call under dispatch
  }
  void TearDown() override {
    for (auto& [job, script] : scripts_) script.run_state = 5;
    cp::DestroyPeerProtocolClient(endpoint_);
    cr::FrameworkRelease(endpoint_, cr::AllocationCategory::kObject);
    tavo::online::serialisation::ReleaseFrameworkRoot();
    OnlineJobsTest::TearDown();
  }
  uint32_t root_ = 0;
  uint32_t host_ = 0;
  uint32_t endpoint_ = 0;
};

TEST_F(OnlineProtocolHostTeardownTest, TheFinalCallIsWaitedForBeforeTheEndpointMapsGo) {
  // The dispatch ends in a job the wait's pumping runs: it looks its endpoint up first.
  uint32_t found = 0xFFFFFFFF;
  const uint32_t job = MakeJob(0, "dispatch", tavo::online::shared_objects::kJobNew);
  ScriptOf(job).on_run = [&] {
    found = cp::FindServingEndpoint(host_, 5);
    so::NotifyObjectAdded(host_ + kCalls, kDispatched);
    counter_->Advance(20);  // the wait's poll window passes
  };
  so::ScheduleJob(core_, job, false);
  cp::SetProtocolHostFinalCallLimitMs(30000);
  EXPECT_EQ(cp::DeleteFrameworkProtocolHost(host_, 1), host_);
  EXPECT_EQ(found, endpoint_);
}

TEST_F(OnlineProtocolHostTeardownTest, AHostDeletedWithACallStillUnderDispatchKeepsItsMaps) {
  cp::SetProtocolHostFinalCallLimitMs(0);
  EXPECT_EQ(cp::DeleteFrameworkProtocolHost(host_, 1), host_);
  // The call still under dispatch reads the host's maps, which are still there, in storage still
  // allocated (the checking heap reports a read of a freed block).
  EXPECT_EQ(ReadU32(host_), cp::ProtocolHostTable());
  EXPECT_EQ(cp::FindServingEndpoint(host_, 5), endpoint_);
  so::NotifyObjectAdded(host_ + kCalls, kDispatched);  // the call ends
  EXPECT_EQ(cp::HostCallsUnderDispatch(host_), 0u);
  // Whoever outlived the call gives back what was left behind.
  tavo::online::collections::ContainerTreeDestroy(host_ + kKindOneMap);
  tavo::online::collections::ContainerTreeDestroy(host_ + kOtherMap);
  cp::DestroyTrafficMap(host_ + kTrafficMap);
  so::ObjectRegistryDestroy(host_ + kCalls);
  cr::FrameworkRelease(host_, cr::AllocationCategory::kObject);
}

}  // namespace
