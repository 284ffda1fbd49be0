// The protocol endpoint base and the host base: construction (literal offsets), the flag tests,
// the current call and explicit target, the host notifications, the incoming-call stack, dispatch
// errors, registration and the two send paths, the peer client's meters, the call-scope providers
// installed by the first host, deletion with and without freeing, and the host's bounded wait for
// a call still under dispatch.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_calls_fixture.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/small_protocols/four_method_service.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connections/core/framework_core.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/collections/named_objects.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/serialisation/messages/call_message.h"
#include "online/shared_objects/registry/object_registry_notices.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace so = tavo::online::shared_objects;
namespace cr = tavo::online::core_runtime;
namespace cm = tavo::online::connection_manager;
namespace ser = tavo::online::serialisation;
namespace conn = tavo::online::connections;

constexpr uint32_t kEndpoint = 0x82800000;  // 68 bytes
constexpr uint32_t kOther = 0x82800100;
constexpr uint32_t kHost = 0x82800200;       // 36 bytes
constexpr uint32_t kHostTable = 0x82800300;  // 14 slots
constexpr uint32_t kConnection = 0x82800400; // registration words at +92 and +96
constexpr uint32_t kCallA = 0x82800600;      // incoming-call records, outcome at +20
constexpr uint32_t kCallB = 0x82800640;
constexpr uint32_t kResult = 0x82800700;

// The doubles of the test host's slots: the tail of the topic's run.
constexpr uint32_t Double(uint32_t index) {
  return cp::kHostBaseMethods.Address(cp::kFirstHostBaseTestEntry + index);
}

class OnlineProtocolEndpointsTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    cp::ConstructProtocolClient(kEndpoint, 1);
    PlantU32(kConnection + 92, 0x11111111);
    PlantU32(kConnection + 96, 0x22222222);
  }
  // A host base whose derived slots are the doubles: 4 register, 7 and 8 the notices, 12 and 13
  // the sends.
  void BuildTestHost() {
    cp::ConstructProtocolHost(kHost);
    for (uint32_t slot = 0; slot < cp::kHostSlotCount; ++slot) PlantU32(kHostTable + 4 * slot, 0);
    PlantU32(kHostTable + 4 * cp::kHostAddEndpointSlot, Double(0));
    PlantU32(kHostTable + 4 * cp::kHostFirstNoticeSlot, Double(1));
    PlantU32(kHostTable + 4 * cp::kHostSecondNoticeSlot, Double(2));
    PlantU32(kHostTable + 4 * cp::kHostSendSlot, Double(3));
    PlantU32(kHostTable + 4 * cp::kHostSecondSendSlot, Double(4));
    real_host_table_ = ReadU32(kHost);
    PlantU32(kHost, kHostTable);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(0), [this](uint32_t, uint32_t endpoint) {
      heard_.push_back("register " + std::to_string(ReadU16(endpoint + 24)));
      return 0u;  // refused
    });
    RegisterDouble<void(uint32_t)>(Double(1), [this](uint32_t) { heard_.push_back("first"); });
    RegisterDouble<void(uint32_t)>(Double(2), [this](uint32_t) { heard_.push_back("second"); });
    for (uint32_t path : {3u, 4u}) {
      RegisterDouble<cp::HostSendSignature>(
          Double(path), [this, path](uint32_t result, uint32_t host, uint32_t a, uint32_t b,
                                     uint32_t endpoint, uint32_t d) {
            EXPECT_EQ(host, kHost);
            EXPECT_EQ(endpoint, kEndpoint);
            heard_.push_back("send" + std::to_string(path) + " " + std::to_string(a) + " " +
                             std::to_string(b) + " " + std::to_string(d));
            PlantU32(result, 0x00010001);
            return result;
          });
    }
  }
  void TearDownHost() {
    PlantU32(kHost, real_host_table_);
    cp::DestroyProtocolHost(kHost);
  }
  void Push(uint32_t record) { so::NotifyObjectRemoved(kHost + 8, record); }
  void Pop(uint32_t record) { so::NotifyObjectAdded(kHost + 8, record); }

  uint32_t real_host_table_ = 0;
  std::vector<std::string> heard_;
};

TEST_F(OnlineProtocolEndpointsTest, ConstructionLeavesTheFieldsAtTheirOffsets) {
  cp::ConstructProtocolClient(kEndpoint, 0x19);
  EXPECT_EQ(ReadU32(kEndpoint + 0), cp::ProtocolClientTable());
  EXPECT_EQ(ReadU32(kEndpoint + 4), 1u);  // reference count
  EXPECT_EQ(ReadString(ReadU32(kEndpoint + 8)), "protocol endpoint");
  EXPECT_EQ(ReadU16(kEndpoint + 24), 0u);
  for (uint32_t offset : {28u, 32u, 40u, 48u, 52u}) EXPECT_EQ(ReadU32(kEndpoint + offset), 0u);
  EXPECT_EQ(ReadU32(kEndpoint + 36), 0x19u);
  EXPECT_EQ(ReadU8(kEndpoint + 44), 0u);
  // The table's slot 6 answers the type-name text the host is named with.
  EXPECT_EQ(ReadString(vdk::guest::Call<uint32_t(uint32_t)>(
                ReadU32(cp::ProtocolClientTable() + 4 * cp::kEndpointTypeNameSlot), kEndpoint)),
            "protocol host");
  // Slots 3 and 4 are the endpoint family's class type identity.
  const uint32_t type =
      vdk::guest::CallMethod<uint32_t(uint32_t)>(cp::kEndpointGetClassTypeSlot, kEndpoint);
  EXPECT_NE(type, 0u);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kEndpointIsKindOfSlot,
                                                                  kEndpoint, type),
            1u);
  cp::ConstructServiceProtocolClient(kOther, 1);
  EXPECT_EQ(ReadU32(kOther + 0), cp::ServiceProtocolClientTable());
  EXPECT_EQ(ReadU32(kOther + 56), 0u);
  cp::DestroyProtocolClient(kOther);
  cp::DestroyProtocolClient(kEndpoint);
}

TEST_F(OnlineProtocolEndpointsTest, FlagTestsSetsAndCopies) {
  struct Case {
    uint32_t flags, mask;
    bool all;
  };
  for (const Case& c : {Case{0x11, 0x10, true}, Case{0x01, 0x10, false}, Case{0x00, 0, true},
                        Case{0xFFFFFFFF, 0, true}, Case{0x13, 0x12, true}, Case{0x12, 0x13, false}}) {
    PlantU32(kEndpoint + 36, c.flags);
    EXPECT_EQ(cp::HasAllFlags(kEndpoint, c.mask), c.all) << c.flags << " " << c.mask;
  }
  PlantU32(kEndpoint + 36, 0x1);
  EXPECT_EQ(cp::SetFlags(kEndpoint, 0x18), 0x19u);
  cp::ClearFlags(kEndpoint, 0x9);
  EXPECT_EQ(ReadU32(kEndpoint + 36), 0x10u);
  cp::ConstructProtocolClient(kOther, 0x7);
  cp::CopyFlags(kEndpoint, kOther);
  EXPECT_EQ(ReadU32(kEndpoint + 36), 0x7u);
  EXPECT_EQ(cp::SetProtocolId(kEndpoint, 0x1012C), 0x12Cu);
  EXPECT_EQ(ReadU16(kEndpoint + 24), 0x12Cu);
  cp::DestroyProtocolClient(kOther);
  cp::DestroyProtocolClient(kEndpoint);
}

TEST_F(OnlineProtocolEndpointsTest, CurrentCallExplicitTargetAndTags) {
  // A connection's registration words become the tags; 0 clears them without an explicit target.
  cp::SetCurrentCall(kEndpoint, kConnection);
  EXPECT_EQ(ReadU32(kEndpoint + 40), kConnection);
  EXPECT_EQ(cp::CallTag1(kEndpoint), 0x11111111u);
  EXPECT_EQ(cp::CallTag2(kEndpoint), 0x22222222u);
  cp::SetCurrentCall(kEndpoint, 0);
  EXPECT_EQ(ReadU32(kEndpoint + 40), 0u);
  EXPECT_EQ(ReadU32(kEndpoint + 48), 0u);
  EXPECT_EQ(ReadU32(kEndpoint + 52), 0u);
  // The explicit target survives a null connection, not a real one.
  cp::SetCurrentCall(kEndpoint, kConnection);
  cp::SetExplicitTarget(kEndpoint, 0xA, 0xB);
  EXPECT_EQ(ReadU8(kEndpoint + 44), 1u);
  EXPECT_EQ(ReadU32(kEndpoint + 40), 0u);
  cp::SetCurrentCall(kEndpoint, 0);
  EXPECT_EQ(ReadU8(kEndpoint + 44), 1u);
  EXPECT_EQ(ReadU32(kEndpoint + 48), 0xAu);
  EXPECT_EQ(cp::GetPeerRegistrationValue(kEndpoint), 0xBu);
  cp::SetCurrentCall(kEndpoint, kConnection);
  EXPECT_EQ(ReadU8(kEndpoint + 44), 0u);
  EXPECT_EQ(ReadU32(kEndpoint + 48), 0x11111111u);
  // The bound connection's tag is its second registration word.
  EXPECT_EQ(cp::BoundCallTag(kEndpoint), 0u);
  cp::SetDirectConnection(kEndpoint, kConnection);
  EXPECT_EQ(ReadU32(kEndpoint + 28), kConnection);
  EXPECT_EQ(cp::BoundCallTag(kEndpoint), 0x22222222u);
  cp::DestroyProtocolClient(kEndpoint);
}

TEST_F(OnlineProtocolEndpointsTest, NotificationsReachTheHostOnlyWithFlagOne) {
  BuildTestHost();
  cp::SetHost(kEndpoint, kHost);
  EXPECT_TRUE(cp::NotifyHostFirst(kEndpoint));
  EXPECT_TRUE(cp::NotifyHostSecond(kEndpoint));
  PlantU32(kEndpoint + 36, 0x10);
  EXPECT_TRUE(cp::NotifyHostFirst(kEndpoint));
  EXPECT_TRUE(cp::NotifyHostSecond(kEndpoint));
  EXPECT_EQ(heard_, (std::vector<std::string>{"first", "second"}));
  TearDownHost();
  cp::DestroyProtocolClient(kEndpoint);
}

TEST_F(OnlineProtocolEndpointsTest, TheIncomingCallStackGivesTheNewestCallAndTakesDispatchErrors) {
  BuildTestHost();
  cp::SetHost(kEndpoint, kHost);
  EXPECT_EQ(cp::IncomingCallList(kEndpoint), kHost + 8);
  EXPECT_EQ(cp::CurrentIncomingCall(kEndpoint), 0u);
  PlantU32(kResult, 0x80010002);
  PlantU32(kResult + 4, 0x1234);
  PlantU32(kResult + 8, 27);
  cp::RecordDispatchError(kEndpoint, kResult);  // nothing under dispatch: nothing recorded
  Push(kCallA);
  Push(kCallB);
  EXPECT_EQ(cp::CurrentIncomingCall(kEndpoint), kCallB);
  EXPECT_EQ(cp::HostCurrentIncomingCall(kHost), kCallB);
  cp::RecordDispatchError(kEndpoint, kResult);
  EXPECT_EQ(ReadBytes(kCallB + 20, 12), ReadBytes(kResult, 12));
  EXPECT_EQ(ReadU32(kCallA + 20), 0u);
  Pop(kCallB);
  EXPECT_EQ(cp::CurrentIncomingCall(kEndpoint), kCallA);
  Pop(kCallA);
  EXPECT_EQ(cp::HostCurrentIncomingCall(kHost), 0u);
  // An endpoint without a host has no list and no call.
  cp::SetHost(kEndpoint, 0);
  EXPECT_EQ(cp::IncomingCallList(kEndpoint), 0u);
  EXPECT_EQ(cp::CurrentIncomingCall(kEndpoint), 0u);
  TearDownHost();
  cp::DestroyProtocolClient(kEndpoint);
}

TEST_F(OnlineProtocolEndpointsTest, RegistrationAnswersOneAndSendsTakeThePathOfFlagTwo) {
  BuildTestHost();
  EXPECT_EQ(cp::RegisterEndpointWithId(kHost, 300, kEndpoint), 1u);  // refused by the host
  EXPECT_EQ(ReadU16(kEndpoint + 24), 300u);
  EXPECT_EQ(cp::SendThroughHost(kResult, kHost, 5, 6, kEndpoint, 7), kResult);
  cp::SetFlags(kEndpoint, 0x2);
  EXPECT_EQ(cp::SendThroughHost(kResult, kHost, 8, 9, kEndpoint, 10), kResult);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_EQ(heard_, (std::vector<std::string>{"register 300", "send3 5 6 7", "send4 8 9 10"}));
  TearDownHost();
  cp::DestroyProtocolClient(kEndpoint);
}

TEST_F(OnlineProtocolEndpointsTest, TheFirstHostInstallsTheCallScopeProvidersOnce) {
  EXPECT_EQ(cp::FirstCallScopeHook(), 0u);
  EXPECT_EQ(cp::SecondCallScopeHook(), 0u);
  cp::ConstructProtocolHost(kHost);
  EXPECT_EQ(ReadU32(kHost), cp::ProtocolHostTable());
  EXPECT_EQ(ReadString(ReadU32(kHost + 4)), "protocol host");
  EXPECT_EQ(ReadU8(kHost + 8 + 24), 1u);  // the registry's stack switch
  const uint32_t first = cp::FirstCallScopeHook();
  const uint32_t second = cp::SecondCallScopeHook();
  EXPECT_EQ(first, cp::kFirstCallScopeProviderEntry.kAddress);
  EXPECT_EQ(second, cp::kSecondCallScopeProviderEntry.kAddress);
  cp::ConstructProtocolHost(kOther);
  EXPECT_EQ(cp::FirstCallScopeHook(), first);
  EXPECT_EQ(cp::SecondCallScopeHook(), second);
  // The planted root has no call-scope registry: both providers answer 0.
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(first), 0u);
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(second), 0u);
  cp::DestroyProtocolHost(kOther);
  cp::DestroyProtocolHost(kHost);
}

// The base's table is as long as a derived host's (14 slots): the delete and always-true entries
// at 0 and 1, the derived hosts' slots 2..13 present and empty, so a call through one of them on a
// base host meets an empty slot, not the memory after the table.
TEST_F(OnlineProtocolEndpointsTest, TheBaseHostTableHoldsEveryHostSlotTheDerivedOnesEmpty) {
  const uint32_t table = cp::ProtocolHostTable();
  ASSERT_NE(table, 0u);
  EXPECT_EQ(vdk::crt::MemSize(table), 56u);
  EXPECT_EQ(ReadU32(table + 0), cp::kDeleteProtocolHostEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 4), cp::kHostAlwaysTrueEntry.kAddress);
  for (uint32_t offset = 8; offset < 56; offset += 4) {
    EXPECT_EQ(ReadU32(table + offset), 0u) << "offset " << offset;
  }
}

TEST_F(OnlineProtocolEndpointsTest, DeletingWithFlagZeroFreesNothing) {
  const uint32_t host = cr::FrameworkNew(36, cr::kNoSourceFile, 1);
  const uint32_t peer = cr::FrameworkNew(68, cr::kNoSourceFile, 2);
  const uint32_t plain = cr::FrameworkNew(56, cr::kNoSourceFile, 3);
  cp::ConstructProtocolHost(host);
  cp::ConstructPeerProtocolClient(peer, 1);
  cp::ConstructProtocolClient(plain, 1);
  EXPECT_EQ(cp::DeleteProtocolHost(host, 0), host);
  EXPECT_EQ(cp::DeletePeerProtocolClient(peer, 0), peer);
  EXPECT_EQ(cp::DeleteProtocolClient(plain, 0), plain);
  // The blocks are still theirs: built again and deleted through their tables' slot 0.
  cp::ConstructProtocolHost(host);
  cp::ConstructPeerProtocolClient(peer, 1);
  cp::ConstructProtocolClient(plain, 1);
  for (uint32_t object : {host, peer, plain}) {
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u), object);
  }
}

TEST_F(OnlineProtocolEndpointsTest, APeerClientNamesItsThreeMetersAndFreesThem) {
  constexpr uint32_t kName = 0x82800A00;  // a FrameworkString
  constexpr uint32_t kText = 0x82800A10;
  struct Case {
    const char* name;  // nullptr: the built-in name
    std::string meter_prefix;
  };
  for (const Case& c : {Case{nullptr, "protocol 18"}, Case{"lobby", "lobby"}}) {
    const uint32_t peer = cr::FrameworkNew(68, cr::kNoSourceFile, 1);
    cp::ConstructPeerProtocolClient(peer, 1);
    EXPECT_EQ(ReadU32(peer), cp::PeerProtocolClientTable());
    if (c.name != nullptr) {
      PlantString(kText, c.name);
      PlantU32(kName, kText);
      tavo::online::collections::NamedObjectSetName(peer, kName);
    }
    const std::string own_name = ReadString(ReadU32(peer + 8));
    cp::SetProtocolId(peer, 18);
    cp::SetUpPeerClientMembers(peer);
    const std::vector<std::string> suffixes{" calls", " request bytes", " reply bytes"};
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t meter = ReadU32(peer + 56 + 4 * i);
      ASSERT_NE(meter, 0u);
      // The meter's name at +12.
      EXPECT_EQ(ReadString(ReadU32(meter + 12)), c.meter_prefix + suffixes[i]);
      // Only the third meter is given the clock reading (its start time, u64 at +88); the
      // framework clock starts at 1, so a given reading is never 0.
      const uint64_t start = (uint64_t{ReadU32(meter + 88)} << 32) | ReadU32(meter + 92);
      if (i == 2) {
        EXPECT_NE(start, 0u);
      } else {
        EXPECT_EQ(start, 0u);
      }
    }
    EXPECT_EQ(ReadString(ReadU32(peer + 8)), own_name);  // the endpoint keeps its name
    // Destroyed through its table's slot 0 (storage kept): each meter freed, its field cleared.
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, peer, 0u), peer);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadU32(peer + 56 + 4 * i), 0u) << i;
    cr::FrameworkDelete(peer);
  }
}

TEST_F(OnlineProtocolEndpointsTest, FourMethodServiceHandlersAnswerTheirMethodsBool) {
  constexpr uint32_t kServiceTable = 0x82800800;
  constexpr uint32_t kReply = 0x82800900;
  PlantTableCopy(kServiceTable, ReadU32(kEndpoint), cp::kEndpointDispatchSlot + 1);
  for (uint32_t method = 1; method <= 4; ++method) {
    PlantU32(kServiceTable + 4 * (22 + method), Double(5 + method));
    RegisterDouble<uint32_t(uint32_t)>(Double(5 + method), [this, method](uint32_t service) {
      EXPECT_EQ(service, kEndpoint);
      heard_.push_back("method " + std::to_string(method));
      return method == 2 ? 0x101u : 0x100u;  // only the low byte is the bool
    });
  }
  PlantU32(kEndpoint, kServiceTable);
  struct Case {
    uint32_t method;
    std::vector<uint8_t> payload;
  };
  for (const Case& c : {Case{2, {0x02, 0x80, 0x00, 0x00, 0x01}},
                        Case{1, {0x01, 0x80, 0x00, 0x00, 0x00}},
                        Case{4, {0x04, 0x80, 0x00, 0x00, 0x00}}, Case{5, {}}}) {
    ser::CallMessageInit(kReply);
    if (c.method == 2) {
      cp::HandleFlagServiceMethod2(0, kReply, kEndpoint);
    } else {
      cp::HandleFourMethodServiceMethod(c.method, 0, kReply, kEndpoint);
    }
    const uint32_t buffer = ReadU32(kReply + 4);
    const auto bytes = ReadBytes(ReadU32(buffer + 8) + 4, ReadU32(buffer + 12) - 4);
    EXPECT_EQ(bytes, c.payload) << c.method;
    tavo::online::foundation::DetachAndReleaseHeld(kReply);
  }
  EXPECT_EQ(heard_, (std::vector<std::string>{"method 2", "method 1", "method 4"}));
  PlantU32(kEndpoint, cp::ProtocolClientTable());
  cp::DestroyProtocolClient(kEndpoint);
}

// A real root (no worker threads), since the wait drives the framework.
class OnlineProtocolHostFinalCallTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    cm::FrameworkRootConfiguration configuration;
    configuration.start_worker_threads = false;
    cm::SetFrameworkRootConfiguration(configuration);
    root_ = cm::AcquireFrameworkRoot();
    ASSERT_NE(root_, 0u);
  }
  void TearDown() override {
    ser::ReleaseFrameworkRoot();
    OnlineTest::TearDown();
  }
  uint32_t root_ = 0;
};

TEST_F(OnlineProtocolHostFinalCallTest, DestructionWaitsForACallUnderDispatchOnlyUpToTheLimit) {
  const uint32_t table = ReadU32(root_ + 32);
  const uint32_t next_id = ReadU32(table + 36);
  cp::SetProtocolHostFinalCallLimitMs(20);
  cp::ConstructProtocolHost(kHost);
  so::NotifyObjectRemoved(kHost + 8, kCallA);  // a call that never leaves the stack
  cp::DestroyProtocolHost(kHost);
  // The final call was registered (the table's next id, +36, moved on) and left the table again
  // (its count, +28).
  EXPECT_EQ(ReadU32(table + 36), next_id + 1);
  EXPECT_EQ(ReadU32(table + 28), 0u);
}

TEST_F(OnlineProtocolHostFinalCallTest, WithNoCallUnderDispatchNothingIsWaitedFor) {
  const uint32_t table = ReadU32(root_ + 32);
  const uint32_t next_id = ReadU32(table + 36);
  cp::SetProtocolHostFinalCallLimitMs(-1);  // a wait would never end
  cp::ConstructProtocolHost(kHost);
  so::NotifyObjectRemoved(kHost + 8, kCallA);
  so::NotifyObjectAdded(kHost + 8, kCallA);
  cp::DestroyProtocolHost(kHost);
  EXPECT_EQ(ReadU32(table + 36), next_id);
}

TEST_F(OnlineProtocolHostFinalCallTest, UnderTheMasterLockNothingIsWaitedFor) {
  const uint32_t table = ReadU32(root_ + 32);
  const uint32_t next_id = ReadU32(table + 36);
  cp::SetProtocolHostFinalCallLimitMs(-1);  // a wait would never end
  cp::ConstructProtocolHost(kHost);
  so::NotifyObjectRemoved(kHost + 8, kCallA);  // a dispatch the lock holds up
  {
    const conn::MasterLockScope lock(ReadU32(root_ + 28));
    cp::DestroyProtocolHost(kHost);
  }
  EXPECT_EQ(ReadU32(table + 36), next_id);  // no final call begun
}

// A host deleted (storage flag set) while a call is still under dispatch after the wait keeps its
// registry and storage: the call's end later takes its record off a live stack (a freed one would
// be a double free the checking heap reports), and whoever outlives the call frees them.
TEST_F(OnlineProtocolHostFinalCallTest, AHostDeletedWithACallStillUnderDispatchKeepsItsRegistry) {
  cp::SetProtocolHostFinalCallLimitMs(0);
  const uint32_t host = cr::FrameworkNew(36, cr::kNoSourceFile, 1);
  ASSERT_NE(host, 0u);
  cp::ConstructProtocolHost(host);
  so::NotifyObjectRemoved(host + 8, kCallA);  // the call under dispatch on another thread
  EXPECT_EQ(cp::DeleteProtocolHost(host, 1), host);
  EXPECT_EQ(ReadU32(host), cp::ProtocolHostTable());
  EXPECT_EQ(cp::HostCurrentIncomingCall(host), kCallA);
  so::NotifyObjectAdded(host + 8, kCallA);  // the call ends
  EXPECT_EQ(cp::HostCurrentIncomingCall(host), 0u);
  so::ObjectRegistryDestroy(host + 8);
  cr::FrameworkDelete(host);
}

TEST(OnlineProtocolHostSettingTest, TheLimitIsASettingThatAResetRestores) {
  EXPECT_EQ(cp::ProtocolHostFinalCallLimitMs(), 10000);
  cp::SetProtocolHostFinalCallLimitMs(5);
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(cp::ProtocolHostFinalCallLimitMs(), 10000);
}

}  // namespace
