// The global address registry: the default one is the framework's service object; an endpoint's
// teardown releases its address from the registry in force (also without an owner); a released
// port's forms of the registered addresses leave the service host's address list; the default
// local address takes its host text by the registry's emptiness; a registrant's part is locked
// around its registration. Hostile: a registry holding as many addresses as it takes, and more,
// and addresses that were never registered.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/connection/addressed_endpoints.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/manager/registry_addresses.h"
#include "online/connections/service_objects/address_registry.h"
#include "online/connections/network_host/network_host.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/locked_accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/service_object.h"
#include "online/online_methods.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kAddress = 0x82640000;  // endpoint addresses, 0x100 apart
constexpr uint32_t kText = 0x82641000;
constexpr uint32_t kList = 0x82641100;      // a linked list {head, count}
constexpr uint32_t kEndpoint = 0x82642000;  // a connection's base part
constexpr uint32_t kService = 0x82643000;   // a program's service object double
constexpr uint32_t kObject = 0x82643100;    // an object with an address operation
constexpr uint32_t kResult = 0x82643200;
constexpr uint32_t kRegistrant = 0x82643300;
constexpr uint32_t kHost = 0x82644000;     // a service host: registration +12, addresses +32
constexpr uint32_t kManager = 0x82650000;  // a network host part and its socket table
constexpr uint32_t kTable = 0x82651000;
constexpr uint32_t kSocket = 0x82651100;

// Endpoint fields: owner +4, its address +8, registrations +92 and +96.
constexpr uint32_t kEndpointOwner = 4, kEndpointAddress = 8, kFirstRegistration = 92,
                   kSecondRegistration = 96;
// The manager's socket table {first, last, end} at +1944; a PortSocket's user count at +300.
constexpr uint32_t kSocketTable = kManager + 1944, kUsers = 300;
// The default registry: its class, the provider word, the lock and the list {head, count}.
constexpr uint32_t kRegistryProvider = 4, kRegistryCount = 16;

constexpr vdk::own::Block kDoubles = MethodRun(49, MethodGroup::kText);
constexpr uint32_t kReleaseDouble = kDoubles.Address(63);
constexpr uint32_t kRegisterDouble = kDoubles.Address(62);
constexpr uint32_t kSetUpDouble = kDoubles.Address(61);
constexpr uint32_t kOperationDouble = kDoubles.Address(60);
constexpr std::array<uint32_t, 7> kServiceSlots{0, 0,           0, kReleaseDouble, kRegisterDouble,
                                                0, kSetUpDouble};
constinit const fn::FrameworkClass kServiceClass{"ServiceObjectDouble", kServiceSlots};
constexpr std::array<uint32_t, 2> kObjectSlots{0, kOperationDouble};
constinit const fn::FrameworkClass kObjectClass{"AddressOperationDouble", kObjectSlots};

uint32_t Address(uint32_t i) {
  return kAddress + 0x100 * i;
}

class OnlineAddressRegistryTest : public OnlineTest {
 protected:
  void TearDown() override {
    for (const uint32_t address : made_)
      cm::DestroyEndpointAddress(address);
    OnlineTest::TearDown();
  }
  // An address from `text`, parsed; its port replaced when `port` is given (its text rendered
  // anew, as a published host address is).
  uint32_t MakeAddress(uint32_t i, const std::string& text, int port = -1) {
    PlantString(kText, text);
    cm::ConstructEndpointAddressFromText(Address(i), kText);
    cm::EnsureAddressParsed(Address(i));
    if (port >= 0) cm::SetAddressPort(Address(i), static_cast<uint16_t>(port));
    made_.push_back(Address(i));
    return Address(i);
  }
  // (IPv4 address, port) of every address of the list.
  std::vector<std::pair<uint32_t, uint16_t>> Listed(uint32_t list) {
    std::vector<std::pair<uint32_t, uint16_t>> out;
    cm::FindInAddressList(list, [&](uint32_t address) {
      out.emplace_back(ReadU32(cm::GetAddressSocketBlock(address) + 4),
                       cm::GetAddressPort(address));
      return false;
    });
    return out;
  }
  std::vector<std::pair<uint32_t, uint16_t>> Registered() {
    EXPECT_TRUE(cm::ConstructAddressList(kList));
    cn::CopyRegistryAddresses(kList);
    auto out = Listed(kList);
    cm::DestroyAddressList(kList);
    return out;
  }
  // A service host in slot 1 with an empty address list.
  void PlantHost() {
    PlantU32(kHost + 24, kHost);
    ASSERT_TRUE(ser::RegisterSlot(cr::GlobalSlotTableAddress(), kHost + 12, 1));
    cm::ConstructLockedAddressList(kHost + 32);
    host_ = true;
  }
  void RemoveHost() {
    cm::DestroyLockedAddressList(kHost + 32);
    ser::ClearSlot(cr::GlobalSlotTableAddress(), kHost + 12, 1);
    host_ = false;
  }

  std::vector<uint32_t> made_;
  bool host_ = false;
};

TEST_F(OnlineAddressRegistryTest, TheDefaultRegistryIsTheServiceObjectAndCountsRegistrations) {
  EXPECT_EQ(fn::GetServiceObject(), 0u);
  const uint32_t registry = cn::GlobalAddressRegistry();
  ASSERT_NE(registry, 0u);
  // Installed as the service object, supplying no network provider.
  EXPECT_EQ(fn::GetServiceObject(), registry);
  EXPECT_EQ(ReadU32(registry), cn::DefaultAddressRegistryTable());
  EXPECT_EQ(ReadU32(registry + kRegistryProvider), 0u);
  EXPECT_EQ(cn::GlobalAddressRegistry(), registry);
  EXPECT_TRUE(cn::AddressRegistryEmpty());

  const uint32_t a = MakeAddress(0, "udp://address=10.0.0.5;port=0");
  const uint32_t b = MakeAddress(1, "udp://address=10.0.0.6;port=0");
  EXPECT_TRUE(cn::RegisterRegistryAddress(kRegistrant, a));
  EXPECT_TRUE(cn::RegisterRegistryAddress(kRegistrant, b));
  EXPECT_TRUE(cn::RegisterRegistryAddress(kRegistrant, a));
  EXPECT_EQ(ReadU32(registry + kRegistryCount), 3u);
  EXPECT_EQ(Registered(), (std::vector<std::pair<uint32_t, uint16_t>>{
                              {0x0A000005, 0}, {0x0A000006, 0}, {0x0A000005, 0}}));
  // Each registration needs its release; an address never registered changes nothing.
  const uint32_t never = MakeAddress(2, "udp://address=10.0.0.7;port=0");
  EXPECT_FALSE(cn::ReleaseRegistryAddress(never));
  EXPECT_TRUE(cn::ReleaseRegistryAddress(a));
  EXPECT_EQ(cn::RegistryAddressCount(), 2u);
  EXPECT_TRUE(cn::ReleaseRegistryAddress(a));
  EXPECT_FALSE(cn::ReleaseRegistryAddress(a));
  EXPECT_EQ(Registered(), (std::vector<std::pair<uint32_t, uint16_t>>{{0x0A000006, 0}}));
  EXPECT_TRUE(cn::ReleaseRegistryAddress(b));
  EXPECT_TRUE(cn::AddressRegistryEmpty());
}

TEST_F(OnlineAddressRegistryTest, ThreadsAskingAtOnceInstallOneRegistryAndLoseNoRegistration) {
  constexpr uint32_t kThreads = 4, kEach = 100;
  std::array<uint32_t, kThreads> sources{};
  for (uint32_t t = 0; t < kThreads; ++t)
    sources[t] = MakeAddress(t, "udp://address=10.0.0." + std::to_string(t + 1) + ";port=0");
  std::array<uint32_t, kThreads> seen{};
  std::atomic<uint32_t> refused{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      vdk::runtime::GuestThreadScope guest;
      seen[t] = cn::GlobalAddressRegistry();
      for (uint32_t i = 0; i < kEach; ++i) {
        if (!cn::RegisterRegistryAddress(kRegistrant, sources[t])) refused.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  ASSERT_NE(seen[0], 0u);
  for (const uint32_t registry : seen)
    EXPECT_EQ(registry, seen[0]);
  EXPECT_EQ(fn::GetServiceObject(), seen[0]);
  EXPECT_EQ(refused.load(), 0u);
  EXPECT_EQ(cn::RegistryAddressCount(), kThreads * kEach);
}

TEST_F(OnlineAddressRegistryTest, AServiceObjectInstalledWhileTheDefaultIsMadeStaysInstalled) {
  uint32_t set_ups = 0;
  RegisterDouble<uint32_t(uint32_t)>(kSetUpDouble, [&](uint32_t service) {
    EXPECT_EQ(service, kService);
    ++set_ups;
    return 0u;
  });
  PlantU32(kService, kServiceClass.Table());
  PlantU32(kService + 4, 0);
  // The program installs its own object while the default one is being made.
  fn::SetDefaultServiceObjectMaker(+[]() -> uint32_t {
    fn::InstallServiceObject(kService);
    return cn::DefaultAddressRegistry();
  });
  const uint32_t answered = fn::ServiceObjectOrDefault();
  fn::SetDefaultServiceObjectMaker(+[]() -> uint32_t { return cn::DefaultAddressRegistry(); });
  EXPECT_EQ(answered, kService);
  EXPECT_EQ(fn::GetServiceObject(), kService);
  EXPECT_EQ(set_ups, 1u);
}

TEST_F(OnlineAddressRegistryTest, RegistrationsReleasesCopiesAndWithdrawalsAtOnceStaySound) {
  // Three threads register and release their own address while a fourth copies the registry
  // and releases a port (withdrawing its forms from the host's list), bounded by iterations.
  tavo::online::connections::ConstructNetworkHost(kManager);
  PlantHost();
  constexpr uint32_t kThreads = 3, kEach = 200;
  std::array<uint32_t, kThreads> sources{};
  for (uint32_t t = 0; t < kThreads; ++t)
    sources[t] = MakeAddress(t, "udp://address=10.0.1." + std::to_string(t + 1) + ";port=0");
  cm::AddHostAddressIfNew(kHost, MakeAddress(kThreads, "udp://address=10.0.2.1;port=0", 9));
  ASSERT_NE(cn::GlobalAddressRegistry(), 0u);
  std::atomic<uint32_t> failures{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      vdk::runtime::GuestThreadScope guest;
      for (uint32_t i = 0; i < kEach; ++i) {
        if (!cn::RegisterRegistryAddress(kRegistrant, sources[t])) failures.fetch_add(1);
        if (!cn::ReleaseRegistryAddress(sources[t])) failures.fetch_add(1);
      }
    });
  }
  threads.emplace_back([&] {
    vdk::runtime::GuestThreadScope guest;
    constexpr uint32_t kCopy = 0x82641200;
    for (uint32_t i = 0; i < kEach; ++i) {
      if (!cm::ConstructAddressList(kCopy)) {
        failures.fetch_add(1);
        continue;
      }
      if (cn::CopyRegistryAddresses(kCopy) > kThreads) failures.fetch_add(1);
      cm::DestroyAddressList(kCopy);
      cm::ReleaseTransportPort(kManager, 9);
    }
  });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(failures.load(), 0u);
  EXPECT_EQ(cn::RegistryAddressCount(), 0u);
  EXPECT_EQ(Listed(kHost + 36), (std::vector<std::pair<uint32_t, uint16_t>>{{0x0A000201, 9}}));
  tavo::online::connections::DestroyNetworkHost(kManager);
  RemoveHost();
}

TEST_F(OnlineAddressRegistryTest, ARegistryHoldingItsMostAddressesRefusesTheNextAndStillReleases) {
  const uint32_t a = MakeAddress(0, "udp://address=10.0.0.5;port=0");
  const uint32_t b = MakeAddress(1, "udp://address=10.0.0.6;port=0");
  for (uint32_t i = 0; i < cn::kMaxRegisteredAddresses - 1; ++i)
    ASSERT_TRUE(cn::RegisterRegistryAddress(kRegistrant, a));
  ASSERT_TRUE(cn::RegisterRegistryAddress(kRegistrant, b));
  EXPECT_FALSE(cn::RegisterRegistryAddress(kRegistrant, b));
  EXPECT_EQ(cn::RegistryAddressCount(), cn::kMaxRegisteredAddresses);
  // Addresses outside guest memory are neither registered nor released.
  EXPECT_FALSE(cn::ReleaseRegistryAddress(0));
  EXPECT_FALSE(cn::ReleaseRegistryAddress(0xFFFFFFF0));
  EXPECT_TRUE(cn::ReleaseRegistryAddress(b));
  EXPECT_TRUE(cn::RegisterRegistryAddress(kRegistrant, b));
  EXPECT_EQ(cn::RegistryAddressCount(), cn::kMaxRegisteredAddresses);
}

TEST_F(OnlineAddressRegistryTest, AnEndpointWithOrWithoutOwnerReportsItsAddressToTheRegistry) {
  // A program's service object is the registry in force: its slot 3 is told.
  std::vector<uint32_t> released;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kReleaseDouble,
                                               [&](uint32_t service, uint32_t address) {
                                                 EXPECT_EQ(service, kService);
                                                 released.push_back(address);
                                                 return 1u;
                                               });
  RegisterDouble<uint32_t(uint32_t)>(kSetUpDouble, [](uint32_t) { return 0u; });
  PlantU32(kService, kServiceClass.Table());
  PlantU32(kService + 4, 0);
  ASSERT_TRUE(fn::InstallServiceObject(kService));
  for (uint32_t at = 0; at < 128; at += 4)
    PlantU32(kEndpoint + at, 0);
  cm::ConstructEndpointAddress(kEndpoint + kEndpointAddress);
  PlantU32(kEndpoint + kEndpointOwner, 0);
  PlantU32(kEndpoint + kFirstRegistration, 0x11);
  PlantU32(kEndpoint + kSecondRegistration, 0x22);
  cm::DestroyAddressedEndpoint(kEndpoint);
  EXPECT_EQ(released, std::vector<uint32_t>{kEndpoint + kEndpointAddress});
  EXPECT_EQ(ReadU32(kEndpoint + kFirstRegistration), 0u);
  EXPECT_EQ(ReadU32(kEndpoint + kSecondRegistration), 0u);
}

TEST_F(OnlineAddressRegistryTest, AnEndpointsTeardownTakesItsRegisteredAddressOutOfTheDefault) {
  const uint32_t other = MakeAddress(0, "udp://address=10.0.0.9;port=5");
  for (uint32_t at = 0; at < 128; at += 4)
    PlantU32(kEndpoint + at, 0);
  PlantString(kText, "udp://address=10.0.0.5;port=7");
  cm::ConstructEndpointAddressFromText(kEndpoint + kEndpointAddress, kText);
  ASSERT_TRUE(cn::RegisterRegistryAddress(kRegistrant, kEndpoint + kEndpointAddress));
  ASSERT_TRUE(cn::RegisterRegistryAddress(kRegistrant, other));
  cm::DestroyAddressedEndpoint(kEndpoint);
  EXPECT_EQ(Registered(), (std::vector<std::pair<uint32_t, uint16_t>>{{0x0A000009, 5}}));
}

TEST_F(OnlineAddressRegistryTest, AReleasedPortsAddressFormsLeaveTheHostsAddressList) {
  PlantHost();
  tavo::online::connections::ConstructNetworkHost(kManager);
  constexpr uint16_t kPort = 3074, kOtherPort = 3075;
  // The host publishes 10.0.0.5 and 10.0.0.6 with both ports and 10.0.0.7 with the first.
  uint32_t i = 0;
  for (const char* host : {"10.0.0.5", "10.0.0.6", "10.0.0.7"}) {
    for (const uint16_t port : {kPort, kOtherPort}) {
      if (std::string(host) == "10.0.0.7" && port == kOtherPort) continue;
      cm::AddHostAddressIfNew(
          kHost, MakeAddress(i++, std::string("udp://address=") + host + ";port=0", port));
    }
  }
  // Registered: 10.0.0.5 and 10.0.0.6 (the forms of no port), and one never published.
  for (const char* host : {"10.0.0.5", "10.0.0.6", "10.0.0.8"}) {
    ASSERT_TRUE(cn::RegisterRegistryAddress(
        kRegistrant, MakeAddress(i++, std::string("udp://address=") + host + ";port=0")));
  }
  const std::vector<std::pair<uint32_t, uint16_t>> others{
      {0x0A000005, kOtherPort}, {0x0A000006, kOtherPort}, {0x0A000007, kPort}};

  // A port with two users keeps its socket; its address forms leave all the same.
  for (uint32_t at = 0; at < 320; at += 4)
    PlantU32(kSocket + at, 0);
  PlantU32(kSocket + kUsers, 2);
  PlantU16(kTable, kPort);
  PlantU32(kTable + 4, kSocket);
  PlantU32(kSocketTable, kTable);
  PlantU32(kSocketTable + 4, kTable + 8);
  PlantU32(kSocketTable + 8, kTable + 8);
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, kPort), 1u);
  EXPECT_EQ(ReadU32(kSocket + kUsers), 1u);
  EXPECT_EQ(Listed(kHost + 36), others);
  // The registry keeps its own forms.
  EXPECT_EQ(Registered(), (std::vector<std::pair<uint32_t, uint16_t>>{
                              {0x0A000005, 0}, {0x0A000006, 0}, {0x0A000008, 0}}));

  // A port without a socket only withdraws its forms.
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, kOtherPort), 0u);
  EXPECT_EQ(Listed(kHost + 36), (std::vector<std::pair<uint32_t, uint16_t>>{{0x0A000007, kPort}}));

  PlantU32(kSocketTable + 4, kTable);
  tavo::online::connections::DestroyNetworkHost(kManager);
  RemoveHost();
}

TEST_F(OnlineAddressRegistryTest, WithoutAHostOrWithManyRegisteredAddressesAReleaseStaysSound) {
  tavo::online::connections::ConstructNetworkHost(kManager);
  const uint32_t a = MakeAddress(0, "udp://address=10.0.0.5;port=0");
  ASSERT_TRUE(cn::RegisterRegistryAddress(kRegistrant, a));
  // No service host: nothing to withdraw from.
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, 9), 0u);
  PlantHost();
  cm::AddHostAddressIfNew(kHost, MakeAddress(1, "udp://address=10.0.0.5;port=0", 9));
  cm::AddHostAddressIfNew(kHost, MakeAddress(2, "udp://address=10.0.0.6;port=0", 9));
  while (cn::RegisterRegistryAddress(kRegistrant, a)) {
  }
  EXPECT_EQ(cn::RegistryAddressCount(), cn::kMaxRegisteredAddresses);
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, 9), 0u);
  EXPECT_EQ(Listed(kHost + 36), (std::vector<std::pair<uint32_t, uint16_t>>{{0x0A000006, 9}}));
  tavo::online::connections::DestroyNetworkHost(kManager);
  RemoveHost();
}

TEST_F(OnlineAddressRegistryTest, EveryListedCopyOfAReleasedPortsFormLeavesTheHostsList) {
  // The platform's hooks may hand the host's list entries it holds already: every copy of a
  // withdrawn form leaves, the other address stays.
  tavo::online::connections::ConstructNetworkHost(kManager);
  PlantHost();
  ASSERT_TRUE(cn::RegisterRegistryAddress(kRegistrant,
                                          MakeAddress(0, "udp://address=10.0.0.5;port=0")));
  const uint32_t form = MakeAddress(1, "udp://address=10.0.0.5;port=0", 9);
  const uint32_t other = MakeAddress(2, "udp://address=10.0.0.6;port=0", 9);
  for (const uint32_t address : {form, other, form, form})
    ASSERT_TRUE(cm::AppendAddressCopy(kHost + 36, address));
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, 9), 0u);
  EXPECT_EQ(Listed(kHost + 36), (std::vector<std::pair<uint32_t, uint16_t>>{{0x0A000006, 9}}));
  // A list whose count word says 0xFFFFFFFF (its walks are bounded by the links) still loses the
  // form.
  ASSERT_TRUE(cm::AppendAddressCopy(kHost + 36, form));
  PlantU32(kHost + 40, 0xFFFFFFFF);
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, 9), 0u);
  // The two nodes' true count again, less the removals the count word saw.
  PlantU32(kHost + 40, ReadU32(kHost + 40) - 0xFFFFFFFF + 2);
  EXPECT_EQ(Listed(kHost + 36), (std::vector<std::pair<uint32_t, uint16_t>>{{0x0A000006, 9}}));
  tavo::online::connections::DestroyNetworkHost(kManager);
  RemoveHost();
}

TEST_F(OnlineAddressRegistryTest, TheDefaultLocalAddressTakesItsHostByTheRegistrysEmptiness) {
  struct Seen {
    uint32_t result, argument, host;
    uint16_t port;
    uint32_t peer_id;
  };
  std::vector<Seen> seen;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kOperationDouble, [&](uint32_t object, uint32_t result, uint32_t address, uint32_t argument) {
        EXPECT_EQ(object, kObject);
        seen.push_back({result, argument, ReadU32(cm::GetAddressSocketBlock(address) + 4),
                        cm::GetAddressPort(address), cm::GetAddressPeerId(address)});
        PlantU32(result, 0x00010001);
        return result;
      });
  PlantU32(kObject, kObjectClass.Table());
  ser::SetInstanceShortSetting(4321);
  const uint32_t given = MakeAddress(0, "udp://address=10.1.1.1;port=9;peerid=17");
  const uint32_t local = MakeAddress(1, "udp://address=10.0.0.5;port=0");
  struct Case {
    bool registered;
    uint32_t address;
    uint32_t host;
    uint32_t peer_id;
  };
  const Case cases[] = {
      {false, 0, 0x7F000001, 0},          // empty registry: the default host text
      {false, given, 0x7F000001, 17},     // a given address keeps its parameters
      {true, 0, 0x00000000, 0},           // an address registered: the alternative text
      {true, 0xFFFFFFF0, 0x00000000, 0},  // an address outside guest memory: a default one
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.address);
    if (item.registered && cn::AddressRegistryEmpty()) {
      ASSERT_TRUE(cn::RegisterRegistryAddress(kRegistrant, local));
    }
    seen.clear();
    EXPECT_EQ(cm::ResolveAndForwardAddress(kResult, item.address, kObject, 0x55), kResult);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].result, kResult);
    EXPECT_EQ(seen[0].argument, 0x55u);
    EXPECT_EQ(seen[0].host, item.host);
    EXPECT_EQ(seen[0].port, 4321);
    EXPECT_EQ(seen[0].peer_id, item.peer_id);
  }
  // The given address is left as it was.
  EXPECT_EQ(cm::GetAddressPort(given), 9);
  // The texts are settings; an overlong one is refused.
  EXPECT_TRUE(cm::SetAlternativeHostText("10.9.8.7"));
  EXPECT_FALSE(cm::SetAlternativeHostText(std::string(300, '1')));
  EXPECT_EQ(cm::AlternativeHostText(), "10.9.8.7");
  cm::ResolveAndForwardAddress(kResult, 0, kObject, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].host, 0x0A090807u);
  // Without an object: the generic failure, nothing called.
  EXPECT_EQ(cm::ResolveAndForwardAddress(kResult, 0, 0, 0), kResult);
  EXPECT_EQ(ReadU32(kResult), 0x80010001u);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(OnlineAddressRegistryTest, ARegistrationRunsUnderTheRegistrantsPartLockThroughSlotFour) {
  struct Registration {
    uint32_t service, part, argument;
  };
  std::vector<Registration> calls;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kRegisterDouble, [&](uint32_t service, uint32_t part, uint32_t argument, uint32_t) {
        calls.push_back({service, part, argument});
        return 1u;
      });
  RegisterDouble<uint32_t(uint32_t)>(kSetUpDouble, [](uint32_t) { return 0u; });
  // The default registry first: the address is registered.
  cr::CriticalSectionHolderInit(kObject + cr::kRegistrationPartOffset);
  const uint32_t a = MakeAddress(0, "udp://address=10.0.0.5;port=0");
  cr::RegisterWithAddressRegistry(kObject, a);
  EXPECT_EQ(Registered(), (std::vector<std::pair<uint32_t, uint16_t>>{{0x0A000005, 0}}));
  // A program's service object gets (its registration part, the argument) in slot 4.
  PlantU32(kService, kServiceClass.Table());
  PlantU32(kService + 4, 0);
  ASSERT_TRUE(fn::InstallServiceObject(kService));
  cr::RegisterWithAddressRegistry(kObject, 0x1234);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].service, kService);
  EXPECT_EQ(calls[0].part, kObject + cr::kRegistrationPartOffset);
  EXPECT_EQ(calls[0].argument, 0x1234u);
  cr::CriticalSectionRelease(kObject + cr::kRegistrationPartOffset);
}

}  // namespace
