// The network host's base part: its construction and teardown, the attached items, the port
// handlers registered in its table under ((class << 4) | handler) and the holder that keeps its
// embedded handler registered only while enabled.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connections/network_host/connections_host_records.h"
#include "online/connections/network_host/network_host.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/containers/container_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"

namespace {

namespace cn = tavo::online::connections;

// Host fields: setting word, flag, conditions A and B (bandwidth +12, latency +16, jitter +20,
// loss +24 in each), the registry {first, last, end}, self, host word, short value, the item list.
constexpr uint32_t kSetting = 4, kFlag = 8, kConditionsA = 1472, kConditionsB = 1500;
// The registry's three words lie at +1528, +1532 and +1536: first entry, end of the used entries,
// end of the room. The host's pointer to itself follows directly.
constexpr uint32_t kRegistry = 1528, kSelf = 1540, kHostWord = 1544, kShort = 1548;
constexpr uint32_t kItems = 1552;
// Handler fields: class number, host, handler number; the holder's host, enabled, registered.
constexpr uint32_t kClass = 4, kHandlerHost = 8, kNumber = 12;
// A holder is a handler with more fields behind it: its own host word at +16, apart from the
// handler's at +8, and then the two state bytes.
constexpr uint32_t kHolderHost = 16, kEnabled = 20, kRegistered = 21;

constexpr uint32_t kHost = 0x82600000;
constexpr uint32_t kOtherHost = 0x82601000;
constexpr uint32_t kHandlers = 0x82602000;  // 32 bytes apart
// A registration pair: primary tree {head, count}, ordered tree, the ordered keys {first, last,
// end}.
constexpr uint32_t kClientPair = 0x82603000;
// Offsets within the pair: the primary tree's count at +4, the ordered tree from +8 with its count
// at +12, and the key vector from +16.
constexpr uint32_t kClientPrimaryCount = 4, kClientOrderedCount = 12, kClientOrder = 16;

// The spacing of 32 bytes leaves room for a holder, whose last field used here is the byte at +21.
uint32_t Handler(uint32_t i) {
  return kHandlers + 32 * i;
}

class OnlineNetworkHostTest : public OnlineTest {
 protected:
  // Reads the key byte of each 8-byte entry up to the end of the used ones, not to the end of the
  // room. The keys are given in table order, which the registry keeps ascending.
  std::vector<uint8_t> Keys(uint32_t host) {
    std::vector<uint8_t> keys;
    const uint32_t last = ReadU32(host + kRegistry + 4);
    for (uint32_t at = ReadU32(host + kRegistry); at < last; at += 8)
      keys.push_back(ReadU8(at));
    return keys;
  }
  uint32_t Registered(uint32_t host, uint8_t key) {
    // Gives 0 when no entry has the key, so a comparison with 0 checks that a key is absent.
    return cn::FindStreamByPort(host + kRegistry, key);
  }
  // Sets up a holder by hand, disabled and unregistered. Both state bytes start at 0 so that the
  // first enabling is a real change.
  void PlantHolder(uint32_t holder, uint32_t class_number, uint32_t host) {
    PlantU32(holder + kClass, class_number);
    PlantU32(holder + kHolderHost, host);
    PlantU8(holder + kEnabled, 0);
    PlantU8(holder + kRegistered, 0);
  }
};

TEST_F(OnlineNetworkHostTest, ANewHostHasUnlimitedLinksAnEmptyRegistryAndItself) {
  cn::ConstructNetworkHost(kHost);
  EXPECT_NE(ReadU32(kHost), 0u);
  EXPECT_EQ(ReadU32(kHost + kSetting), 1000u);
  EXPECT_EQ(ReadU8(kHost + kFlag), 0);
  for (const uint32_t block : {kConditionsA, kConditionsB}) {
    EXPECT_NE(ReadU32(kHost + block), 0u);
    EXPECT_EQ(ReadU8(kHost + block + 4), 0);
    EXPECT_EQ(ReadU32(kHost + block + 8), 0u);
    // The bandwidth limit is the largest 32-bit number, which stands for no limit. Latency, jitter
    // and loss start at zero.
    EXPECT_EQ(ReadU32(kHost + block + 12), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(kHost + block + 16), 0u);
    EXPECT_EQ(ReadU32(kHost + block + 20), 0u);
    EXPECT_EQ(ReadFloat(kHost + block + 24), 0.0f);
  }
  // Two classes for the two blocks.
  EXPECT_NE(ReadU32(kHost + kConditionsA), ReadU32(kHost + kConditionsB));
  const uint32_t first = ReadU32(kHost + kRegistry);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(ReadU32(kHost + kRegistry + 4), first);
  // Room for 16 entries, 128 bytes, is set aside at construction although none is used yet: first
  // and last are equal.
  EXPECT_EQ(ReadU32(kHost + kRegistry + 8) - first, 16u * 8u);
  EXPECT_EQ(ReadU32(kHost + kSelf), kHost);
  EXPECT_EQ(ReadU32(kHost + kHostWord), 0u);
  EXPECT_EQ(ReadU16(kHost + kShort), 0);
  // An empty item list still has a head node; only its count is 0.
  EXPECT_NE(ReadU32(kHost + kItems), 0u);
  EXPECT_EQ(ReadU32(kHost + kItems + 4), 0u);
  cn::SetNetworkHostWord(kHost, 0x1234);
  EXPECT_EQ(ReadU32(kHost + kHostWord), 0x1234u);
  cn::DestroyNetworkHost(kHost);
  // The teardown also clears the words that led to the freed storage, so registry and list read as
  // absent.
  EXPECT_EQ(ReadU32(kHost + kRegistry), 0u);
  EXPECT_EQ(ReadU32(kHost + kItems), 0u);
  // The blocks began with two different tables. Their destructors step both back to one common
  // base table, so the words are now equal.
  EXPECT_EQ(ReadU32(kHost + kConditionsA), ReadU32(kHost + kConditionsB));
}

TEST_F(OnlineNetworkHostTest, AnItemIsListedOnceAndOnlyAListedItemIsRemoved) {
  cn::ConstructNetworkHost(kHost);
  struct Step {
    bool add;
    uint32_t item;
    bool result;
    uint32_t count;
  };
  // A second 0x10 is refused and the count stays 2; 0x30 was never listed, so its removal fails;
  // once removed, 0x10 can be listed again. The items are plain numbers, since the list only
  // compares them.
  const Step steps[] = {{true, 0x10, true, 1},   {true, 0x20, true, 2},  {true, 0x10, false, 2},
                        {false, 0x30, false, 2}, {false, 0x10, true, 1}, {false, 0x10, false, 1},
                        {true, 0x10, true, 2},   {false, 0x20, true, 1}};
  for (const Step& step : steps) {
    const bool result = step.add ? cn::AddNetworkHostListItem(kHost, step.item)
                                 : cn::RemoveNetworkHostListItem(kHost, step.item);
    EXPECT_EQ(result, step.result) << step.add << " " << step.item;
    EXPECT_EQ(ReadU32(kHost + kItems + 4), step.count);
  }
  // One item, 0x10, is still listed here, so the teardown is also tried on a list that is not
  // empty.
  cn::DestroyNetworkHost(kHost);
}

TEST_F(OnlineNetworkHostTest, HandlersRegisterUnderTheirKeyOnceAndTheHostLetsThemLive) {
  cn::ConstructNetworkHost(kHost);
  // Class 5 and handler number 1 give the key (5 << 4) | 1 = 0x51.
  cn::ConstructPortHandler(Handler(0), 5, 1, kHost);
  cn::ConstructPortHandler(Handler(1), 5, 1, kHost);  // the same key: left unregistered
  cn::ConstructPortHandler(Handler(2), 3, 1, kHost);
  // Class 5 was registered before class 3, yet 0x31 comes first: entries are placed by key, not by
  // arrival.
  EXPECT_EQ(Keys(kHost), (std::vector<uint8_t>{0x31, 0x51}));
  EXPECT_EQ(Registered(kHost, 0x51), Handler(0));
  // The handler that was turned away still records its host, class and number. Its destructor
  // builds the same key 0x51 from them, which is how it comes to remove the other handler's entry.
  EXPECT_EQ(ReadU32(Handler(1) + kHandlerHost), kHost);
  EXPECT_EQ(ReadU32(Handler(1) + kClass), 5u);
  EXPECT_EQ(ReadU8(Handler(1) + kNumber), 1);
  // Destroying either of the two removes the single entry.
  cn::DestroyPortHandler(Handler(1));
  EXPECT_EQ(Keys(kHost), (std::vector<uint8_t>{0x31}));
  EXPECT_EQ(ReadU32(Handler(1)), cn::PortHandlerBaseTable());
  // Adds the key 0x91, so the host is destroyed with two handlers still registered.
  cn::ConstructPortHandler(Handler(3), 9, 1, kHost);
  const uint32_t table = cn::PortHandlerTable();
  cn::DestroyNetworkHost(kHost);
  EXPECT_EQ(ReadU32(kHost + kRegistry), 0u);
  // The handlers are untouched.
  EXPECT_EQ(ReadU32(Handler(2)), table);
  EXPECT_EQ(ReadU32(Handler(3)), table);
  // The handler still names the host that has been torn down: the host does not tell its handlers
  // that it has gone. The test leaves both handlers undestroyed for that reason.
  EXPECT_EQ(ReadU32(Handler(3) + kHandlerHost), kHost);
}

TEST_F(OnlineNetworkHostTest, ADamagedRegistryDoesNotHoldTheHostsDestruction) {
  cn::ConstructNetworkHost(kHost);
  // Keys out of order: the first cannot be found, so it can never be removed.
  const uint32_t first = ReadU32(kHost + kRegistry);
  // The key is the entry's first byte, which in big-endian guest memory is the top byte of the
  // word. The two entries therefore have the keys 0x20 and 0x10, the wrong way round for a search
  // that relies on ascending keys.
  PlantU32(first, 0x20000000);
  PlantU32(first + 4, Handler(0));
  PlantU32(first + 8, 0x10000000);
  PlantU32(first + 12, Handler(1));
  // Moves the end of the used entries past both planted ones: 2 * 8 = 16 bytes.
  PlantU32(kHost + kRegistry + 4, first + 16);
  // A teardown that removed the first entry by key until none was left would never finish here, as
  // that removal keeps failing. Returning at all is the main thing tested.
  cn::DestroyNetworkHost(kHost);
  EXPECT_EQ(ReadU32(kHost + kRegistry), 0u);
  EXPECT_EQ(ReadU32(kHost + kRegistry + 4), 0u);
}

TEST_F(OnlineNetworkHostTest, TheBasesDeletingDestructorTearsItDownAndFreesItOnlyWithBitZero) {
  namespace cr = tavo::online::core_runtime;
  const uint32_t alloc_hook = tavo::online::MethodRun(49, tavo::online::MethodGroup::kDiagnostics)
                                  .Address(60);
  // The next entry of the same run, 4 bytes on, so the two hooks have different addresses.
  const uint32_t release_hook = alloc_hook + 4;
  std::vector<uint32_t> released;
  // The allocation double hands out ordinary heap memory of the total size asked for, so blocks
  // made while the hook is set can be given to Free in the release double.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      alloc_hook, [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t) {
        return vdk::crt::Malloc(total);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      release_hook, [&released](uint32_t block, uint32_t, uint32_t) {
        // Noted before it is freed, so the order of the releases can be checked afterwards.
        released.push_back(block);
        vdk::crt::Free(block);
      });
  // Both hooks are set before the host is built, so that its registry and list storage is taken
  // and given back through the same pair.
  cr::SetFrameworkAllocHook(alloc_hook);
  cr::SetFrameworkReleaseHook(release_hook);
  // Slot 0 of the base's class, as a deleting caller reaches it.
  const auto delete_base = [](uint32_t host, uint32_t flags) {
    return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, host, flags);
  };
  cn::ConstructNetworkHost(kHost);
  // This host lies at a fixed address and was not allocated, so only flag 0 is right for it.
  EXPECT_EQ(delete_base(kHost, 0), kHost);
  EXPECT_EQ(ReadU32(kHost + kRegistry), 0u);
  EXPECT_EQ(ReadU32(kHost + kItems), 0u);
  // The teardown may release the host's own storage through the hook, so the list need not be
  // empty. What must not appear at its end is the host itself.
  EXPECT_TRUE(released.empty() || released.back() != cr::BlockFromUserPointer(kHost));
  // The second host comes from the framework allocator, so flag 1 has a real block to give back.
  const uint32_t host = cr::FrameworkAllocate(sizeof(cn::NetworkHost),
                                              cr::AllocationCategory::kObject);
  ASSERT_NE(host, 0u);
  cn::ConstructNetworkHost(host);
  // Forgets earlier releases, so what follows belongs to this deletion alone.
  released.clear();
  EXPECT_EQ(delete_base(host, 1), host);
  ASSERT_FALSE(released.empty());
  // The host's block must be the last one released: its members are torn down through it first.
  // The hook sees the start of the block, which is worked out here from the address the host was
  // used by.
  EXPECT_EQ(released.back(), cr::BlockFromUserPointer(host));
  // The doubles write into a vector local to this test, so the hooks must be taken out before it
  // ends.
  cr::SetFrameworkAllocHook(0);
  cr::SetFrameworkReleaseHook(0);
}

TEST_F(OnlineNetworkHostTest, AHandlerWithoutAnyHostStaysUnregistered) {
  cn::ConstructPortHandler(Handler(0), 5, 1, 0);  // no service object either
  EXPECT_EQ(ReadU32(Handler(0) + kHandlerHost), 0u);
  EXPECT_EQ(ReadU32(Handler(0)), cn::PortHandlerTable());
  // With no host there is no registry to search, and the destructor must still finish and step the
  // table back.
  cn::DestroyPortHandler(Handler(0));
  EXPECT_EQ(ReadU32(Handler(0)), cn::PortHandlerBaseTable());
}

TEST_F(OnlineNetworkHostTest, ARecordLeavesTheRegistryOnceAndLosesItsHandlerNumber) {
  cn::ConstructNetworkHost(kHost);
  // Class 6 with number 3 gives the key 0x63. The number is needed again to find the entry on
  // removal.
  cn::ConstructPortHandler(Handler(0), 6, 3, kHost);
  EXPECT_EQ(Keys(kHost), (std::vector<uint8_t>{0x63}));
  EXPECT_TRUE(cn::UnregisterCompositeIdRecord(Handler(0)));
  // A successful removal sets the number to 0, so the record no longer describes an entry.
  EXPECT_EQ(ReadU8(Handler(0) + kNumber), 0);
  EXPECT_TRUE(Keys(kHost).empty());
  // The number is put back so that the second call looks for 0x63 again. It then fails because the
  // entry is gone, and a failed removal leaves the number alone.
  PlantU8(Handler(0) + kNumber, 3);
  EXPECT_FALSE(cn::UnregisterCompositeIdRecord(Handler(0)));
  EXPECT_EQ(ReadU8(Handler(0) + kNumber), 3);
  // A null host is answered with false and is not read.
  EXPECT_FALSE(cn::RemoveHandlerFromNetworkHost(0, 6, 3));
  cn::DestroyNetworkHost(kHost);
}

TEST_F(OnlineNetworkHostTest, AHolderIsRegisteredWhileEnabledAndFollowsItsHost) {
  cn::ConstructNetworkHost(kHost);
  cn::ConstructNetworkHost(kOtherHost);
  const uint32_t holder = Handler(0);
  PlantHolder(holder, 7, kHost);
  struct Step {
    int enable;     // -1: no change of the enabled byte
    uint32_t host;  // 0: no change of host
    uint8_t registered;
    uint32_t in_host, in_other;  // the entry of key 0x71 in each host
  };
  // The key is 0x71: class 7, number 1. In the third step the enabled holder changes host, so its
  // entry leaves the first host and appears in the other. In the sixth it changes host while
  // disabled, which registers nothing; the enabling after it then uses the new host.
  const Step steps[] = {
      {1, 0, 1, holder, 0},
      // Enabled twice: still registered (a second registration would fail on its own key).
      {1, 0, 1, holder, 0},
      {-1, kOtherHost, 1, 0, holder},
      {0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},
      {-1, kHost, 0, 0, 0},
      {1, 0, 1, holder, 0},
  };
  for (const Step& step : steps) {
    // A step changes either the enabled byte or the host, never both, so each result can be put
    // down to one call.
    if (step.enable >= 0) cn::SetPortHandlerEnabled(holder, static_cast<uint8_t>(step.enable));
    if (step.host != 0) cn::SetPortHandlerHost(holder, step.host);
    EXPECT_EQ(ReadU8(holder + kRegistered), step.registered);
    EXPECT_EQ(Registered(kHost, 0x71), step.in_host);
    EXPECT_EQ(Registered(kOtherHost, 0x71), step.in_other);
  }
  // A stale registered byte with no entry to remove: disabling removes nothing, the byte stays 1.
  cn::SetPortHandlerEnabled(holder, 0);
  // The last step left the holder registered, so this disabling does remove an entry and clears
  // the byte. The next lines can then plant a byte that has no entry behind it.
  EXPECT_EQ(ReadU8(holder + kRegistered), 0);
  PlantU8(holder + kRegistered, 1);
  cn::SetPortHandlerEnabled(holder, 0);
  // The byte is cleared only by a removal that succeeds, so here it goes on saying registered
  // although the host has no entry.
  EXPECT_EQ(ReadU8(holder + kRegistered), 1);
  EXPECT_EQ(Registered(kHost, 0x71), 0u);
  cn::DestroyNetworkHost(kHost);
  cn::DestroyNetworkHost(kOtherHost);
}

class OnlineClientRegistriesTest : public OnlineTest {
 protected:
  void TearDown() override {
    // The pair is no object with a destructor of its own, so its two trees and the key vector are
    // released one by one, before the base fixture takes its environment down.
    tavo::online::collections::ContainerTreeDestroy(kClientPair);
    tavo::online::collections::ContainerTreeDestroy(kClientPair + 8);
    tavo::online::containers::ContainerVectorRelease(kClientPair + kClientOrder);
    OnlineTest::TearDown();
  }
  std::vector<uint32_t> Order() {
    std::vector<uint32_t> keys;
    // The keys are plain 4-byte words in the order they were registered, not sorted.
    for (uint32_t at = ReadU32(kClientPair + kClientOrder);
         at < ReadU32(kClientPair + kClientOrder + 4); at += 4) {
      keys.push_back(ReadU32(at));
    }
    return keys;
  }
};

TEST_F(OnlineClientRegistriesTest, TheFirstOfAKeyIsFoundAndEveryRegistrationKeepsItsKey) {
  // One key has its top bit set and is registered before the small one, so an order vector that
  // was sorted, as signed or unsigned numbers, could not pass for the order of arrival in all
  // three places.
  cn::AddOrderedRegistration(kClientPair, 0x80000001, 0xA0);
  cn::AddOrderedRegistration(kClientPair, 7, 0xB0);
  cn::AddOrderedRegistration(kClientPair, 0x80000001, 0xC0);
  EXPECT_EQ(cn::FindOrderedRegistration(kClientPair, 0x80000001), 0xA0u);
  EXPECT_EQ(cn::FindOrderedRegistration(kClientPair, 7), 0xB0u);
  EXPECT_EQ(cn::FindOrderedRegistration(kClientPair, 8), 0u);
  // The repeated key is kept as an entry of its own, although a search answers with the first
  // object, 0xA0.
  EXPECT_EQ(ReadU32(kClientPair + kClientOrderedCount), 3u);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{0x80000001, 7, 0x80000001}));
  // The ordered registrations leave the primary tree empty: the two trees of a pair are filled
  // separately.
  EXPECT_EQ(ReadU32(kClientPair + kClientPrimaryCount), 0u);
}

TEST_F(OnlineClientRegistriesTest, RemovalTakesOnlyTheFirstEqualPair) {
  struct Step {
    uint32_t key, object;
    bool removed;
    uint32_t count, found;  // entries left, the object FindPrimaryRegistration(5) answers
  };
  cn::AddPrimaryRegistration(kClientPair, 5, 0x10);
  cn::AddPrimaryRegistration(kClientPair, 5, 0x20);
  cn::AddPrimaryRegistration(kClientPair, 5, 0x10);
  // Key and object must both match: (5, 0x30) and (6, 0x10) remove nothing. Removing (5, 0x10)
  // takes the first of the two equal pairs, so 0x20 is found next; once that is gone too, the last
  // 0x10 is found.
  const Step steps[] = {{5, 0x30, false, 3, 0x10}, {6, 0x10, false, 3, 0x10},
                        {5, 0x10, true, 2, 0x20},  {5, 0x20, true, 1, 0x10},
                        {5, 0x10, true, 0, 0},     {5, 0x10, false, 0, 0}};
  for (const Step& step : steps) {
    EXPECT_EQ(cn::RemovePrimaryRegistration(kClientPair, step.key, step.object), step.removed);
    EXPECT_EQ(ReadU32(kClientPair + kClientPrimaryCount), step.count);
    EXPECT_EQ(cn::FindPrimaryRegistration(kClientPair, 5), step.found);
  }
}

// Doubles of the channel's slots 19 and 20 and a listener's slot 19: the last entries of the
// host's run.
constexpr vdk::own::Block kRun = tavo::online::MethodRun(49, tavo::online::MethodGroup::kSockets);
// Each double needs an address of its own in the run, since the calls are told apart by the
// address they arrive at.
constexpr uint32_t kDetach = kRun.Address(61), kDetached = kRun.Address(62);
constexpr uint32_t kNotice = kRun.Address(63);
// The array runs to slot 20, the highest one called, and the slots not named stay 0. The test can
// therefore only use methods that call slots 19 and 20.
constexpr std::array<uint32_t, 21> kChannelSlots = [] {
  std::array<uint32_t, 21> slots{};
  slots[19] = kDetach;
  slots[20] = kDetached;
  return slots;
}();
// A listener is called through slot 19 alone, so its table ends there.
constexpr std::array<uint32_t, 20> kListenerSlots = [] {
  std::array<uint32_t, 20> slots{};
  slots[19] = kNotice;
  return slots;
}();
constinit const tavo::online::foundation::FrameworkClass kChannelDouble{"ChannelDouble",
                                                                        kChannelSlots};
constinit const tavo::online::foundation::FrameworkClass kListenerDouble{"ListenerDouble",
                                                                         kListenerSlots};
// Channel fields: kind +4, host +8, handler number +12, the listener list +32.
constexpr uint32_t kChannel = 0x82604000, kListenerObjects = 0x82604100, kWord = 0x82604200;

TEST_F(OnlineNetworkHostTest, ADetachedChannelLeavesItsHostAndTellsItselfAndItsListeners) {
  std::vector<std::string> calls;
  // Each double notes its call in one shared list, so the order across channel and listeners can
  // be compared as a whole.
  RegisterDouble<void(uint32_t)>(
      kDetach, [&](uint32_t c) { calls.push_back("detach " + std::to_string(c == kChannel)); });
  RegisterDouble<void(uint32_t)>(
      kDetached, [&](uint32_t c) { calls.push_back("detached " + std::to_string(c == kChannel)); });
  RegisterDouble<void(uint32_t, uint32_t)>(kNotice, [&](uint32_t l, uint32_t a) {
    // The objects lie 16 bytes apart, so their distance from the first, divided by 16, gives the
    // listener's index.
    calls.push_back("listener " + std::to_string((l - kListenerObjects) / 16) + " " +
                    std::to_string(a));
  });
  cn::ConstructNetworkHost(kHost);
  // The channel is put together by hand with just the fields used here: table, kind, host, handler
  // number and, further down, the listener list.
  PlantU32(kChannel, kChannelDouble.Table());
  PlantU32(kChannel + 4, 2);
  PlantU32(kChannel + 8, kHost);
  // Number 0 asks for a free one.
  PlantU8(kChannel + 12, 0);
  ASSERT_TRUE(cn::RegisterStreamPort(kHost + kRegistry, kChannel, 0, kChannel + 12));
  // The number chosen is written back through the pointer passed in. The first one given is 15, so
  // with kind 2 the key is (2 << 4) | 15 = 0x2F.
  EXPECT_EQ(ReadU8(kChannel + 12), 15);
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(kChannel + 32));
  for (uint32_t i = 0; i < 2; ++i) {
    PlantU32(kListenerObjects + 16 * i, kListenerDouble.Table());
    // One word serves both listeners in turn. That works because the insertion copies the 4 bytes
    // into the list.
    PlantU32(kWord, kListenerObjects + 16 * i);
    // Inserting in front of the head of the ring puts the new entry at the end, so the listeners
    // are told in the order they were added.
    tavo::online::collections::ContainerListInsert(kChannel + 32, ReadU32(kChannel + 32), kWord, 4);
  }
  EXPECT_TRUE(cn::DetachPacketChannel(kChannel));
  EXPECT_TRUE(Keys(kHost).empty());
  // The number is given up with the entry, so the channel no longer refers to a place in the
  // registry.
  EXPECT_EQ(ReadU8(kChannel + 12), 0);
  // The order matters: the channel's slot 19 runs first, then each listener with the value 4, and
  // the channel's slot 20 last, after every listener has been told.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"detach 1", "listener 0 4", "listener 1 4", "detached 1"}));
  // Detaching again removes nothing and still tells everyone.
  calls.clear();
  EXPECT_TRUE(cn::DetachPacketChannel(kChannel));
  // Two calls on the channel and one for each of the two listeners. The answer is still true, so
  // it does not say whether an entry was removed.
  EXPECT_EQ(calls.size(), 4u);
  tavo::online::collections::ContainerListDestroy(kChannel + 32);
  cn::DestroyNetworkHost(kHost);
}

}  // namespace
