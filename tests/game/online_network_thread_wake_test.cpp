// The network thread's wake event and its socket table: with the wake-event setting on, the
// thread waiting on its sockets (a wait time-out of a minute) runs a cycle as soon as it is woken,
// and a stop request ends it at once; the thread reads the socket table only while it holds the
// master lock (every reading seen through the trace hook), and ports opened and closed on another
// thread while it cycles leave it running and the table whole.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/trace.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/connection_manager/streams/stream_connection_lookup.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/network_host/network_host.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/threads/framework_threads.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace net = vdk::net;

constexpr uint32_t kManager = 0x82710000;  // 2344 bytes
constexpr uint32_t kBound = 0x82711000;    // a bound port word
constexpr uint32_t kHandles = 0x82711010;  // one event handle
// Manager fields: the maximum datagram size +4, the socket wait set +1572, the wake event +1648,
// the thread +1652, the socket table {first, last, end} +1944.
constexpr uint32_t kMaxDatagram = kManager + 4, kWaitSet = kManager + 1572,
                   kWakeEvent = kManager + 1648, kThreadField = kManager + 1652,
                   kSocketTable = kManager + 1944;
constexpr uint32_t kMinuteMs = 60000;
constexpr auto kBound20s = std::chrono::seconds(20);

// Readings of the socket table's length (the entry of CountShortKeyEntries), and those made while
// the reading thread did not own the master lock (its critical section's owner word, +24).
struct TableReadings {
  std::mutex mutex;
  std::condition_variable changed;
  uint32_t master_section = 0;
  uint32_t readings = 0;
  uint32_t unlocked = 0;
};
TableReadings* g_readings = nullptr;

void NoteTableReading(const char* name, vdk::PPCContext*) {
  if (g_readings == nullptr || std::string_view(name) != "CountShortKeyEntries") return;
  const uint32_t owner = vdk::guest::At<vdk::be_u32>(g_readings->master_section + 24);
  const bool owned = owner == vdk::kernel::CurrentThreadId();
  {
    const std::lock_guard lock(g_readings->mutex);
    ++g_readings->readings;
    if (!owned) ++g_readings->unlocked;
  }
  g_readings->changed.notify_all();
}

class OnlineNetworkThreadWakeTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    // A bare manager: its network host part, its socket wait set, datagrams of up to 1000 bytes.
    PlantBytes(kManager, std::vector<uint8_t>(2344, 0));
    cr::SocketOperationSetInit(kWaitSet);
    tavo::online::connections::ConstructNetworkHost(kManager);
    PlantU32(kMaxDatagram, 1000);
    RegisterDouble(cm::kHandleReceivedDatagramEntry,
                   [](uint32_t, uint32_t, uint32_t, uint32_t) { return 1u; });
    RegisterDouble(cm::kDispatchReceivedPacketsEntry, [](uint32_t) {});
    RegisterDouble(cm::kFrameworkUpdateEntry, [this](uint32_t) {
      {
        const std::lock_guard lock(mutex_);
        ++updates_;
      }
      changed_.notify_all();
    });
    ASSERT_NE(cm::AcquireFrameworkRoot(), 0u);
  }

  void TearDown() override {
    StopThread();
    while (ReadU32(kSocketTable + 4) != ReadU32(kSocketTable)) {
      if (cm::ReleaseTransportPort(kManager, ReadU16(ReadU32(kSocketTable))) == 0) break;
    }
    cm::CloseNetworkThreadWakeEvent(kManager);
    cr::SocketOperationSetDestroy(kWaitSet);
    tavo::online::connections::DestroyNetworkHost(kManager);
    tavo::online::serialisation::ReleaseFrameworkRoot();
    OnlineNetTest::TearDown();
  }

  uint16_t AcquirePort(uint32_t handler) {
    PlantU16(kBound, 0);
    EXPECT_TRUE(cm::AcquireTransportPort(kManager, 0, kBound, 0, handler));
    return ReadU16(kBound);
  }

  uint32_t Updates() {
    const std::lock_guard lock(mutex_);
    return updates_;
  }
  // Waits (20 s at most) for the update count to reach `count`.
  bool WaitForUpdates(uint32_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound20s, [&] { return updates_ >= count; });
  }

  // Asks the thread to stop and joins it (20 s at most); true when it ended.
  bool StopThread() {
    const uint32_t thread = ReadU32(kThreadField);
    if (thread == 0) return true;
    cm::RequestManagerStop(kManager);
    const bool ended = tavo::online::shared_objects::JoinThread(thread, 20000);
    if (ended) {
      tavo::online::shared_objects::MethodThreadDeletingDestroy(thread, 1);
      PlantU32(kThreadField, 0);
    }
    return ended;
  }

  bool EventSet(uint32_t event) {
    PlantU32(kHandles, event);
    return net::NetDll_WSAWaitForMultipleEvents(1, 1, vdk::GuestPtr<vdk::be_u32>(kHandles), 0, 0,
                                                0) == net::kWsaWaitEvent0;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t updates_ = 0;
};

TEST_F(OnlineNetworkThreadWakeTest, AWokenThreadRunsACycleAtOnceAndAStopEndsItsWait) {
  cm::SetNetworkThreadWaitMs(kMinuteMs);
  cm::SetNetworkThreadWakeEvent(true);
  AcquirePort(1);
  cm::StartNetworkThread(kManager);
  const uint32_t event = ReadU32(kWakeEvent);
  ASSERT_NE(event, 0u);
  ASSERT_NE(ReadU32(kThreadField), 0u);
  cm::StartNetworkThread(kManager);  // the event exists: nothing more
  EXPECT_EQ(ReadU32(kWakeEvent), event);

  // Nothing arrives: only a wake ends the minute's wait, and each wake gives one cycle.
  for (uint32_t wake = 1; wake <= 3; ++wake) {
    cm::WakeNetworkThread(kManager);
    ASSERT_TRUE(WaitForUpdates(wake)) << wake;
  }
  // A stop request wakes the thread too: it ends well before its wait would.
  EXPECT_TRUE(StopThread());
  cm::CloseNetworkThreadWakeEvent(kManager);
  EXPECT_EQ(ReadU32(kWakeEvent), 0u);
}

// A start without a live core makes the event and no thread; the event does not keep a later
// start, with the core, from making the thread.
TEST_F(OnlineNetworkThreadWakeTest, AStartWithoutACoreLeavesTheNextStartToMakeTheThread) {
  cm::SetNetworkThreadWakeEvent(true);
  AcquirePort(1);
  tavo::online::serialisation::ReleaseFrameworkRoot();
  ASSERT_EQ(tavo::online::remote_calls::GetFrameworkCore(), 0u);
  cm::StartNetworkThread(kManager);
  const uint32_t event = ReadU32(kWakeEvent);
  EXPECT_NE(event, 0u);
  EXPECT_EQ(ReadU32(kThreadField), 0u);
  ASSERT_NE(cm::AcquireFrameworkRoot(), 0u);
  cm::StartNetworkThread(kManager);
  EXPECT_EQ(ReadU32(kWakeEvent), event);
  EXPECT_NE(ReadU32(kThreadField), 0u);
  EXPECT_TRUE(StopThread());
}

TEST_F(OnlineNetworkThreadWakeTest, WithoutTheSettingThereIsNoEventAndWakingDoesNothing) {
  cm::SetNetworkThreadWakeEvent(false);
  AcquirePort(1);
  cm::StartNetworkThread(kManager);
  EXPECT_EQ(ReadU32(kWakeEvent), 0u);
  cm::WakeNetworkThread(kManager);  // no event: nothing to set
  EXPECT_TRUE(StopThread());
}

TEST_F(OnlineNetworkThreadWakeTest, TheWaitEndsWokenAndResetsTheEvent) {
  const uint32_t event = net::NetDll_WSACreateEvent(1);
  ASSERT_NE(event, 0u);
  net::NetDll_WSASetEvent(1, event);
  EXPECT_EQ(cr::WaitForSocketOperationsOrWake(kWaitSet, event, kMinuteMs), cr::kSocketWaitWoken);
  EXPECT_FALSE(EventSet(event));
  EXPECT_EQ(cr::WaitForSocketOperationsOrWake(kWaitSet, event, 0), cr::kSocketWaitNothing);
  EXPECT_EQ(cr::WaitForSocketOperations(kWaitSet, 0), 0u);
  net::NetDll_WSACloseEvent(1, event);
}

TEST_F(OnlineNetworkThreadWakeTest, TheThreadReadsTheSocketTableOnlyUnderTheMasterLock) {
  cm::SetNetworkThreadWaitMs(0);
  AcquirePort(1);
  const uint32_t core = tavo::online::remote_calls::GetFrameworkCore();
  ASSERT_NE(core, 0u);
  TableReadings readings;
  readings.master_section = ReadU32(tavo::online::connections::MasterLock(core));
  ASSERT_NE(readings.master_section, 0u);
  g_readings = &readings;
  vdk::trace::SetProbeHook(&NoteTableReading);
  cm::StartNetworkThread(kManager);
  bool seen = false;
  {
    std::unique_lock lock(readings.mutex);
    seen = readings.changed.wait_for(lock, kBound20s, [&] { return readings.readings >= 50; });
  }
  EXPECT_TRUE(StopThread());
  vdk::trace::SetProbeHook(nullptr);
  g_readings = nullptr;
  ASSERT_TRUE(seen);
  EXPECT_EQ(readings.unlocked, 0u) << "of " << readings.readings;
}

// Ports are opened and closed under the master lock while the thread walks the socket table on
// every turn (wait time-out 0: it cycles without pause); bounded by rounds, not by time.
TEST_F(OnlineNetworkThreadWakeTest, PortsOpenedAndClosedWhileTheThreadCyclesLeaveTheTableWhole) {
  cm::SetNetworkThreadWaitMs(0);
  cm::SetNetworkThreadWakeEvent(true);
  AcquirePort(1);
  cm::StartNetworkThread(kManager);
  ASSERT_NE(ReadU32(kThreadField), 0u);
  constexpr uint32_t kRounds = 200, kPorts = 4;
  for (uint32_t round = 0; round < kRounds; ++round) {
    uint16_t ports[kPorts] = {};
    for (uint32_t p = 0; p < kPorts; ++p) ports[p] = AcquirePort(2 + p);
    for (uint32_t p = 0; p < kPorts; ++p) {
      ASSERT_NE(ports[p], 0u) << round;
      EXPECT_EQ(cm::ReleaseTransportPort(kManager, ports[p]), 1u) << round;
    }
    if (round % 50 == 0) {
      // The thread is still cycling.
      const uint32_t seen = Updates();
      ASSERT_TRUE(WaitForUpdates(seen + 1)) << round;
    }
  }
  // Only the first port is left.
  EXPECT_EQ(ReadU32(kSocketTable + 4) - ReadU32(kSocketTable), 8u);
  EXPECT_TRUE(StopThread());
}

}  // namespace
