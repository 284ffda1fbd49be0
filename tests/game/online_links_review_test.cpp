// The link layer against damaged records and hostile peers: delivery queues whose links cycle,
// leave guest memory or count far more entries than they hold; relayed packets with forged sizes,
// storage outside guest memory and headers naming peers nobody knows; condition blocks at their
// limits; and the datagram socket's teardown order as the allocator sees it.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_allocation_hooks.h"
#include "game/online_net_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/links/address_mapping.h"
#include "online/serialisation/links/condition_queues.h"
#include "online/serialisation/links/datagram_socket.h"
#include "online/serialisation/links/delivery_queue.h"
#include "online/serialisation/links/packet_relay.h"
#include "online/serialisation/links/serialisation_links_records.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace net = vdk::net;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// The damaged cases point links, storage and condition blocks here. The two table-driven tests
// that use it against links and packets first assert that guest memory does not hold the bytes, so
// a changed memory layout fails loudly instead of making the cases meaningless.
constexpr uint32_t kForeign = 0x9F000000;  // no guest memory here

// --- Delivery queues with damaged links -----------------------------------------------------

constexpr uint32_t kQueue = 0x82640000;  // a 12-byte base queue: table, head, count
// The list part of the queue: the functions that take a list get this address, with the head
// node's pointer at +0 and the entry count at +4.
constexpr uint32_t kList = kQueue + 4;
constexpr uint32_t kItem = 0x82640040;    // addressed object: buffer, 32 address bytes
constexpr uint32_t kResult = 0x82640080;  // a peeked copy
constexpr uint32_t kBuffer = 0x82640100;  // the item's 20-byte buffer
constexpr uint32_t kNodeA = 0x82640200;   // 56-byte nodes planted by the cases
constexpr uint32_t kNodeB = 0x82640300;
// A node is two links (8 bytes), then the entry: buffer pointer at +8, 32 address bytes from +12
// to +43, four bytes of padding, and the 64-bit due time at +48, which gives 56 bytes.
constexpr uint32_t kNodeDue = 48;

class OnlineLinksReviewQueueTest : public OnlineTest {
 protected:
  // Gives every case a buffer with one reference and an item that points at it. The item itself
  // adds no reference, so a count of 1 later means that no queue holds the buffer.
  void SetUp() override {
    OnlineTest::SetUp();
    PlantPooledBuffer(kBuffer, 0x82641000, 100, 1024);
    PlantU32(kItem, kBuffer);
    PlantU16(kItem + 4, 2);
    PlantU16(kItem + 6, 1000);
    PlantU32(kItem + 8, 0x0A000001);
    for (uint32_t b = 12; b < 36; b += 4) PlantU32(kItem + b, 0);
  }

};

// A free function, so that the captureless lambdas in the damage table can call it.
void Put32(uint32_t at, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(at) = value;
}

// A node {next, prev, entry of the item's buffer due at `due`} in the case's own memory.
void PlantNode(uint32_t node, uint32_t next, uint32_t prev, uint64_t due) {
  Put32(node, next);
  Put32(node + 4, prev);
  Put32(node + 8, kBuffer);
  for (uint32_t b = 12; b < kNodeDue; b += 4) Put32(node + b, 0);
  vdk::guest::At<vdk::be_u64>(node + kNodeDue) = due;
}

// How the planted list is damaged. `head` is the list's own head node.
struct DamagedList {
  const char* name;
  // A plain function pointer, so a damage routine captures nothing and learns the list's own head
  // only through its argument, as that node is allocated anew for each case.
  void (*plant)(uint32_t head);
};

// Each row builds a sound empty queue, damages its links and then runs the whole life of the list:
// insert, due check, peek, pop, destroy. An unbounded walk would show as a hang, a followed bad
// link as a crash, and a wrong release as a changed count or changed node bytes.
TEST_F(OnlineLinksReviewQueueTest, DamagedListsNeitherLoopNorCrashNorFreeWhatIsNotTheirs) {
  const DamagedList cases[] = {
      {"a node whose prev names itself, a count of 2^32 - 1",
       [](uint32_t head) {
         // Going forward, this node leads back to the head; going backward, it leads to itself for
         // good. The huge count offers no practical limit to a walk that trusts it.
         PlantNode(kNodeA, head, kNodeA, 1000);
         Put32(head, kNodeA);
         Put32(head + 4, kNodeA);
         Put32(kList + 4, 0xFFFFFFFF);
       }},
      {"two nodes linked to each other in a ring that skips the head",
       [](uint32_t head) {
         // The head points into the ring, but neither node points back, so a walk that ends only
         // on meeting the head would go round forever in both directions.
         PlantNode(kNodeA, kNodeB, kNodeB, 1000);
         PlantNode(kNodeB, kNodeA, kNodeA, 1000);
         Put32(head, kNodeB);
         Put32(head + 4, kNodeB);
         Put32(kList + 4, 0xFFFFFFFF);
       }},
      {"the head's links leave guest memory",
       [](uint32_t head) {
         Put32(head, kForeign);
         Put32(head + 4, kForeign);
         Put32(kList + 4, 1);
       }},
      {"the first node's next leaves guest memory",
       [](uint32_t head) {
         // Only the forward direction is broken here, as prev still names the head. The next row
         // mirrors it, so a check made in just one direction passes one row and fails the other.
         PlantNode(kNodeA, kForeign, head, 1000);
         Put32(head, kNodeA);
         Put32(head + 4, kNodeA);
         Put32(kList + 4, 1);
       }},
      {"the last node's prev leaves guest memory",
       [](uint32_t head) {
         PlantNode(kNodeA, head, kForeign, 1000);
         Put32(head, kNodeA);
         Put32(head + 4, kNodeA);
         Put32(kList + 4, 1);
       }},
  };
  ASSERT_FALSE(vdk::guest::HoldsBytes(kForeign, 8));
  for (const DamagedList& c : cases) {
    SCOPED_TRACE(c.name);
    se::ConstructDelayedPacketQueue(kQueue);
    const uint32_t head = ReadU32(kList);
    ASSERT_NE(head, 0u);
    c.plant(head);
    // Taken after the damage is planted, so the comparison at the end covers the links, the entry
    // and the due time of both nodes. In rows that do not plant the second node it simply holds
    // whatever was there before.
    const std::vector<uint8_t> a = ReadBytes(kNodeA, 56), b = ReadBytes(kNodeB, 56);

    // The planted entries are due at 1000, so a search from the tail for the place of time 5
    // cannot stop early at one of them; it has to follow the damaged links.
    se::DeliveryQueueInsert(kList, kItem, 5);
    EXPECT_EQ(ReferenceCount(kBuffer), 1u);  // refused: no reference kept
    // The latest possible time makes any reachable entry due, so false means that the list offers
    // no entry at all, not that its entry is still waiting.
    EXPECT_FALSE(se::DeliveryQueueFrontDue(kList, ~uint64_t{0}));
    se::DeliveryQueuePeekFront(kResult, kList);
    EXPECT_EQ(ReadU32(kResult), 0u);
    se::DeliveryQueuePopFront(kList);
    se::DestroyDelayedPacketQueue(kQueue);  // the head goes back, the planted nodes stay
    EXPECT_EQ(ReadU32(kList), 0u);
    EXPECT_EQ(ReferenceCount(kBuffer), 1u);
    EXPECT_EQ(ReadBytes(kNodeA, 56), a);
    EXPECT_EQ(ReadBytes(kNodeB, 56), b);
  }
}

// Here the damage is in the list's own pointer rather than in a node. Clear and destroy must work
// without reading a head, and must leave both pointer and count at zero.
TEST_F(OnlineLinksReviewQueueTest, AHeadOutsideGuestMemoryIsForgottenNotFreed) {
  se::ConstructDelayedPacketQueue(kQueue);
  const uint32_t head = ReadU32(kList);
  PlantU32(kList, kForeign);
  PlantU32(kList + 4, 3);
  se::DeliveryQueueInsert(kList, kItem, 5);
  EXPECT_EQ(ReferenceCount(kBuffer), 1u);
  EXPECT_FALSE(se::DeliveryQueueFrontDue(kList, ~uint64_t{0}));
  se::DeliveryQueueClear(kList);
  se::DestroyDelayedPacketQueue(kQueue);
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  // The real head node was never touched, and the count is zero by now, so the queue is a valid
  // empty one again. Without this step nothing would point at the allocated node and it could not
  // be given back.
  PlantU32(kList, head);  // the case's own head back, given back as usual
  se::DestroyDelayedPacketQueue(kQueue);
  EXPECT_EQ(ReadU32(kList), 0u);
}

// A list that is sound but counts one entry too many: the walks stop at the head, the entry
// goes in and every real node goes back.
TEST_F(OnlineLinksReviewQueueTest, AnOvercountedSoundListStillOrdersAndEmpties) {
  se::ConstructDelayedPacketQueue(kQueue);
  se::DeliveryQueueInsert(kList, kItem, 20);
  PlantU32(kList + 4, 50);
  se::DeliveryQueueInsert(kList, kItem, 10);
  // One planted reference plus one for each of the two queued entries. Destroying the queue must
  // drop exactly those two, which brings the count back to 1.
  EXPECT_EQ(ReferenceCount(kBuffer), 3u);
  // Two steps: the list names its head node, and the head's next names the first entry. The entry
  // due at 10 went in last but must stand before the one due at 20.
  const uint32_t first = ReadU32(ReadU32(kList));
  EXPECT_EQ(ReadU64(first + kNodeDue), 10u);
  EXPECT_EQ(ReadU64(ReadU32(first) + kNodeDue), 20u);
  se::DestroyDelayedPacketQueue(kQueue);
  EXPECT_EQ(ReferenceCount(kBuffer), 1u);
}

// --- Condition blocks at their limits -------------------------------------------------------

constexpr uint32_t kConditions = 0x82640400;

// One row for a single packet through one stage. Bandwidth is in bits per second and times are in
// milliseconds, so sending takes size x 8000 / bandwidth: 10 bytes at 8000 bits per second take 10
// ms.
struct ConditionCase {
  const char* name;
  uint32_t bandwidth;
  int32_t latency;
  float loss;
  uint32_t size, capacity;
  uint64_t time;
  bool queued;
  uint64_t due, free_at;  // the entry's due time and (bandwidth stage) the free-at after it
};

// The rows pick values where a narrow or unchecked calculation would wrap. In the first,
// 0xFFFFFFFF x 8000 is 34,359,738,360,000 ms, far beyond 32 bits; in the smallest-latency row, a
// time of 0 minus 2^31 must stop at 0 instead of becoming a huge unsigned due time.
TEST_F(OnlineLinksReviewQueueTest, ConditionBlocksAtTheirLimitsGiveBoundedTimes) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const ConditionCase cases[] = {
      // size above a huge capacity: 0xFFFFFFFF x 8000 / 1 ms in 64 bits
      {"one bit per second, a 4 GB buffer", 1, 0, 0.0f, 0xFFFFFFFF, 0xFFFFFFFF, 7, true, 7,
       7 + 0xFFFFFFFFull * 8000},
      {"a size above the capacity counts the capacity", 8000, 0, 0.0f, 0xFFFFFFFF, 10, 0, true,
       0, 10},
      {"zero bytes take no time", 8000, 0, 0.0f, 0, 1024, 3, true, 3, 3},
      {"the largest latency", 0xFFFFFFFF, std::numeric_limits<int32_t>::max(), 0.0f, 1, 1, 5,
       true, 5 + 0x7FFFFFFFull, 0},
      {"the smallest latency at time 0 gives 0", 0xFFFFFFFF,
       std::numeric_limits<int32_t>::min(), 0.0f, 1, 1, 0, true, 0, 0},
      {"a loss of NaN drops nothing", 0xFFFFFFFF, 0, kNan, 1, 1, 9, true, 9, 0},
      {"a negative loss drops nothing", 0xFFFFFFFF, 0, -1.0f, 1, 1, 9, true, 9, 0},
      {"an infinite loss drops everything", 0xFFFFFFFF, 0, kInf, 1, 1, 9, false, 0, 0},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Field offsets in the condition block: bandwidth at +12, latency at +16 and loss at +24.
    PlantU32(kConditions + 12, c.bandwidth);
    PlantU32(kConditions + 16, static_cast<uint32_t>(c.latency));
    PlantU32(kConditions + 20, 0);
    PlantFloat(kConditions + 24, c.loss);
    PlantPooledBuffer(kBuffer, 0x82641000, c.size, c.capacity);
    // Rows with neither latency nor loss test the bandwidth stage, the others the latency and loss
    // stage. NaN compares unequal to zero, so the NaN row goes to the second stage as it must.
    const bool bandwidth_stage = c.latency == 0 && c.loss == 0.0f;
    if (bandwidth_stage) {
      // The line starts free at 0, so no row's packet waits for an earlier one: it is due at its
      // own time, and only the free-at moves on by the sending time.
      se::ConstructBandwidthQueue(kQueue, kConditions, 0);
      se::EnqueueThroughBandwidth(kQueue, kItem, c.time);
      EXPECT_EQ(ReadU64(kQueue + 16), c.free_at);
    } else {
      se::ConstructLatencyLossQueue(kQueue, kConditions);
      se::EnqueueWithLatencyLoss(kQueue, kItem, c.time);
    }
    EXPECT_EQ(ReadU32(kList + 4), c.queued ? 1u : 0u);
    if (c.queued) {
      // Reads through list, head node and first node. It is done only when an entry is expected,
      // since in an empty list there is no node with a due time to read.
      EXPECT_EQ(ReadU64(ReadU32(ReadU32(kList)) + kNodeDue), c.due);
    }
    se::DestroyDelayedPacketQueue(kQueue);
    EXPECT_EQ(ReferenceCount(kBuffer), 1u);
  }
}

// Queues built on no conditions (null, or a block outside guest memory): neither stage takes the
// packet, and the caller keeps its reference.
TEST_F(OnlineLinksReviewQueueTest, QueuesOnMissingConditionsTakeNoPacket) {
  // The third block starts 8 bytes before the foreign address, so its bandwidth field at +12 lies
  // 4 bytes past it. Checking only the start of a block would not be enough.
  for (const uint32_t conditions : {0u, kForeign, kForeign - 8}) {
    SCOPED_TRACE(conditions);
    se::ConstructBandwidthQueue(kQueue, conditions, 40);
    se::EnqueueThroughBandwidth(kQueue, kItem, 100);
    EXPECT_EQ(ReadU32(kList + 4), 0u);
    // The initial free-at of 40 must survive: a packet that was not taken at time 100 must not
    // occupy the line either.
    EXPECT_EQ(ReadU64(kQueue + 16), 40u);
    se::DestroyDelayedPacketQueue(kQueue);
    se::ConstructLatencyLossQueue(kQueue, conditions);
    se::EnqueueWithLatencyLoss(kQueue, kItem, 100);
    EXPECT_EQ(ReadU32(kList + 4), 0u);
    se::DestroyDelayedPacketQueue(kQueue);
    EXPECT_EQ(ReferenceCount(kBuffer), 1u);
  }
}

// --- The datagram socket's teardown as the allocator sees it --------------------------------

constexpr uint32_t kSocket = 0x82650000;  // a 288-byte datagram socket
constexpr uint32_t kSet = 0x82650200;     // its operation set
constexpr uint32_t kHost = 0x82658000;    // the network host's fields
// Each line is 40 bytes: a 24-byte bandwidth queue whose free-at ends it, then a latency queue.
// The receive line at 248 therefore ends at 288, the end of the socket. Every queue keeps its head
// pointer at +4.
constexpr uint32_t kSendOperation = 168, kReceiveOperation = 172, kSendLine = 208,
                   kReceiveLine = 248, kLatencyMember = 24;

class OnlineLinksReviewTeardownTest : public FrameworkHooksTest {};

// Released in this order: the first registration (taken first), the second; then pair B's
// latency and bandwidth members' heads, then pair A's.
TEST_F(OnlineLinksReviewTeardownTest, TheSocketGoesBackRegistrationsFirstThenPairBThenPairA) {
  RegisterHooks(kPbAllocHook, kPbReleaseHook);
  cr::SocketOperationSetInit(kSet);
  for (const uint32_t at : {kHost + offsetof(se::NetworkHostLinkFields, conditions_a),
                            kHost + offsetof(se::NetworkHostLinkFields, conditions_b)}) {
    for (uint32_t b = 0; b < 28; b += 4) PlantU32(at + b, 0);
    PlantU32(at + 12, se::kUnlimitedBandwidth);
  }
  InstallHooks();
  se::ConstructDatagramSocket(kSocket, kSet, 0, kHost);
  const uint32_t first = ReadU32(kSocket + kSendOperation);
  const uint32_t second = ReadU32(kSocket + kReceiveOperation);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  // The pointers are collected while the socket is still alive, because teardown may clear the
  // fields they are read from.
  const std::vector<std::pair<uint32_t, uint32_t>> expected{
      {first, 3},
      {second, 3},
      {ReadU32(kSocket + kReceiveLine + kLatencyMember + 4), 7},
      {ReadU32(kSocket + kReceiveLine + 4), 7},
      {ReadU32(kSocket + kSendLine + kLatencyMember + 4), 7},
      {ReadU32(kSocket + kSendLine + 4), 7},
  };
  // Drops whatever was released during construction, so that only the teardown is compared.
  releases_.clear();
  se::DestroyDatagramSocket(kSocket);
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  for (const auto& [block, pointer, category] : releases_) {
    for (const auto& e : expected) {
      // Releases of other blocks are ignored, but the order and category recorded are those really
      // seen. A block released twice appears twice and makes the comparison fail.
      if (e.first == pointer) seen.emplace_back(pointer, category);
    }
  }
  EXPECT_EQ(seen, expected);
  // Comes after the socket, whose two registrations were made with this set and have to be given
  // back first.
  cr::SocketOperationSetDestroy(kSet);
}

// --- The relay against hostile packets ------------------------------------------------------

constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kSockets);
constexpr uint32_t kSendAddress = kRun.Address(54), kDeliverAddress = kRun.Address(55),
                   kMappingAddress = kRun.Address(56);
// The double fills only slots 7, 8 and 9 of the host's method table: send, deliver and mapping.
// The relay reaches the test's lambdas through these.
constexpr std::array<uint32_t, 10> kHostSlots{0, 0, 0, 0, 0, 0, 0,
                                              kSendAddress, kDeliverAddress, kMappingAddress};
constinit const fn::FrameworkClass kHostDoubleClass{"ReviewHostDouble", kHostSlots};

constexpr uint32_t kRelayHost = 0x82660000;
constexpr uint32_t kMapping = 0x82661000;
constexpr uint32_t kRelay = 0x82661040;
constexpr uint32_t kPacket = 0x82661100;   // 240 bytes
constexpr uint32_t kPayload = 0x82661200;  // 20-byte buffer
constexpr uint32_t kBlocks = 0x82661300;   // 32-byte address blocks
constexpr uint32_t kPayloadData = 0x82670000;  // up to 64 KB
// Offsets in the packet of the payload buffer's pointer and of the address block; in an address
// block the IPv4 address is at +4.
constexpr uint32_t kPacketPayload = 36, kPacketAddress = 40;
// The one address the resolver gives out. In a packet header it marks the port as a virtual one,
// to be looked up in the mapping table.
constexpr uint32_t kFixedHost = 0x7F000042;
constexpr uint32_t kKnownPeer = 0x0A000030;  // registered at virtual port 9
constexpr uint32_t kSender = 0x0A000040;

// Answers every name with the same address, so the cases depend on no real name lookup.
class FixedHostResolver final : public net::HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string&) override {
    return std::vector<uint32_t>{kFixedHost};
  }
};

// Builds a real relay and mapping table around a host made of zeroed memory and three doubles. The
// send and deliver doubles record what the relay passes on, and the cases compare those records.
class OnlineLinksReviewRelayTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    net::SetHostResolver(std::make_shared<FixedHostResolver>());
    // Zeroing comes first, since the method table pointer and both meters lie inside this block
    // and would be wiped by a later pass.
    for (uint32_t b = 0; b < 0x800; b += 4) PlantU32(kRelayHost + b, 0);
    PlantU32(kRelayHost, kHostDoubleClass.Table());
    cr::RateMeterRestart(kRelayHost + se::kHostDatagramsSentMeter, 0, 1000);
    cr::RateMeterRestart(kRelayHost + se::kHostBitsSentMeter, 0, 1000);
    ASSERT_TRUE(se::AddressMappingTableInit(kMapping, 0, 0));
    se::PacketRelayInit(kRelay, kRelayHost, 1, 0);
    PlantAddress(kBlocks, kKnownPeer, 1);
    for (uint32_t b = 16; b < 32; b += 4) PlantU32(kBlocks + b, 0);
    se::RegisterMappedAddress(kMapping, 9, kBlocks);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t)>(
        kSendAddress, [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t packet,
                             uint32_t) {
          // The payload is copied during the call, because each row plants its bytes over the same
          // storage.
          const uint32_t buffer = ReadU32(packet + kPacketPayload);
          sent_.push_back({ReadU32(packet + kPacketAddress + 4),
                           ReadBytes(ReadU32(buffer + kPooledBufferData),
                                     ReadU32(buffer + kPooledBufferSize))});
          return 0u;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDeliverAddress, [this](uint32_t, uint32_t, uint32_t buffer, uint32_t sender) {
          delivered_.push_back({ReadU32(sender + 4),
                                ReadBytes(ReadU32(buffer + kPooledBufferData),
                                          ReadU32(buffer + kPooledBufferSize))});
          return accept_ ? 1u : 0u;
        });
    RegisterDouble<uint32_t(uint32_t)>(kMappingAddress, [](uint32_t) { return kMapping; });
  }

  void TearDown() override {
    // The relay goes before the mapping table, which it reaches through the host, so it never
    // outlives a table it could ask for.
    se::PacketRelayDestroy(kRelay);
    se::DestroyAddressMappingTable(kMapping);
    OnlineNetTest::TearDown();
  }

  struct Seen {
    uint32_t address;
    std::vector<uint8_t> bytes;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> sent_, delivered_;
  bool accept_ = true;
};

// The header of address:port, then `count` bytes 0, 1, 2 ...
std::vector<uint8_t> Headed(uint32_t address, uint16_t port, uint32_t count) {
  std::vector<uint8_t> out{static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                           static_cast<uint8_t>(address >> 16),
                           static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(port),
                           static_cast<uint8_t>(port >> 8)};
  for (uint32_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(i));
  return out;
}

struct HostileCase {
  const char* name;
  uint8_t type;  // the packet's type byte (flags above the low three bits kept)
  uint32_t from;
  std::vector<uint8_t> bytes;
  uint32_t data, size, capacity;  // 0: the planted bytes' own (data at kPayloadData)
  bool accept;
  bool handled;
  size_t sent, delivered;
  uint32_t sent_bytes;  // the forwarded payload's size (header included)
};

// Rows vary the forged header fields, the destination and the type. `seven` is 6 header bytes plus
// 7 of data, so 13 is the most that may be carried from it, whether the size or the capacity is
// the forged value.
TEST_F(OnlineLinksReviewRelayTest, HostilePacketsAreRefusedOrCarriedWithinTheirBytes) {
  const std::vector<uint8_t> seven = Headed(kKnownPeer, 1, 7);
  const HostileCase cases[] = {
      {"no bytes", 0, kSender, {}, 0, 0, 0, true, false, 0, 0, 0},
      {"a size of 20 over storage outside guest memory", 0, kSender, seven, kForeign, 20, 20,
       true, false, 0, 0, 0},
      {"a size of 2^32 - 1 cut to the capacity", 0, kSender, seven, 0, 0xFFFFFFFF, 13, true,
       true, 1, 0, 13},
      {"a capacity of 2^32 - 1 over 13 bytes", 0, kSender, seven, 0, 13, 0xFFFFFFFF, true, true,
       1, 0, 13},
      {"a size running off guest memory's end", 0, kSender, seven, kForeign - 10, 20, 20, true,
       false, 0, 0, 0},
      {"back to its sender, whom nobody knows", 0, kSender, Headed(kSender, 2, 7), 0, 0, 0, true,
       false, 0, 0, 0},
      {"to 0.0.0.0 port 0", 0, kSender, Headed(0, 0, 7), 0, 0, 0, true, false, 0, 0, 0},
      {"to a virtual port nobody registered", 0, kSender, Headed(kFixedHost, 0, 7), 0, 0, 0,
       true, false, 0, 0, 0},
      {"to the broadcast address", 0, kSender, Headed(0xFFFFFFFF, 0xFFFF, 7), 0, 0, 0, true,
       false, 0, 0, 0},
      {"type 7 is forwarded like type 0", 7, kSender, seven, 0, 0, 0, true, true, 1, 0, 13},
      {"type 2 with high flag bits is delivered", 0x12, kSender, seven, 0, 0, 0, true, true, 0,
       1, 0},
      {"type 2 naming its own sender is delivered, not recorded", 2, kSender,
       Headed(kSender, 2, 7), 0, 0, 0, true, true, 0, 1, 0},
      {"type 2 the host refuses", 2, kSender, seven, 0, 0, 0, false, false, 0, 1, 0},
      {"64 KB to a known peer, carried whole", 0, kSender, Headed(kKnownPeer, 1, 65530), 0, 0, 0,
       true, true, 1, 0, 65536},
  };
  ASSERT_FALSE(vdk::guest::HoldsBytes(kForeign - 10, 20));
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    delivered_.clear();
    accept_ = c.accept;
    const uint32_t count = static_cast<uint32_t>(c.bytes.size());
    PlantPooledBuffer(kPayload, kPayloadData, count, count, c.bytes);
    // The overrides follow the planting, so the storage keeps its true bytes while the buffer's
    // header lies about them. A zero in the row leaves the true value in place.
    if (c.data != 0) PlantU32(kPayload + kPooledBufferData, c.data);
    if (c.size != 0) PlantU32(kPayload + kPooledBufferSize, c.size);
    if (c.capacity != 0) PlantU32(kPayload + kPooledBufferCapacity, c.capacity);
    // The type byte is split into its low three bits and the flags above them: 0x12 gives type 2
    // with flag 0x10.
    cr::NetPacketInit(kPacket, 0, c.type & 7, c.type & 0xF8, kPayload);
    fn::RefCountedAddRefCall(kPacket);  // the test's own reference
    PlantAddress(kPacket + kPacketAddress, c.from, 2);
    const std::vector<uint8_t> before = ReadBytes(kPayloadData, count);

    EXPECT_EQ(se::RelayDatagram(kRelay, 0, 0, kPacket), c.handled);
    // The packet holds two references before the call. A handled packet costs the caller's one and
    // leaves 1; a refused one leaves both, so the caller still owns its reference. The extra
    // reference keeps the packet alive for this check.
    EXPECT_EQ(ReferenceCount(kPacket), c.handled ? 1u : 2u);
    EXPECT_EQ(ReadBytes(kPayloadData, count), before);  // the peer's bytes are only read
    ASSERT_EQ(sent_.size(), c.sent);
    ASSERT_EQ(delivered_.size(), c.delivered);
    if (c.sent != 0) {
      EXPECT_EQ(sent_[0].address, kKnownPeer);
      EXPECT_EQ(sent_[0].bytes.size(), c.sent_bytes);
      // Only the bytes after the six of the header are compared with the input, so the check says
      // nothing about what the forwarded header holds.
      EXPECT_EQ(std::vector<uint8_t>(sent_[0].bytes.begin() + 6, sent_[0].bytes.end()),
                std::vector<uint8_t>(c.bytes.begin() + 6, c.bytes.begin() + c.sent_bytes));
    }
    if (c.delivered != 0) {
      EXPECT_EQ(delivered_[0].bytes, std::vector<uint8_t>(c.bytes.begin() + 6, c.bytes.end()));
    }
    // The sender never became a peer reached through itself.
    PlantAddress(kBlocks + 64, kSender, 2);
    // Looked up after every row, since all rows share one relay and an entry recorded by one would
    // linger into the next. The trace then names the row that caused it.
    EXPECT_FALSE(se::RelayTableLookup(kRelay + 8, kBlocks + 64, 0));
  }
}

// A packet whose payload link leaves guest memory is refused and keeps its reference.
TEST_F(OnlineLinksReviewRelayTest, APayloadLinkOutsideGuestMemoryIsRefused) {
  const std::vector<uint8_t> bytes = Headed(kKnownPeer, 1, 7);
  PlantPooledBuffer(kPayload, kPayloadData, 13, 13, bytes);
  cr::NetPacketInit(kPacket, 0, 0, 0, kPayload);
  fn::RefCountedAddRefCall(kPacket);  // the test's own reference
  // The link is replaced after the packet is set up, so everything else about the packet stays
  // valid and the link alone must cause the refusal.
  PlantU32(kPacket + kPacketPayload, kForeign);
  EXPECT_FALSE(se::RelayDatagram(kRelay, 0, 0, kPacket));
  EXPECT_EQ(ReferenceCount(kPacket), 2u);
  EXPECT_TRUE(sent_.empty());
  PlantU32(kPacket + kPacketPayload, kPayload);  // the same packet with its payload is carried
  // Succeeding now shows that the refusal changed nothing in the packet, and the one reference
  // that the refusal left alone is taken here.
  EXPECT_TRUE(se::RelayDatagram(kRelay, 0, 0, kPacket));
  EXPECT_EQ(ReferenceCount(kPacket), 1u);
  ASSERT_EQ(sent_.size(), 1u);
}

// Real addresses order by their IPv4 address and then their port: one host's two ports are two
// peers, in the mapping table and in the relay table alike.
TEST_F(OnlineLinksReviewRelayTest, OneHostsTwoPortsAreTwoPeers) {
  const uint32_t a = kBlocks + 32, b = kBlocks + 64, c = kBlocks + 96, out = kBlocks + 128;
  for (const uint32_t at : {a, b, c}) {
    for (uint32_t i = 16; i < 32; i += 4) PlantU32(at + i, 0);
  }
  PlantAddress(a, 0x0A000050, 4000);
  PlantAddress(b, 0x0A000050, 4001);
  PlantAddress(c, 0x0A000050, 4002);
  se::RegisterMappedAddress(kMapping, 7, a);
  se::RegisterMappedAddress(kMapping, 8, b);
  PlantU16(out, 0);
  ASSERT_TRUE(se::LookupPortByAddress(kMapping, a, out));
  EXPECT_EQ(ReadU16(out), 7u);
  ASSERT_TRUE(se::LookupPortByAddress(kMapping, b, out));
  EXPECT_EQ(ReadU16(out), 8u);
  EXPECT_FALSE(se::LookupPortByAddress(kMapping, c, out));

  PlantAddress(out, 0x0A0000AA, 1);
  // Only the first port gets a relay entry, so finding the second would mean that the relay table
  // compares the IPv4 address alone. The output block is reused here as the address the peer is
  // paired with.
  se::RegisterRelayPair(kRelay + 8, a, out, 0);
  EXPECT_TRUE(se::RelayTableLookup(kRelay + 8, a, 0));
  EXPECT_FALSE(se::RelayTableLookup(kRelay + 8, b, 0));
}

}  // namespace
