// The service objects on the registry user: the held object's attachment and its hooks, the timed
// service client and the service endpoint (construction at literal offsets, their companions in
// the protocol table, first id wins, teardown with every block back), the endpoint's start, the
// named value lists' look-up and the call-id map's store.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "game/online_protocol_registry_fixture.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/containers/container_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/collections/container_trees.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/remote_calls/endpoint_links/session_transport.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"
#include "online/remote_calls/service_objects/named_address_entries.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/remote_calls/service_objects/small_service_routines.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace protocol_registry_test {
namespace {

// Literal offsets of the registry user: class +0, kind +4, held object +8, flag byte +12.
constexpr uint32_t kUserKind = 4, kUserHeld = 8, kUserFlag = 12, kUserSize = 16;
// The timed client: data client +16, service data +20, reply container +24, reserved +28,
// deadline (u64) +32; 40 bytes. The reply container's owner +4.
constexpr uint32_t kTcClient = 16, kTcData = 20, kTcContainer = 24, kTcReserved = 28,
                   kTcDeadline = 32, kTcSize = 40, kContainerOwner = 4;
// The endpoint: its client +16; 76 bytes. The start record's words +8 and +12.
constexpr uint32_t kEndpointClient = 16, kServiceEndpointSize = 76;
// A counted object: class +0, count +4.
constexpr uint32_t kCount = 4;

// This file's doubles: the test entries of the service objects' own run.
constexpr uint32_t ServiceDouble(uint32_t n) {
  return rc::kServiceObjectMethods.Address(rc::kFirstServiceObjectTestEntry + n);
}
constexpr uint32_t kUpdateDouble = ServiceDouble(0), kTargetDouble = ServiceDouble(1),
                   kStartDouble = ServiceDouble(2);
constexpr uint32_t kHookedTable = 0x82940000, kStartTable = 0x82940100;
constexpr uint32_t kOwner = 0x82942400;
constexpr uint32_t kText = 0x82941000, kName = 0x82941800, kCall = 0x82942000,
                   kU32Map = 0x82942100, kValues = 0x82942200, kOut = 0x82942300;

class OnlineServiceObjectsTest : public OnlineProtocolRegistryTest {
 protected:
  void SetUp() override {
    OnlineProtocolRegistryTest::SetUp();
    RegisterDouble<void(uint32_t)>(kUpdateDouble, [this](uint32_t user) {
      events_.push_back("update held=" + Hex(ReadU32(user + kUserHeld)));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kTargetDouble, [this](uint32_t user, uint32_t object) {
      events_.push_back("target " + Hex(object) + " held=" + Hex(ReadU32(user + kUserHeld)));
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kStartDouble, [this](uint32_t endpoint, uint32_t first, uint32_t second) {
          events_.push_back("start " + Hex(endpoint) + " " + Hex(first) + " " + Hex(second));
        });
  }

  static std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
  }
  // A counted object of count 1 (the test's reference), freed when its count reaches 0.
  uint32_t NewCounted(uint32_t size = 16) {
    const uint32_t object = Allocate(size);
    PlantBytes(object, std::vector<uint8_t>(size, 0));
    on::foundation::RefCountedInit(object);
    return object;
  }
  // A registry user of kind 5 whose class has the two hooks as doubles (slot 0 the user's
  // deleting destructor).
  uint32_t NewHookedUser() {
    const uint32_t user = Allocate(kUserSize);
    rc::ConstructProtocolRegistryUser(user, 5);
    PlantU32(kHookedTable, rc::kDeleteProtocolRegistryUserEntry.kAddress);
    PlantU32(kHookedTable + 4, 0);
    PlantU32(kHookedTable + 8, kUpdateDouble);
    PlantU32(kHookedTable + 12, kTargetDouble);
    PlantU32(user, kHookedTable);
    return user;
  }
  // Constructs and deletes one object of each kind: what is made once per generation (class
  // tables, the holder factory, the first registration's state) is made before any count.
  void WarmUp() {
    const uint32_t client = Allocate(kTcSize);
    rc::ConstructTimedServiceClient(client);
    rc::DeleteTimedServiceClient(client, 1);
    const uint32_t endpoint = Allocate(kServiceEndpointSize);
    rc::ConstructServiceEndpoint(endpoint);
    rc::DeleteServiceEndpoint(endpoint, 1);
    const uint32_t user = Allocate(kUserSize);
    rc::ConstructProtocolRegistryUser(user, 0);
    const uint32_t hooked = NewHookedUser();
    const uint32_t object = NewCounted();
    for (const uint32_t holder : {user, hooked}) {
      rc::AttachHeldObject(holder, object);
      rc::DetachHeldObject(holder);
    }
    on::foundation::RefCountedReleaseCall(object);
    rc::DeleteProtocolRegistryUser(hooked, 1);
    rc::DeleteProtocolRegistryUser(user, 1);
    events_.clear();
    ASSERT_EQ(rc::GetProtocolRegistry(), 0u);
  }
  uint32_t FirstMapCount(uint32_t table) const { return ReadU32(table + kTabFirstSize); }

  std::vector<std::string> events_;
};

// --- The held object ---------------------------------------------------------------------------

TEST_F(OnlineServiceObjectsTest, AttachingANullObjectIsRefusedWithoutAHook) {
  const uint32_t user = NewHookedUser();
  EXPECT_FALSE(rc::AttachHeldObject(user, 0));
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(ReadU32(user + kUserHeld), 0u);
  const uint32_t object = NewCounted();
  EXPECT_FALSE(rc::AttachHeldObject(0, object));
  EXPECT_EQ(ReadU32(object + kCount), 1u);
  on::foundation::RefCountedReleaseCall(object);
  rc::DeleteProtocolRegistryUser(user, 1);
}

TEST_F(OnlineServiceObjectsTest, AttachingReplacesTheHeldObjectInTheHooksOrder) {
  WarmUp();
  const uint32_t blocks = LiveBlocks();
  const uint32_t user = NewHookedUser();
  const uint32_t a = NewCounted(), b = NewCounted();
  ASSERT_TRUE(rc::AttachHeldObject(user, a));
  EXPECT_EQ(ReadU32(user + kUserHeld), a);
  EXPECT_EQ(ReadU32(a + kCount), 2u);
  events_.clear();
  // B while A is held: the target hook sees B with A still held, the update hook runs last.
  ASSERT_TRUE(rc::AttachHeldObject(user, b));
  EXPECT_EQ(events_, (std::vector<std::string>{"target " + Hex(b) + " held=" + Hex(a),
                                               "update held=" + Hex(b)}));
  EXPECT_EQ(ReadU32(a + kCount), 1u);
  EXPECT_EQ(ReadU32(b + kCount), 2u);
  // The held object again: the new reference is taken first, so its count stays and it lives.
  on::foundation::RefCountedReleaseCall(b);  // only the user's reference is left
  ASSERT_EQ(ReadU32(b + kCount), 1u);
  EXPECT_TRUE(rc::AttachHeldObject(user, b));
  EXPECT_EQ(ReadU32(b + kCount), 1u);
  EXPECT_EQ(ReadU32(user + kUserHeld), b);
  // Detach twice: both hooks each time (update first, then the target hook with 0 while B is
  // still held); the reference goes once.
  events_.clear();
  EXPECT_TRUE(rc::DetachHeldObject(user));
  EXPECT_TRUE(rc::DetachHeldObject(user));
  EXPECT_EQ(events_, (std::vector<std::string>{"update held=" + Hex(b), "target 0 held=" + Hex(b),
                                               "update held=0", "target 0 held=0"}));
  EXPECT_EQ(ReadU32(user + kUserHeld), 0u);
  on::foundation::RefCountedReleaseCall(a);
  rc::DeleteProtocolRegistryUser(user, 1);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineServiceObjectsTest, DeletingAUserWithFlags0ReleasesButKeepsItsMemory) {
  WarmUp();
  const uint32_t blocks = LiveBlocks();
  const uint32_t user = NewHookedUser();
  const uint32_t object = NewCounted();
  ASSERT_TRUE(rc::AttachHeldObject(user, object));
  ASSERT_NE(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(rc::DeleteProtocolRegistryUser(user, 0), user);
  EXPECT_EQ(ReadU32(user + kUserHeld), 0u);
  EXPECT_EQ(ReadU32(object + kCount), 1u);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  on::foundation::RefCountedReleaseCall(object);
  // The user's block is still there: only its own allocation is left.
  EXPECT_EQ(LiveBlocks(), blocks + 1);
  on::core_runtime::FrameworkDelete(user);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineServiceObjectsTest, ThePlainUserAndTheFacadesRunTheirEmptyHooks) {
  // Their classes (and the endpoint link's second service, a registry user too): slot 0 the deleting destructor, slot 1 empty, slots 2 and 3 the plain user's
  // empty hooks; attach and detach call both on every one of them.
  const uint32_t update = rc::kRegistryUserHeldObjectUpdateEntry.kAddress;
  const uint32_t target = rc::kRegistryUserHeldObjectTargetEntry.kAddress;
  const struct {
    uint32_t table, destructor;
  } classes[] = {
      {rc::ProtocolRegistryUserTable(), rc::kDeleteProtocolRegistryUserEntry.kAddress},
      {rc::ServiceFacadeTable(), rc::kDeleteServiceFacadeEntry.kAddress},
      {rc::DualServiceFacadeTable(), rc::kDeleteDualServiceFacadeEntry.kAddress},
      {rc::SecondLinkServiceTable(), rc::kDeleteSecondLinkServiceEntry.kAddress},
  };
  for (const auto& c : classes) {
    EXPECT_EQ(ReadU32(c.table), c.destructor);
    EXPECT_EQ(ReadU32(c.table + 4), 0u);
    EXPECT_EQ(ReadU32(c.table + 8), update);
    EXPECT_EQ(ReadU32(c.table + 12), target);
  }
  // The real hooks do nothing: with them the objects are held and given back as usual.
  const uint32_t user = Allocate(kUserSize);
  rc::ConstructProtocolRegistryUser(user, 0);
  const uint32_t facade = Allocate(76);
  rc::ConstructServiceFacade(facade);
  const uint32_t object = NewCounted();
  for (const uint32_t holder : {user, facade}) {
    EXPECT_TRUE(rc::AttachHeldObject(holder, object));
    EXPECT_EQ(ReadU32(holder + kUserHeld), object);
  }
  EXPECT_EQ(ReadU32(object + kCount), 3u);
  EXPECT_TRUE(rc::DetachHeldObject(user));
  EXPECT_EQ(ReadU32(object + kCount), 2u);
  // Doubles in their place see the calls in the hooks' order, for the plain user, the facade and
  // a dual facade (its class planted on a plain user's block).
  RegisterDouble<void(uint32_t)>(update, [this](uint32_t u) {
    events_.push_back("update " + Hex(u) + " held=" + Hex(ReadU32(u + kUserHeld)));
  });
  RegisterDouble<void(uint32_t, uint32_t)>(target, [this](uint32_t u, uint32_t o) {
    events_.push_back("target " + Hex(u) + " " + Hex(o) + " held=" + Hex(ReadU32(u + kUserHeld)));
  });
  const uint32_t dual = Allocate(kUserSize);
  rc::ConstructProtocolRegistryUser(dual, 0);
  PlantU32(dual, rc::DualServiceFacadeTable());
  for (const uint32_t holder : {user, dual}) {
    events_.clear();
    ASSERT_TRUE(rc::AttachHeldObject(holder, object));
    EXPECT_TRUE(rc::DetachHeldObject(holder));
    EXPECT_EQ(events_, (std::vector<std::string>{
                           "target " + Hex(holder) + " " + Hex(object) + " held=0",
                           "update " + Hex(holder) + " held=" + Hex(object),
                           "update " + Hex(holder) + " held=" + Hex(object),
                           "target " + Hex(holder) + " 0 held=" + Hex(object)}));
  }
  events_.clear();
  EXPECT_TRUE(rc::DetachHeldObject(facade));
  EXPECT_EQ(events_, (std::vector<std::string>{"update " + Hex(facade) + " held=" + Hex(object),
                                               "target " + Hex(facade) + " 0 held=" +
                                                   Hex(object)}));
  EXPECT_EQ(ReadU32(object + kCount), 1u);
  rc::DeleteServiceFacade(facade, 1);
  PlantU32(dual, rc::ProtocolRegistryUserTable());
  rc::DeleteProtocolRegistryUser(dual, 1);
  rc::DeleteProtocolRegistryUser(user, 1);
  on::foundation::RefCountedReleaseCall(object);
}

// --- The timed service client ------------------------------------------------------------------

TEST_F(OnlineServiceObjectsTest, TheTimedClientHoldsItsObjectsAndADeadline30000MsAhead) {
  namespace pt = tavo::online::protocol_types;
  WarmUp();
  const uint32_t blocks = LiveBlocks();
  const uint32_t client = Allocate(kTcSize);
  const uint64_t before = on::strings::CurrentTime();
  EXPECT_EQ(rc::ConstructTimedServiceClient(client), client);
  const uint64_t after = on::strings::CurrentTime();
  EXPECT_EQ(ReadU32(client), rc::TimedServiceClientTable());
  EXPECT_EQ(ReadU32(client + kUserKind), 1u);
  EXPECT_EQ(ReadU32(client + kUserHeld), 0u);
  EXPECT_EQ(ReadU32(client + kTcReserved), 0u);
  const uint64_t deadline = (uint64_t{ReadU32(client + kTcDeadline)} << 32) |
                            ReadU32(client + kTcDeadline + 4);
  EXPECT_GE(deadline, before + 30000);
  EXPECT_LE(deadline, after + 30000);
  const uint32_t data_client = ReadU32(client + kTcClient);
  ASSERT_NE(data_client, 0u);
  EXPECT_EQ(ReadU32(data_client), cp::ServiceProxyTable(cp::ServiceProxyClass::kNamedBufferService));
  EXPECT_EQ(ReadU16(data_client + kEpProtocolId), 10);
  const uint32_t data = ReadU32(client + kTcData);
  ASSERT_NE(data, 0u);
  EXPECT_EQ(ReadU32(data), rc::ServiceDataObjectTable());
  const uint32_t container = ReadU32(client + kTcContainer);
  ASSERT_NE(container, 0u);
  EXPECT_EQ(ReadU32(container + kContainerOwner), client);
  EXPECT_NE(pt::GetDefaultHolderFactory(), 0u);
  // A companion of id 10 in the protocol table (not the client's own proxy); a second client's
  // companion is refused and the first stays.
  const uint32_t registry = rc::GetProtocolRegistry();
  ASSERT_NE(registry, 0u);
  const uint32_t table = ReadU32(registry + kRegTable);
  const uint32_t companion = rc::FindProtocolOfKind(table, 10, 0);
  ASSERT_NE(companion, 0u);
  EXPECT_NE(companion, data_client);
  EXPECT_EQ(ReadU32(companion), ReadU32(data_client));
  const uint32_t second = Allocate(kTcSize);
  rc::ConstructTimedServiceClient(second);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 10, 0), companion);
  EXPECT_EQ(FirstMapCount(table), 1u);
  EXPECT_EQ(ReadU32(registry + kRegCount), 2u);
  // Slot 0 with bit 0: each client, its objects and its block go; with the last the registry.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1), second);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, client, 1), client);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineServiceObjectsTest, TheTimedClientsDestructorReleasesWhatItHolds) {
  WarmUp();
  const uint32_t blocks = LiveBlocks();
  const uint32_t client = Allocate(kTcSize);
  rc::ConstructTimedServiceClient(client);
  const uint32_t object = NewCounted();
  ASSERT_TRUE(rc::AttachHeldObject(client, object));
  EXPECT_EQ(rc::DeleteTimedServiceClient(client, 0), client);
  for (const uint32_t field : {kTcClient, kTcData, kTcContainer, kUserHeld})
    EXPECT_EQ(ReadU32(client + field), 0u) << field;
  EXPECT_EQ(ReadU32(object + kCount), 1u);
  on::foundation::RefCountedReleaseCall(object);
  on::core_runtime::FrameworkDelete(client);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineServiceObjectsTest, ARefusedBlockLeavesItsPointer0AndSkipsWhatWouldUseIt) {
  WarmUp();
  Acquire();  // the registry's own blocks are not among the refused
  // The object blocks of the construction in order: the service data object, the reply
  // container, the data client, the companion. Each refused in turn.
  int next = 0, refused = -1;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAllocHook, [&](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t category) {
        if (category == static_cast<uint32_t>(on::core_runtime::AllocationCategory::kObject) &&
            next++ == refused)
          return 0u;
        return vdk::crt::Malloc(total);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kReleaseHook, [](uint32_t block, uint32_t, uint32_t) { vdk::crt::Free(block); });
  const uint32_t client = Allocate(kTcSize);
  on::core_runtime::SetFrameworkAllocHook(kAllocHook);
  on::core_runtime::SetFrameworkReleaseHook(kReleaseHook);
  const uint32_t before = LiveBlocks();
  for (refused = 0; refused < 4; ++refused) {
    next = 0;
    rc::ConstructTimedServiceClient(client);
    EXPECT_EQ(ReadU32(client + kTcData) == 0, refused == 0) << refused;
    EXPECT_EQ(ReadU32(client + kTcContainer) == 0, refused == 1) << refused;
    EXPECT_EQ(ReadU32(client + kTcClient) == 0, refused == 2) << refused;
    EXPECT_NE(ReadU32(client + kTcDeadline + 4), 0u) << refused;
    EXPECT_EQ(rc::FindProtocolOfKind(Table(), 10, 0) == 0, refused == 3) << refused;
    rc::DestroyTimedServiceClient(client);
    // The companion belongs to the table: taken out and deleted for the next round.
    if (const uint32_t companion = rc::FindProtocolOfKind(Table(), 10, 0); companion != 0) {
      rc::UnregisterTableProtocol(Table(), companion);
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, companion, 1);
    }
    EXPECT_EQ(LiveBlocks(), before) << refused;
  }
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  on::core_runtime::FrameworkDelete(client);
}

// --- The service endpoint ----------------------------------------------------------------------

TEST_F(OnlineServiceObjectsTest, EndpointsRegisterId11OnceAndShareTheRegistry) {
  WarmUp();
  const uint32_t blocks = LiveBlocks();
  ASSERT_EQ(rc::GetProtocolRegistry(), 0u);
  const uint32_t endpoint = Allocate(kServiceEndpointSize);
  EXPECT_EQ(rc::ConstructServiceEndpoint(endpoint), endpoint);
  EXPECT_EQ(ReadU32(endpoint), rc::ServiceEndpointTable());
  EXPECT_EQ(ReadU32(endpoint + kUserKind), 2u);
  EXPECT_EQ(ReadU32(endpoint + kUserHeld), 0u);
  EXPECT_EQ(ReadU8(endpoint + kUserFlag), 0);
  const uint32_t client = endpoint + kEndpointClient;
  EXPECT_EQ(rc::ServiceEndpointClient(endpoint), client);
  // The facade forwarders reach the same embedded client.
  EXPECT_EQ(rc::ServiceFacadeClient(endpoint), client);
  const uint32_t exchange = cp::ServiceProxyTable(cp::ServiceProxyClass::kAddressExchangeService);
  EXPECT_EQ(ReadU32(client), exchange);
  EXPECT_EQ(ReadU16(client + kEpProtocolId), 11);
  // The first endpoint made the registry; its companion of 11 is in the table.
  const uint32_t registry = rc::GetProtocolRegistry();
  ASSERT_NE(registry, 0u);
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
  const uint32_t table = ReadU32(registry + kRegTable);
  const uint32_t companion = rc::FindProtocolOfKind(table, 11, 0);
  ASSERT_NE(companion, 0u);
  EXPECT_NE(companion, client);
  EXPECT_EQ(ReadU32(companion), exchange);
  EXPECT_EQ(ReadU16(companion + kEpProtocolId), 11);
  // The second only adds a reference; its companion is deleted, the first one kept.
  const uint32_t second = Allocate(kServiceEndpointSize);
  rc::ConstructServiceEndpoint(second);
  EXPECT_EQ(rc::GetProtocolRegistry(), registry);
  EXPECT_EQ(ReadU32(registry + kRegCount), 2u);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 11, 0), companion);
  EXPECT_EQ(FirstMapCount(table), 1u);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1), second);
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, endpoint, 1), endpoint);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineServiceObjectsTest, StartingAnEndpointHoldsTheRecordAndPassesItsWords) {
  WarmUp();
  const uint32_t blocks = LiveBlocks();
  const uint32_t endpoint = Allocate(kServiceEndpointSize);
  rc::ConstructServiceEndpoint(endpoint);
  // Its class with the start operation as a double (the hooks kept).
  PlantTableCopy(kStartTable, rc::ServiceEndpointTable(), 4);
  PlantU32(kStartTable + 4, kStartDouble);
  PlantU32(endpoint, kStartTable);
  const uint32_t record = NewCounted();
  PlantU32(record + 8, 0x11112222);
  PlantU32(record + 12, 0x33334444);
  EXPECT_TRUE(rc::StartServiceEndpoint(endpoint, record));
  EXPECT_EQ(ReadU8(endpoint + kUserFlag), 1);
  EXPECT_EQ(ReadU32(endpoint + kUserHeld), record);
  EXPECT_EQ(ReadU32(record + kCount), 2u);
  EXPECT_EQ(events_, (std::vector<std::string>{"start " + Hex(endpoint) + " 11112222 33334444"}));
  // A null record: false, the flag set, nothing started, the record held so far kept.
  events_.clear();
  PlantU8(endpoint + kUserFlag, 0);
  EXPECT_FALSE(rc::StartServiceEndpoint(endpoint, 0));
  EXPECT_EQ(ReadU8(endpoint + kUserFlag), 1);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(ReadU32(endpoint + kUserHeld), record);
  EXPECT_FALSE(rc::StartServiceEndpoint(0, record));
  // Teardown releases the held record.
  PlantU32(endpoint, rc::ServiceEndpointTable());
  rc::DeleteServiceEndpoint(endpoint, 1);
  EXPECT_EQ(ReadU32(record + kCount), 1u);
  on::foundation::RefCountedReleaseCall(record);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineServiceObjectsTest, StartingAClassWithoutAStartOperationOnlyAttaches) {
  // The timed client's class leaves slot 1 empty: the start attaches and calls nothing.
  const uint32_t client = Allocate(kTcSize);
  rc::ConstructTimedServiceClient(client);
  const uint32_t record = NewCounted();
  EXPECT_TRUE(rc::StartServiceEndpoint(client, record));
  EXPECT_EQ(ReadU8(client + kUserFlag), 1);
  EXPECT_EQ(ReadU32(client + kUserHeld), record);
  rc::DeleteTimedServiceClient(client, 1);
  EXPECT_EQ(ReadU32(record + kCount), 1u);
  on::foundation::RefCountedReleaseCall(record);
  // An id without a protocol object: nothing is handed anywhere.
  rc::ForwardToProtocolById(0, 77, 0x82948000, 0x82949000);
}

TEST_F(OnlineServiceObjectsTest, ACallStartsOnAListOfItsOneAddress) {
  namespace cm = tavo::online::connection_manager;
  constexpr uint32_t kAddress = 0x82943000, kJobWord = 0x82943200, kAddressText = 0x82943300;
  const char text[] = "udp://address=10.0.0.7;port=3074";
  PlantBytes(kAddressText, std::vector<uint8_t>(text, text + sizeof text));
  cm::ConstructEndpointAddressFromText(kAddress, kAddressText);
  // A call already in progress cannot begin: nothing started, the list given back.
  const uint32_t busy = BegunCall();
  const uint32_t blocks = LiveBlocks();
  PlantU32(kJobWord, 0);
  EXPECT_FALSE(rc::StartCallWithAddress(0, busy, kAddress, 0, 5000, kJobWord));
  EXPECT_EQ(ReadU32(kJobWord), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
  EXPECT_FALSE(rc::StartCallWithAddress(0, 0, kAddress, 0, 5000, kJobWord));
  EXPECT_FALSE(rc::StartCallWithAddress(0, NewContext(), 0, 0, 5000, kJobWord));
  FailIfInProgress(busy);
  // A new call: begun, and its job holds its own copy of the one address (candidates +324).
  const uint32_t call = NewContext();
  // A time source that stands still (its GetTime, slot 1, reads 7,000 ms): the job's deadline
  // (+120) is now + the time-out, its option word (+316) the caller's a.
  constexpr uint32_t kSource = 0x82943800, kSourceTable = 0x82943900;
  PlantU32(kSource, kSourceTable);
  PlantU32(kSourceTable + 4, ServiceDouble(4));
  RegisterDouble<void(uint32_t, uint32_t)>(ServiceDouble(4), [this](uint32_t result, uint32_t) {
    PlantU64(result, 7000);
  });
  on::strings::SetTimeSource(kSource);
  const uint64_t now = on::strings::CurrentTime();
  EXPECT_TRUE(rc::StartCallWithAddress(0, call, kAddress, 0x77, 5000, kJobWord));
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
  const uint32_t job = ReadU32(kJobWord);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(cm::AddressListCount(job + 324), 1u);
  EXPECT_EQ(ReadU64(job + 120), now + 5000);
  EXPECT_EQ(ReadU32(job + 316), 0x77u);
  on::strings::SetTimeSource(0);
  FailIfInProgress(call);
  cm::DestroyEndpointAddress(kAddress);
}

// --- Small operations --------------------------------------------------------------------------

class OnlineParameterValuesTest : public OnlineServiceObjectsTest {
 protected:
  void PlantText(uint32_t at, const char* text) {
    std::vector<uint8_t> bytes(text, text + std::strlen(text) + 1);
    PlantBytes(at, bytes);
  }
  // A FrameworkString word at `at` holding `text`.
  void PlantString(uint32_t at, const char* text) {
    PlantText(kText, text);
    on::strings::StringFromCString(at, kText);
  }
  std::vector<std::string> OutStrings() const {
    std::vector<std::string> strings;
    const uint32_t first = ReadU32(kOut), last = ReadU32(kOut + 4);
    for (uint32_t at = first; at < last; at += 4) strings.push_back(ReadString(ReadU32(at)));
    return strings;
  }
  void PushOut(const char* text) {
    PlantString(kName + 0x100, text);
    ASSERT_TRUE(on::containers::ContainerVectorPushBack32(kOut, ReadU32(kName + 0x100)));
  }
};

TEST_F(OnlineParameterValuesTest, TheFoundStringsFollowTheOnesOutHolds) {
  // The table: usable flag +0, map +4 (read from a list document).
  PlantBytes(kValues, std::vector<uint8_t>(12, 0));
  ASSERT_TRUE(rc::StringListMapInit(kValues + 4));
  PlantText(kText + 0x200,
            R"([{"name":"hosts","items":["a1","b2","c3"]},{"name":"ports","items":["80"]}])");
  ASSERT_EQ(rc::ParseStringListMap(kText + 0x200, kValues + 4), 0);
  PlantBytes(kOut, std::vector<uint8_t>(12, 0));
  PushOut("x");
  PushOut("y");
  // Flag clear: 2, out unchanged.
  PlantString(kName, "hosts");
  EXPECT_EQ(rc::LookupParameterValues(kValues, kName, kOut), 2u);
  EXPECT_EQ(OutStrings(), (std::vector<std::string>{"x", "y"}));
  PlantU8(kValues, 1);
  // An absent name: 3, out unchanged; a name that is a prefix of a present one is absent.
  PlantString(kName + 4, "host");
  EXPECT_EQ(rc::LookupParameterValues(kValues, kName + 4, kOut), 3u);
  EXPECT_EQ(OutStrings(), (std::vector<std::string>{"x", "y"}));
  // Found: five strings, the found ones last and in their stored order; the map keeps its own.
  EXPECT_EQ(rc::LookupParameterValues(kValues, kName, kOut), 1u);
  EXPECT_EQ(OutStrings(), (std::vector<std::string>{"x", "y", "a1", "b2", "c3"}));
  EXPECT_NE(ReadU32(ReadU32(kOut) + 8), ReadU32(rc::StringListMapFind(kValues + 4, "hosts")));
  on::strings::StringDestroy(kName);
  on::strings::StringDestroy(kName + 4);
  rc::ReleaseStringListItems(kOut);
  rc::StringListMapDestroy(kValues + 4);
}

TEST_F(OnlineParameterValuesTest, AHostileListCopiesNothing) {
  // The map's list as a peer's document could leave it: a range past guest memory, a reversed
  // range and a count past the largest vector. Each copies nothing (the answer stays 1).
  PlantBytes(kValues, std::vector<uint8_t>(12, 0));
  PlantU8(kValues, 1);
  ASSERT_TRUE(rc::StringListMapInit(kValues + 4));
  PlantText(kText + 0x200, R"([{"name":"hosts","items":["a1"]}])");
  ASSERT_EQ(rc::ParseStringListMap(kText + 0x200, kValues + 4), 0);
  const uint32_t items = rc::StringListMapFind(kValues + 4, "hosts");
  ASSERT_NE(items, 0u);
  const uint32_t first = ReadU32(items), last = ReadU32(items + 4);
  PlantBytes(kOut, std::vector<uint8_t>(12, 0));
  PushOut("x");
  PlantString(kName, "hosts");
  struct Range {
    uint32_t first, last;
  };
  // The first word past the committed memory that holds the list: a range whose last element
  // lies there (every element but that one readable).
  uint32_t edge = (first + 0x1000) & ~0xFFFu;
  for (uint32_t steps = 0; steps < 0x40000 && vdk::guest::HoldsBytes(edge, 4); ++steps)
    edge += 0x1000;
  ASSERT_FALSE(vdk::guest::HoldsBytes(edge, 4));
  ASSERT_TRUE(vdk::guest::HoldsBytes(edge - 8, 8));
  for (const Range r : {Range{0xFFFFFF00, 0xFFFFFF40}, Range{first + 4, first},
                        Range{0x40000000, 0xC0000000}, Range{edge - 8, edge + 4}}) {
    PlantU32(items, r.first);
    PlantU32(items + 4, r.last);
    EXPECT_EQ(rc::LookupParameterValues(kValues, kName, kOut), 1u) << std::hex << r.first;
    EXPECT_EQ(OutStrings(), (std::vector<std::string>{"x"})) << std::hex << r.first;
  }
  PlantU32(items, first);
  PlantU32(items + 4, last);
  // The found list as its own `out`: its strings doubled, read from where the array moved to.
  EXPECT_EQ(rc::LookupParameterValues(kValues, kName, items), 1u);
  ASSERT_EQ((ReadU32(items + 4) - ReadU32(items)) / 4, 2u);
  EXPECT_EQ(ReadString(ReadU32(ReadU32(items))), "a1");
  EXPECT_EQ(ReadString(ReadU32(ReadU32(items) + 4)), "a1");
  on::strings::StringDestroy(kName);
  rc::ReleaseStringListItems(kOut);
  rc::StringListMapDestroy(kValues + 4);
}

TEST_F(OnlineParameterValuesTest, TheConfiguredAddressIsTheFirstTextWhenItIsValid) {
  namespace cm = tavo::online::connection_manager;
  constexpr uint32_t kAddress = 0x82943000;
  struct Case {
    uint8_t usable;
    const char* document;
    bool found;
  };
  const Case cases[] = {
      {1, R"([{"name":"serviceaddress","items":["udp://address=10.0.0.7;port=3074","bad"]}])", true},
      {0, R"([{"name":"serviceaddress","items":["udp://address=10.0.0.7;port=3074"]}])", false},
      {1, R"([{"name":"otheraddress","items":["udp://address=10.0.0.7;port=3074"]}])", false},
      {1, R"([{"name":"serviceaddress","items":[]}])", false},
      // A first text that is no address: false, though the second would do.
      {1, R"([{"name":"serviceaddress","items":["::","udp://address=10.0.0.7;port=3074"]}])", false},
  };
  // Each case gives back every block (counted from the second: the first makes lasting state).
  uint32_t blocks = 0;
  for (const Case& c : cases) {
    if (&c == &cases[1]) blocks = LiveBlocks();
    PlantBytes(kValues, std::vector<uint8_t>(12, 0));
    PlantU8(kValues, c.usable);
    ASSERT_TRUE(rc::StringListMapInit(kValues + 4));
    PlantText(kText + 0x200, c.document);
    ASSERT_EQ(rc::ParseStringListMap(kText + 0x200, kValues + 4), 0) << c.document;
    cm::ConstructEndpointAddress(kAddress);
    cm::SetAddressPort(kAddress, 9);
    EXPECT_EQ(rc::GetConfiguredAddress(kValues, kAddress), c.found) << c.document;
    EXPECT_EQ(cm::GetAddressPort(kAddress), c.found ? 3074 : 9) << c.document;
    cm::DestroyEndpointAddress(kAddress);
    rc::StringListMapDestroy(kValues + 4);
  }
  EXPECT_EQ(LiveBlocks(), blocks);
  EXPECT_FALSE(rc::GetConfiguredAddress(0, kAddress));
}

TEST_F(OnlineServiceObjectsTest, StoreByCallIdKeepsTheLastValueOfACall) {
  rc::ConstructMapWithValue(kU32Map, 0);
  // A CallContext: its call id at +48.
  PlantBytes(kCall, std::vector<uint8_t>(72, 0));
  PlantU32(kCall + 48, 0x00C0FFEE);
  EXPECT_TRUE(rc::StoreByCallId(kU32Map, kCall, 1));
  EXPECT_TRUE(rc::StoreByCallId(kU32Map, kCall, 2));
  EXPECT_EQ(ReadU32(kU32Map + 4), 1u);
  uint32_t value = 0;
  EXPECT_TRUE(rc::FindMapEntry(kU32Map, 0x00C0FFEE, &value));
  EXPECT_EQ(value, 2u);
  EXPECT_FALSE(rc::StoreByCallId(kU32Map, 0, 3));
  EXPECT_FALSE(rc::StoreByCallId(0, kCall, 3));
  EXPECT_EQ(ReadU32(kU32Map + 4), 1u);
  rc::DestroyU32Map(kU32Map);
}

// --- The keyed service component ----------------------------------------------------------------

TEST_F(OnlineServiceObjectsTest, AKeyedComponentGivesBackEveryMemberThenTheRegistry) {
  WarmUp();
  // Literal offsets: client +16, cipher pair +20, heap map +24; 28 bytes. The pair is 736 bytes.
  // The first round makes what the cipher and the client classes make once per generation.
  int round = 0;
  for (const bool with_members : {true, true, false}) {
    const uint32_t blocks = LiveBlocks();
    const uint32_t component = Allocate(28);
    rc::ConstructProtocolRegistryUser(component, 3);
    PlantU32(component, rc::KeyedServiceComponentTable());
    PlantU32(component + 16, 0);
    PlantU32(component + 20, 0);
    PlantU32(component + 24, 0);
    const uint32_t object = NewCounted();
    if (with_members) {
      const uint32_t client = Allocate(60);
      cp::ConstructServiceProtocolClient(client, 1);
      const uint32_t cipher = Allocate(736);
      tavo::online::protocol_types::CreateDualKeyedTransform(cipher);
      const uint32_t map = Allocate(8);
      ASSERT_TRUE(on::collections::ContainerTreeInit(map));
      for (uint32_t key : {5u, 1u, 9u}) ASSERT_TRUE(rc::SetMapEntry(map, key, key * 10));
      PlantU32(component + 16, client);
      PlantU32(component + 20, cipher);
      PlantU32(component + 24, map);
      ASSERT_TRUE(rc::AttachHeldObject(component, object));
    }
    ASSERT_NE(rc::GetProtocolRegistry(), 0u);
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, component, 1), component);
    EXPECT_EQ(ReadU32(object + kCount), 1u);
    EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
    on::foundation::RefCountedReleaseCall(object);
    if (round++ > 0) {
      EXPECT_EQ(LiveBlocks(), blocks) << with_members;
    }
  }
}

TEST_F(OnlineServiceObjectsTest, AKeyedComponentsRegistryOutlivesItsMembers) {
  // The component holds the only reference on the registry: its member client is deleted while
  // the registry still exists, and the registry goes last.
  WarmUp();
  constexpr uint32_t kMemberTable = kHookedTable + 0x200, kMember = kHookedTable + 0x300;
  std::vector<uint32_t> seen;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(ServiceDouble(3), [&](uint32_t object,
                                                                     uint32_t flags) {
    EXPECT_EQ(flags, 1u);
    seen.push_back(rc::GetProtocolRegistry());
    return object;
  });
  PlantU32(kMemberTable, ServiceDouble(3));
  PlantU32(kMember, kMemberTable);
  const uint32_t component = Allocate(28);
  rc::ConstructProtocolRegistryUser(component, 3);
  PlantU32(component, rc::KeyedServiceComponentTable());
  PlantU32(component + 16, kMember);
  PlantU32(component + 20, 0);
  PlantU32(component + 24, 0);
  ASSERT_NE(rc::GetProtocolRegistry(), 0u);
  rc::DeleteKeyedServiceComponent(component, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0], 0u);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
}

// --- Tracked objects -----------------------------------------------------------------------------

TEST_F(OnlineServiceObjectsTest, ATrackedObjectLeavesItsOwnerWithTheLastUsersReference) {
  WarmUp();
  ASSERT_TRUE(on::collections::ContainerTreeInit(kOwner));
  const uint32_t blocks = LiveBlocks();
  // Held by the owner's map (key 7) and two users: one release, the entry stays.
  const uint32_t object = NewCounted();
  on::foundation::RefCountedAddRefCall(object);
  on::foundation::RefCountedAddRefCall(object);
  ASSERT_TRUE(rc::SetMapEntry(kOwner, 7, object));
  rc::ReleaseTrackedObject(kOwner, object);
  EXPECT_EQ(ReadU32(object + kCount), 2u);
  EXPECT_EQ(ReadU32(kOwner + 4), 1u);
  // The last user: the entry and the map's reference go, the object with them.
  rc::ReleaseTrackedObject(kOwner, object);
  EXPECT_EQ(ReadU32(kOwner + 4), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
  // A count of 1 left with no entry naming the object: that reference is not the map's.
  const uint32_t other = NewCounted();
  on::foundation::RefCountedAddRefCall(other);
  ASSERT_TRUE(rc::SetMapEntry(kOwner, 8, 0x12345678));
  rc::ReleaseTrackedObject(kOwner, other);
  EXPECT_EQ(ReadU32(other + kCount), 1u);
  EXPECT_EQ(ReadU32(kOwner + 4), 1u);
  rc::ReleaseTrackedObject(0, other);
  rc::ReleaseTrackedObject(kOwner, 0);
  EXPECT_EQ(ReadU32(other + kCount), 1u);
  on::foundation::RefCountedReleaseCall(other);
  rc::DestroyU32Map(kOwner);
}

TEST_F(OnlineServiceObjectsTest, AMapWhoseNodesLoopEndsTheTrackedReleasesWalk) {
  // Keys 1 and 2 (1 the root, 2 its right child); then 2's right link forged back to 1 and the
  // count forged huge: the successor walk 1, 2, 1, ... must end without erasing or releasing.
  WarmUp();
  ASSERT_TRUE(on::collections::ContainerTreeInit(kOwner));
  const uint32_t object = NewCounted();
  on::foundation::RefCountedAddRefCall(object);
  ASSERT_TRUE(rc::SetMapEntry(kOwner, 1, 0x11111111));
  ASSERT_TRUE(rc::SetMapEntry(kOwner, 2, 0x22222222));
  const uint32_t head = ReadU32(kOwner);
  const uint32_t first = ReadU32(head), last = ReadU32(head + 8);  // leftmost, rightmost
  ASSERT_EQ(ReadU32(first + 8), last);
  ASSERT_EQ(ReadU32(last + 8), head);
  PlantU32(last + 8, first);
  PlantU32(kOwner + 4, 0xFFFFFFFF);
  rc::ReleaseTrackedObject(kOwner, object);  // count 2 -> 1: the walk looks for the object
  EXPECT_EQ(ReadU32(object + kCount), 1u);
  EXPECT_EQ(ReadU32(kOwner + 4), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(first + 8), last);
  EXPECT_EQ(ReadU32(last + 8), first);
  PlantU32(last + 8, head);
  PlantU32(kOwner + 4, 2);
  on::foundation::RefCountedReleaseCall(object);
  rc::DestroyU32Map(kOwner);
}

// --- Named address entries -----------------------------------------------------------------------

std::vector<std::pair<char, uint32_t>> g_platform_calls;
uint32_t g_status = 2;
uint32_t StatusDouble(uint32_t caller, uint32_t address) {
  EXPECT_EQ(caller, 1u);
  g_platform_calls.emplace_back('S', address);
  return g_status;
}
int32_t UnregisterDouble(uint32_t caller, uint32_t address) {
  EXPECT_EQ(caller, 1u);
  g_platform_calls.emplace_back('U', address);
  return 0;
}
constinit const rc::NamedAddressPlatform kPlatformDouble{&StatusDouble, &UnregisterDouble};

class OnlineNamedAddressEntriesTest : public OnlineParameterValuesTest {
 protected:
  void SetUp() override {
    OnlineParameterValuesTest::SetUp();
    g_platform_calls.clear();
    g_status = 2;
    rc::SetNamedAddressPlatform(&kPlatformDouble);
  }
  void TearDown() override {
    rc::SetNamedAddressPlatform(nullptr);
    OnlineParameterValuesTest::TearDown();
  }
  // A new entry (16 bytes: class, address +4, name +8, owner +12) of `name` and `owner`.
  uint32_t NewEntry(uint32_t address, const char* name, uint32_t owner) {
    PlantString(kName, name);
    const uint32_t entry = Allocate(16);
    rc::ConstructNamedAddressEntry(entry, address, kName, owner);
    on::strings::StringDestroy(kName);
    return entry;
  }
};

TEST_F(OnlineNamedAddressEntriesTest, AnEntryTakesOnlyItsOwnListedEntryOut) {
  // Warm-up: the class table and the first string blocks of the generation.
  rc::DeleteNamedAddressEntry(NewEntry(1, "w", 1), 1);
  g_platform_calls.clear();
  const uint32_t blocks = LiveBlocks();
  const uint32_t first = NewEntry(0x0A000001, "peer", 1);
  const uint32_t second = NewEntry(0x0A000002, "peer", 2);
  EXPECT_EQ(ReadU32(first), rc::NamedAddressEntryTable());
  EXPECT_EQ(ReadU32(first + 4), 0x0A000001u);
  EXPECT_EQ(ReadString(ReadU32(first + 8)), "peer");
  EXPECT_EQ(ReadU32(first + 12), 1u);
  EXPECT_EQ(rc::NamedAddressEntryCount(), 2u);
  // Same name, another owner: only the second goes, its address unregistered.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1), second);
  EXPECT_EQ(rc::NamedAddressEntryCount(), 1u);
  EXPECT_EQ(g_platform_calls, (std::vector<std::pair<char, uint32_t>>{{'S', 0x0A000002},
                                                                      {'U', 0x0A000002}}));
  // A lost connection: the entry leaves the list without an unregistration.
  g_platform_calls.clear();
  g_status = rc::kAddressConnectionLost;
  rc::DeleteNamedAddressEntry(first, 1);
  EXPECT_EQ(rc::NamedAddressEntryCount(), 0u);
  EXPECT_EQ(g_platform_calls, (std::vector<std::pair<char, uint32_t>>{{'S', 0x0A000001}}));
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineNamedAddressEntriesTest, AnUnlistedEntryTouchesNeitherTheListNorThePlatform) {
  const uint32_t listed = NewEntry(0x0A000001, "peer", 1);
  // A twin of the same owner and name takes its own list entry out, not the first one's, so no
  // destroyed entry stays listed.
  const uint32_t twin = NewEntry(0x0A000009, "peer", 1);
  rc::DeleteNamedAddressEntry(twin, 1);
  EXPECT_EQ(g_platform_calls, (std::vector<std::pair<char, uint32_t>>{{'S', 0x0A000009},
                                                                      {'U', 0x0A000009}}));
  EXPECT_EQ(rc::NamedAddressEntryCount(), 1u);
  // An entry never listed (its record planted) of the listed one's owner and name takes the
  // listed one's entry; one of another name touches nothing.
  const uint32_t planted = Allocate(16);
  PlantU32(planted, rc::NamedAddressEntryTable());
  PlantU32(planted + 4, 0x0A000005);
  PlantString(planted + 8, "elsewhere");
  PlantU32(planted + 12, 1);
  g_platform_calls.clear();
  rc::DestroyNamedAddressEntry(planted);
  EXPECT_TRUE(g_platform_calls.empty());
  EXPECT_EQ(rc::NamedAddressEntryCount(), 1u);
  EXPECT_EQ(ReadU32(planted + 8), 0u);
  // The listed one's name under another owner value: nothing either.
  PlantString(planted + 8, "peer");
  PlantU32(planted + 12, 2);
  rc::DestroyNamedAddressEntry(planted);
  EXPECT_TRUE(g_platform_calls.empty());
  EXPECT_EQ(rc::NamedAddressEntryCount(), 1u);
  PlantU32(planted + 12, 1);
  PlantString(planted + 8, "peer");
  rc::DestroyNamedAddressEntry(planted);
  EXPECT_EQ(g_platform_calls, (std::vector<std::pair<char, uint32_t>>{{'S', 0x0A000005},
                                                                      {'U', 0x0A000001}}));
  EXPECT_EQ(rc::NamedAddressEntryCount(), 0u);
  // The listed one's entry gone: its own destruction asks nothing of the platform.
  g_platform_calls.clear();
  rc::DeleteNamedAddressEntry(listed, 1);
  EXPECT_TRUE(g_platform_calls.empty());
  on::core_runtime::FrameworkDelete(planted);
}

// --- The endpoint link's calls -------------------------------------------------------------------

TEST_F(OnlineServiceObjectsTest, TheLinkCompletionReachesTheOperationItsWordNames) {
  std::vector<std::pair<uint32_t, uint32_t>> completed;
  RegisterDouble(rc::kCompleteEndpointLinkCallEntry, [&](uint32_t operation, uint32_t call) {
    completed.emplace_back(operation, call);
  });
  PlantU32(kOwner, 0x82946000);
  rc::ForwardLinkCompletion(0x82947000, kOwner);
  EXPECT_EQ(completed, (std::vector<std::pair<uint32_t, uint32_t>>{{0x82946000, 0x82947000}}));
  // The operation gone (its word 0) or no word: nothing.
  PlantU32(kOwner, 0);
  rc::ForwardLinkCompletion(0x82947000, kOwner);
  rc::ForwardLinkCompletion(0x82947000, 0);
  EXPECT_EQ(completed.size(), 1u);
}

}  // namespace
}  // namespace protocol_registry_test
