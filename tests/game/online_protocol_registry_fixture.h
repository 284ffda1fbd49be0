// OnlineProtocolRegistryTest: the protocol host fixture with a framework root whose class counts the
// registry's reference, doubles (in the registry objects' test entries) for a recording deleting
// destructor and the kind queries, and helpers that make protocol objects and acquire and release
// the registry. Offsets are literal.
#pragma once

#include <cstdint>
#include <vector>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_protocol_host_fixture.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/remote_calls_object_methods.h"

namespace protocol_registry_test {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;

// Literal offsets. The registry: count, protocol table, built-in server protocol, serving map.
constexpr uint32_t kRegCount = 4, kRegTable = 8, kRegServer = 32, kRegMapHead = 36,
                   kRegMapSize = 40;
// The protocol table: its class, the first map (head, count), the second map.
constexpr uint32_t kTabFirstHead = 4, kTabFirstSize = 8, kTabSecondHead = 12, kTabSecondSize = 16;
// The server protocol: its flag word and its object set's count.
constexpr uint32_t kSpFlags = 36, kSpSetSize = 92;
// A tree node: left, parent, right; its element (u16 id, then the object) at +16.
constexpr uint32_t kNodeLeft = 0, kNodeParent = 4, kNodeRight = 8, kNodeId = 16;

// The doubles of this file: the test entries of the registry's own run.
constexpr uint32_t Double(uint32_t n) {
  return rc::kRegistryObjectMethods.Address(rc::kFirstRegistryObjectTestEntry + n);
}
constexpr uint32_t kDeleteDouble = Double(0), kKindOne = Double(1), kKindZero = Double(2),
                   kKindTwo = Double(3), kRootRelease = Double(4), kAllocHook = Double(5),
                   kReleaseHook = Double(6), kHeldRelease = Double(7), kHostRelease = Double(8),
                   kObserverNotice = Double(9);
constexpr uint32_t kRootTable = 0x82930000;
constexpr uint32_t kObjectTables = 0x82931000;  // 0x100 apart

class OnlineProtocolRegistryTest : public OnlineProtocolHostTest {
 protected:
  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteDouble,
                                                 [this](uint32_t object, uint32_t flags) {
                                                   deleted_.push_back(object);
                                                   return cp::DeletePeerProtocolClient(object, flags);
                                                 });
    RegisterDouble<uint32_t(uint32_t)>(kKindOne, [](uint32_t) { return 1u; });
    RegisterDouble<uint32_t(uint32_t)>(kKindZero, [](uint32_t) { return 0u; });
    RegisterDouble<uint32_t(uint32_t)>(kKindTwo, [](uint32_t) { return 2u; });
    RegisterDouble<void(uint32_t)>(kRootRelease, [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) - 1);
    });
    // The registry holds a reference on the root while it exists.
    PlantU32(kRootTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(kRootTable + 8, kRootRelease);
    PlantU32(kRoot, kRootTable);
  }
  void TearDown() override {
    if (registry_ != 0) on::foundation::RefCountedReleaseCall(registry_);
    OnlineProtocolHostTest::TearDown();
  }

  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  // A peer-shaped protocol object of `id` whose kind query answers `kind` (0, 1 or 2) and whose
  // deleting destructor records it; freed by its deletion (the table owns it once registered).
  uint32_t NewObject(uint16_t id, uint32_t kind) {
    const uint32_t object = Allocate(kEndpointSize);
    cp::ConstructPeerProtocolClient(object, 1);
    PlantU16(object + kEpProtocolId, id);
    const uint32_t table = kObjectTables + 0x100 * next_object_table_++;
    PlantTableCopy(table, cp::PeerProtocolClientTable(), kEndpointSlots);
    PlantU32(table, kDeleteDouble);
    PlantU32(table + 4 * 18, kind == 1 ? kKindOne : kind == 2 ? kKindTwo : kKindZero);
    PlantU32(object, table);
    return object;
  }
  uint32_t Acquire() {
    registry_ = rc::AcquireProtocolRegistry();
    EXPECT_NE(registry_, 0u);
    return registry_;
  }
  uint32_t Table() const { return ReadU32(registry_ + kRegTable); }
  // Gives the test's reference back: the registry goes.
  void Release() {
    on::foundation::RefCountedReleaseCall(registry_);
    registry_ = 0;
  }

  uint32_t registry_ = 0;
  uint32_t next_object_table_ = 0;
  std::vector<uint32_t> deleted_;
};

}  // namespace protocol_registry_test
