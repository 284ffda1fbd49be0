// The six small protocols' client proxies: their tables, construction with and without a
// protocol id (the second instance registered in the framework's protocol registry, the first of
// an id kept), clones and destruction.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_protocol_host_fixture.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/client_proxies/small_protocols/service_proxy_methods.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/singleton_access.h"

namespace service_proxies_test {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
using Kind = cp::ServiceProxyClass;

// Literal offsets of the proxy: the count at +4, the protocol id at +24, the target at +56.
constexpr uint32_t kCount = 4, kProtocolId = 24, kFlags = 36, kTarget = 56, kProxySize = 60;
// A counted target double's class and the root's class for the registry's reference.
constexpr uint32_t kReleaseDouble = cp::kServiceProxyMethods.Address(cp::kFirstServiceProxyTestEntry);
// Method addresses are four bytes apart here, so this is the entry right after the first double's
// and the two doubles never share an address.
constexpr uint32_t kRootRelease = kReleaseDouble + 4;
constexpr uint32_t kTargetTable = 0x82910000, kTarget0 = 0x82910100;
constexpr uint32_t kRootTable = 0x82910200;
// A proxy's place of the test's own, and the registry's protocol table word at +8.
constexpr uint32_t kPlacedProxy = 0x82910400, kRegistryProtocolTable = 8;

// Fixture that tracks what a test must give back: proxies to delete, one registry reference to
// release, and a record of releases made on planted targets. Tests that place a proxy at a fixed
// address delete it themselves.
class OnlineServiceProxiesTest : public OnlineProtocolHostTest {
 protected:
  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    // Records the object and leaves its count alone, so a test can tell from the list how often
    // each target was released, and in what order.
    RegisterDouble<void(uint32_t)>(kReleaseDouble, [this](uint32_t object) {
      released_.push_back(object);
    });
    // Only lowers the count at +4. Reaching zero frees nothing, because the root is planted memory
    // and not a heap block.
    RegisterDouble<void(uint32_t)>(kRootRelease, [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) - 1);
    });
    // Slots are four bytes wide, so +8 is slot 2, the release slot; add-ref sits in slot 1 at +4.
    PlantU32(kTargetTable + 8, kReleaseDouble);
    PlantU32(kTarget0, kTargetTable);
    // The registry holds a reference on the root while it exists.
    PlantU32(kRootTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(kRootTable + 8, kRootRelease);
    // The root needs its class before a test acquires the registry, which takes its reference
    // through this table.
    PlantU32(kRoot, kRootTable);
  }
  // Proxies go first, then the registry reference, and the base's teardown comes last because the
  // deletions still call guest methods and the doubles.
  void TearDown() override {
    for (uint32_t proxy : proxies_)
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kEndpointDeleteSlot, proxy, 1);
    // Zero means the test took no reference, as in the tests that run without a registry.
    if (registry_ != 0) on::foundation::RefCountedReleaseCall(registry_);
    OnlineProtocolHostTest::TearDown();
  }
  // Builds a proxy in its own allocated block and hands it to teardown. A test that deletes one
  // earlier must also take it out of `proxies_`, or it is deleted twice.
  uint32_t NewProxy(Kind kind, uint32_t id) {
    const uint32_t proxy = Allocate(kProxySize);
    cp::ConstructServiceProxy(proxy, id, kind);
    proxies_.push_back(proxy);
    return proxy;
  }
  // The object's first word is its class table and each slot is one word, so slot 21 is read at
  // table + 84.
  uint32_t Slot(uint32_t object, uint32_t slot) const { return ReadU32(ReadU32(object) + 4 * slot); }

  uint32_t registry_ = 0;
  std::vector<uint32_t> proxies_;
  std::vector<uint32_t> released_;
};

TEST_F(OnlineServiceProxiesTest, EachClassHasItsTableOverTheServiceClientsShape) {
  // Indexed by the class's number, so the order must follow the enum. A class added to the count
  // needs an entry here too, or `clones[k]` reads past the sixth.
  const uint32_t clones[] = {
      cp::kCloneFlagServiceProxyEntry.kAddress,       cp::kCloneNameListServiceProxyEntry.kAddress,
      cp::kCloneRecordPostServiceProxyEntry.kAddress, cp::kCloneTextPostServiceProxyEntry.kAddress,
      cp::kCloneNamedBufferServiceProxyEntry.kAddress,
      cp::kCloneAddressExchangeServiceProxyEntry.kAddress};
  std::vector<uint32_t> tables;
  for (uint32_t k = 0; k < cp::kServiceProxyClassCount; ++k) {
    const uint32_t proxy = NewProxy(static_cast<Kind>(k), 0);
    EXPECT_EQ(ReadU32(proxy), cp::ServiceProxyTable(static_cast<Kind>(k)));
    EXPECT_EQ(Slot(proxy, 0), cp::kDeleteServiceProtocolClientEntry.kAddress);
    EXPECT_EQ(Slot(proxy, 21), clones[k]);
    EXPECT_EQ(Slot(proxy, 18), cp::kProtocolClientKindEntry.kAddress);
    EXPECT_EQ(Slot(proxy, 20), cp::kProtocolClientConnectionLostEntry.kAddress);
    EXPECT_EQ(ReadU16(proxy + kProtocolId), 0);
    EXPECT_EQ(ReadU32(proxy + kTarget), 0u);
    EXPECT_EQ(ReadU32(proxy + kFlags), 1u);
    EXPECT_EQ(ReadU32(proxy + kCount), 1u);
    // Comparing with every earlier table proves the tables differ pairwise, so no two classes
    // share one even though several of their slots are the same.
    for (uint32_t t : tables) EXPECT_NE(t, ReadU32(proxy));
    tables.push_back(ReadU32(proxy));
  }
}

TEST_F(OnlineServiceProxiesTest, AnIdRegistersASecondInstanceAndTheFirstOfAnIdStays) {
  // The registry has to exist before the proxies are built, since registration happens during
  // construction.
  registry_ = rc::AcquireProtocolRegistry();
  ASSERT_NE(registry_, 0u);
  // Id 0: nothing registered.
  NewProxy(Kind::kFlagService, 0);
  EXPECT_EQ(rc::FindProtocolInRegistry(registry_, 0, 0), 0u);

  const uint32_t first = NewProxy(Kind::kFlagService, cp::kFlagServiceProtocolId);
  EXPECT_EQ(ReadU16(first + kProtocolId), 18);
  // The literal 18, not the constant, is looked up, so a changed constant fails the test.
  const uint32_t registered = rc::FindProtocolInRegistry(registry_, 18, 0);
  ASSERT_NE(registered, 0u);
  // The registry's entry is a separate object, so deleting the caller's proxy does not delete the
  // registered one.
  EXPECT_NE(registered, first);
  EXPECT_EQ(ReadU32(registered), cp::ServiceProxyTable(Kind::kFlagService));
  EXPECT_EQ(ReadU16(registered + kProtocolId), 18);

  // A second proxy of id 18: its instance is deleted, the first entry stays.
  const uint32_t second = NewProxy(Kind::kFlagService, 18);
  // The caller's proxy keeps its id even though the registry already had an entry for it.
  EXPECT_EQ(ReadU16(second + kProtocolId), 18);
  EXPECT_EQ(rc::FindProtocolInRegistry(registry_, 18, 0), registered);

  // Another class under another id gets its own entry, so an existing entry for 18 does not block
  // 10.
  NewProxy(Kind::kNamedBufferService, cp::kNamedBufferServiceProtocolId);
  const uint32_t named = rc::FindProtocolInRegistry(registry_, 10, 0);
  ASSERT_NE(named, 0u);
  EXPECT_EQ(ReadU32(named), cp::ServiceProxyTable(Kind::kNamedBufferService));
}

TEST_F(OnlineServiceProxiesTest, WithoutARegistryAnIdIsSetAndNothingIsRegistered) {
  // Precondition of the test: an existing registry would make the later check on it meaningless.
  ASSERT_EQ(rc::GetProtocolRegistry(), 0u);
  const uint32_t proxy = NewProxy(Kind::kAddressExchangeService, 11);
  EXPECT_EQ(ReadU16(proxy + kProtocolId), 11);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
}

TEST_F(OnlineServiceProxiesTest, ARegistryWithoutItsProtocolTableGetsNoSecondInstance) {
  registry_ = rc::AcquireProtocolRegistry();
  ASSERT_NE(registry_, 0u);
  // Kept so that the table can be put back before the lookup below and before teardown releases
  // the registry.
  const uint32_t table = ReadU32(registry_ + kRegistryProtocolTable);
  ASSERT_NE(table, 0u);
  PlantU32(registry_ + kRegistryProtocolTable, 0);  // as when its block was refused
  auto live = [] { return vdk::heap::ProcessHeap()->Stats().live_blocks; };
  // What a proxy of id 0 takes by itself, against one of id 18: no more (nothing was made that
  // nothing would own).
  cp::ConstructServiceProxy(kPlacedProxy + 0x80, 0, Kind::kFlagService);  // first-use storage
  // Counting starts after one construction has already run, so blocks made only once are not
  // charged to the baseline.
  const auto before_plain = live();
  cp::ConstructServiceProxy(kPlacedProxy + 0x40, 0, Kind::kFlagService);
  const auto plain = live() - before_plain;
  const auto before_id = live();
  cp::ConstructServiceProxy(kPlacedProxy, 18, Kind::kFlagService);
  EXPECT_EQ(ReadU16(kPlacedProxy + kProtocolId), 18);
  // An instance made and then left without an owner would add at least one live block and break
  // this equality.
  EXPECT_EQ(live() - before_id, plain);
  PlantU32(registry_ + kRegistryProtocolTable, table);
  EXPECT_EQ(rc::FindProtocolInRegistry(registry_, 18, 0), 0u);
  // Flag 0 runs the destruction without freeing, since these proxies lie at fixed addresses. They
  // are 0x40 (64) bytes apart, enough for 60 bytes each, and are not in `proxies_`.
  for (uint32_t proxy : {kPlacedProxy, kPlacedProxy + 0x40, kPlacedProxy + 0x80})
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kEndpointDeleteSlot, proxy, 0);
}

TEST_F(OnlineServiceProxiesTest, ASecondInstanceUnderATakenIdIsDeletedAtOnce) {
  registry_ = rc::AcquireProtocolRegistry();
  ASSERT_NE(registry_, 0u);
  auto live = [] { return vdk::heap::ProcessHeap()->Stats().live_blocks; };
  cp::ConstructServiceProxy(kPlacedProxy + 0x80, 11, Kind::kAddressExchangeService);  // takes 11
  const uint32_t registered = rc::FindProtocolInRegistry(registry_, 11, 0);
  ASSERT_NE(registered, 0u);
  // The proxy that took id 11 was built before this point, so its registered instance is outside
  // both measurements.
  const auto before_plain = live();
  cp::ConstructServiceProxy(kPlacedProxy + 0x40, 0, Kind::kAddressExchangeService);
  const auto plain = live() - before_plain;
  // Id 11 again: its instance is made, refused and deleted, so it keeps no more than id 0.
  const auto before_taken = live();
  cp::ConstructServiceProxy(kPlacedProxy, 11, Kind::kAddressExchangeService);
  EXPECT_EQ(live() - before_taken, plain);
  EXPECT_EQ(rc::FindProtocolInRegistry(registry_, 11, 0), registered);
  for (uint32_t proxy : {kPlacedProxy, kPlacedProxy + 0x40, kPlacedProxy + 0x80})
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kEndpointDeleteSlot, proxy, 0);
}

TEST_F(OnlineServiceProxiesTest, ACloneIsANewUnregisteredProxyOfTheClass) {
  // Built with id 0 and given its id and target by hand, so the source differs from a fresh proxy
  // without anything being registered.
  const uint32_t proxy = NewProxy(Kind::kNameListService, 0);
  PlantU16(proxy + kProtocolId, 18);
  PlantU32(proxy + kTarget, kTarget0);
  const uint32_t clone =
      vdk::guest::CallMethod<uint32_t(uint32_t)>(cp::kEndpointCloneSlot, proxy);
  ASSERT_NE(clone, 0u);
  // The clone is a block of its own and is deleted at teardown like its source. Only the source
  // holds the planted target.
  proxies_.push_back(clone);
  EXPECT_NE(clone, proxy);
  EXPECT_EQ(ReadU32(clone), ReadU32(proxy));
  EXPECT_EQ(ReadU16(clone + kProtocolId), 0);
  EXPECT_EQ(ReadU32(clone + kTarget), 0u);
  EXPECT_EQ(ReadU32(clone + kCount), 1u);
}

TEST_F(OnlineServiceProxiesTest, DestructionReleasesATargetOnceAndANullTargetNot) {
  const uint32_t with_target = NewProxy(Kind::kTextPostService, 0);
  PlantU32(with_target + kTarget, kTarget0);
  // This proxy keeps its zero target, so its deletion must add nothing to `released_`.
  NewProxy(Kind::kRecordPostService, 0);
  for (uint32_t proxy : proxies_)
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kEndpointDeleteSlot, proxy, 1);
  // Without this, teardown would delete the same two proxies a second time.
  proxies_.clear();
  EXPECT_EQ(released_, std::vector<uint32_t>{kTarget0});
}

// The id-mapping proxy registers itself the same way (RegisterSecondProxyInstance): id 81 gives a
// second IdMappingProxy in the registry, a second proxy of 81 leaves the first entry.
TEST_F(OnlineServiceProxiesTest, TheIdMappingProxyRegistersASecondInstanceUnderItsId) {
  namespace pt = tavo::online::protocol_types;
  registry_ = rc::AcquireProtocolRegistry();
  ASSERT_NE(registry_, 0u);
  // `NewProxy` builds only the service classes, so this proxy is allocated and tracked by hand;
  // teardown deletes it through the same slot.
  const uint32_t first = Allocate(kProxySize);
  pt::ConstructIdMappingProxy(first, pt::kIdMappingProtocolId);
  proxies_.push_back(first);
  EXPECT_EQ(ReadU16(first + kProtocolId), 81);
  const uint32_t registered = rc::FindProtocolInRegistry(registry_, 81, 0);
  ASSERT_NE(registered, 0u);
  EXPECT_NE(registered, first);
  EXPECT_EQ(ReadU32(registered), pt::IdMappingProxyTable());
  EXPECT_EQ(ReadU16(registered + kProtocolId), 81);
  const uint32_t second = Allocate(kProxySize);
  pt::ConstructIdMappingProxy(second, pt::kIdMappingProtocolId);
  proxies_.push_back(second);
  EXPECT_EQ(rc::FindProtocolInRegistry(registry_, 81, 0), registered);
}

}  // namespace service_proxies_test
