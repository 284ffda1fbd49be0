// Meters, registered statistics and the receive reorder buffer under damaged records and
// hostile sequence numbers: a record listed more than once leaves the registry whole when it is
// destroyed; walks over looping, cut or forged registry lists and reorder maps end; every
// sequence number a peer can send is kept or dropped by its wrap-around distance alone.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_records_fixture.h"
#include "online/collections/container_lists.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/serialisation/statistics/registered_statistics.h"
#include "online/serialisation/messages/reorder_buffer.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/strings/registries/registry_walks.h"

namespace {

namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;
namespace col = tavo::online::collections;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// --- Registered statistics --------------------------------------------------------------------

constexpr uint32_t kRecords = 0x82600000;  // 72-byte records, 128 apart
constexpr uint32_t kResult = 0x82610000;   // a linked list the queries make
constexpr uint32_t kNameRef = 0x82610020;  // a FrameworkString word
constexpr uint32_t kSerialOffset = 64;
constexpr uint32_t kListOffset = 20;  // the registry's list: head node, count
constexpr uint32_t kUnreadable = 0xFFFFFFF0;
constexpr uint32_t kUnmapped = 0x90000000;  // guest addresses no test commits

class OnlineMetersReviewStatisticsTest : public OnlineRecordsTest {
 protected:
  static uint32_t Record(uint32_t n) { return kRecords + 128 * n; }
  uint32_t Serial(uint32_t n) const { return ReadU32(Record(n) + kSerialOffset); }
  static uint32_t List() { return se::GetStatisticRegistry() + kListOffset; }
  // The nodes of the registry's list, front to back (at most 64, stopping at a null link).
  std::vector<uint32_t> Nodes() const {
    std::vector<uint32_t> nodes;
    const uint32_t head = ReadU32(List());
    for (uint32_t node = ReadU32(head); node != head && node != 0 && nodes.size() < 64;
         node = ReadU32(node))
      nodes.push_back(node);
    return nodes;
  }
  std::vector<uint32_t> Listed() const {
    std::vector<uint32_t> records;
    for (uint32_t node : Nodes())
      records.push_back(ReadU32(node + 8));
    return records;
  }
  std::vector<uint32_t> ResultValues() const {
    std::vector<uint32_t> values;
    const uint32_t head = ReadU32(kResult);
    for (uint32_t node = ReadU32(head); node != head && values.size() < 64; node = ReadU32(node))
      values.push_back(ReadU32(node + 8));
    return values;
  }

  void SetUp() override {
    OnlineRecordsTest::SetUp();
    counter_.emplace();
  }
  void TearDown() override {
    counter_.reset();
    OnlineRecordsTest::TearDown();
  }
  std::optional<DrivenCounter> counter_;
};

// The registry may list a record more than once (an add of an address already listed); the
// destruction takes out every entry naming it, wherever they lie, and leaves the others in order.
TEST_F(OnlineMetersReviewStatisticsTest, DestroyingARecordListedTwiceLeavesNoEntryOfIt) {
  struct Case {
    const char* what;
    std::vector<uint32_t> adds;  // record numbers added again after the three are built
    uint32_t destroyed;
    std::vector<uint32_t> left;  // record numbers listed afterwards
  };
  const Case cases[] = {
      {"twice at the end", {2}, 2, {0, 1}},
      {"twice, apart", {0}, 0, {1, 2}},
      {"three times", {1, 1}, 1, {0, 2}},
      {"twice each", {0, 1, 2}, 1, {0, 2, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t n = 0; n < 3; ++n)
      se::RegisteredStatisticInit(Record(n), Text(n, "stat"), 0);
    const uint32_t registry = se::GetStatisticRegistry();
    for (uint32_t n : c.adds)
      ASSERT_TRUE(se::StatisticRegistryAdd(registry, Record(n)));
    se::RegisteredStatisticDestroy(Record(c.destroyed));
    std::vector<uint32_t> want;
    for (uint32_t n : c.left)
      want.push_back(Record(n));
    EXPECT_EQ(Listed(), want);
    EXPECT_EQ(ReadU32(List() + 4), want.size());
    // Nothing found any more by the destroyed record's serial.
    EXPECT_EQ(se::FindStatisticBySerial(Serial(c.destroyed)), 0u);
    for (uint32_t n = 0; n < 3; ++n)
      if (n != c.destroyed) se::RegisteredStatisticDestroy(Record(n));
    EXPECT_TRUE(Listed().empty());
  }
}

// The registry's lock is held where its list gains a node: registration enters it twice (its own
// critical section around the add, which enters it again), the listings once while they fill the
// lists they hand back (made before the lock).
TEST_F(OnlineMetersReviewStatisticsTest, RegistryNodesAreMadeInsideTheRegistryLock) {
  const uint32_t registry = se::GetStatisticRegistry();
  const uint32_t section = ReadU32(registry);
  ASSERT_NE(section, 0u);
  constexpr uint32_t kRecursion = 20;  // the critical section's count of the owner's entries
  std::vector<uint32_t> depths;        // at each container allocation
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAllocHook,
      [this, section, &depths](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t category) {
        if (category == 7) depths.push_back(ReadU32(section + kRecursion));
        return vdk::crt::Malloc(total);
      });
  se::RegisteredStatisticInit(Record(0), Text(0, "stat"), 0);
  EXPECT_EQ(depths, (std::vector<uint32_t>{2}));
  depths.clear();
  se::ListStatisticSerials(kResult);
  EXPECT_EQ(depths, (std::vector<uint32_t>{0, 1}));
  col::ContainerListDestroy(kResult);
  depths.clear();
  PlantU32(kNameRef, Text(1, "stat"));
  se::CollectRegisteredByName(kResult, kNameRef);
  EXPECT_EQ(depths, (std::vector<uint32_t>{0, 1}));
  col::ContainerListDestroy(kResult);
  depths.clear();
  EXPECT_TRUE(se::StatisticRegistryAdd(registry, Record(1)));
  EXPECT_EQ(depths, (std::vector<uint32_t>{1}));
  EXPECT_EQ(ReadU32(section + kRecursion), 0u);
  se::RegisteredStatisticDestroy(Record(0));
  for (uint32_t node : Nodes())
    if (ReadU32(node + 8) == Record(1)) col::ContainerListErase(List(), node);
}

// Damage planted in the registry's list of three records; every walk of the registry ends, finds
// only records it reached through readable nodes, and destroys nothing it should not.
TEST_F(OnlineMetersReviewStatisticsTest, WalksOverADamagedRegistryEnd) {
  enum Damage {
    kLoop,
    kLoopUnderForgedCount,
    kNullLink,
    kUnreadableRecord,
    kForgedCount,
    kNoHead,
    kForeignNext,
    kForeignFirst,
    kForeignHead
  };
  struct Case {
    const char* what;
    Damage damage;
    std::vector<uint32_t> serials;  // record numbers whose serials are listed
    bool may_repeat = false;        // a loop is seen within a few nodes of its start
  };
  const Case cases[] = {
      {"the last node links back to the second", kLoop, {0, 1, 2}},
      {"a loop under a forged count", kLoopUnderForgedCount, {0, 1, 2}, true},
      {"the second node's next is null", kNullLink, {0, 1}},
      {"the second node names unreadable bytes", kUnreadableRecord, {0}},
      {"a count in the billions", kForgedCount, {0, 1, 2}},
      {"the list has no head node", kNoHead, {}},
      {"the second node links to memory that is not there", kForeignNext, {0, 1}},
      {"the head node links to memory that is not there", kForeignFirst, {}},
      {"the head node is memory that is not there", kForeignHead, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t n = 0; n < 3; ++n)
      se::RegisteredStatisticInit(Record(n), Text(n, "stat"), 0);
    const std::vector<uint32_t> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    const uint32_t head = ReadU32(List());
    const uint32_t saved_next = ReadU32(nodes[2]), saved_null = ReadU32(nodes[1]);
    switch (c.damage) {
      case kLoop:
        PlantU32(nodes[2], nodes[1]);
        break;
      case kLoopUnderForgedCount:
        PlantU32(nodes[2], nodes[1]);
        PlantU32(List() + 4, 0xFFFFFFFF);
        break;
      case kNullLink:
        PlantU32(nodes[1], 0);
        break;
      case kUnreadableRecord:
        PlantU32(nodes[1] + 8, kUnreadable);
        break;
      case kForgedCount:
        PlantU32(List() + 4, 0xFFFFFFFF);
        break;
      case kNoHead:
        PlantU32(List(), 0);
        break;
      case kForeignNext:
        PlantU32(nodes[1], kUnmapped);
        break;
      case kForeignFirst:
        PlantU32(head, kUnmapped);
        break;
      case kForeignHead:
        PlantU32(List(), kUnmapped);
        break;
    }
    se::ListStatisticSerials(kResult);
    std::vector<uint32_t> want;
    for (uint32_t n : c.serials)
      want.push_back(Serial(n));
    const std::vector<uint32_t> listed = ResultValues();
    ASSERT_GE(listed.size(), want.size());
    EXPECT_EQ(std::vector<uint32_t>(listed.begin(), listed.begin() + want.size()), want);
    EXPECT_LE(listed.size(), c.may_repeat ? 2 * want.size() : want.size());
    col::ContainerListDestroy(kResult);
    PlantU32(kNameRef, Text(9, "stat"));
    se::CollectRegisteredByName(kResult, kNameRef);
    EXPECT_GE(ResultValues().size(), want.size());
    EXPECT_LE(ResultValues().size(), c.may_repeat ? 2 * want.size() : want.size());
    col::ContainerListDestroy(kResult);
    EXPECT_EQ(se::FindStatisticBySerial(Serial(2) + 100), 0u);
    // Destruction through the damaged list ends too.
    se::RegisteredStatisticDestroy(Record(0));
    // The damage mended, so the case leaves a registry the next one can use.
    switch (c.damage) {
      case kLoop:
      case kLoopUnderForgedCount:
        PlantU32(nodes[2], saved_next);
        break;
      case kNullLink:
        PlantU32(nodes[1], saved_null);
        break;
      case kUnreadableRecord:
        PlantU32(nodes[1] + 8, Record(1));
        break;
      case kForgedCount:
        break;
      case kNoHead:
      case kForeignHead:
        PlantU32(List(), head);
        break;
      case kForeignNext:
        PlantU32(nodes[1], saved_null);
        break;
      case kForeignFirst:
        PlantU32(head, nodes[0]);
        break;
    }
    PlantU32(List() + 4, static_cast<uint32_t>(Nodes().size()));
    // Record 0 is gone (its name freed); an entry the damage kept from its destruction is taken
    // out by hand.
    for (uint32_t node : Nodes())
      if (ReadU32(node + 8) == Record(0)) col::ContainerListErase(List(), node);
    se::RegisteredStatisticDestroy(Record(1));
    se::RegisteredStatisticDestroy(Record(2));
    EXPECT_TRUE(Listed().empty());
  }
}

// --- Meters -------------------------------------------------------------------------------

constexpr uint32_t kSet = 0x82600000;  // 13 meters of 112 bytes
constexpr uint32_t kMeterSize = 112;

class OnlineMetersReviewMeterTest : public OnlineRecordsTest {
 protected:
  static uint32_t Meter(uint32_t k) { return kSet + kMeterSize * k; }
  uint32_t RegistryCount() const { return ReadU32(str::GetStaticRegistry() + 12); }
  void SetUp() override {
    OnlineRecordsTest::SetUp();
    counter_.emplace();
  }
  void TearDown() override {
    counter_.reset();
    OnlineRecordsTest::TearDown();
  }
  std::optional<DrivenCounter> counter_;
};

// A set built over bytes that are not zero (a connection object's fresh storage) ends up like a
// set built over zeros: its links, flags and counters are all the constructor's.
TEST_F(OnlineMetersReviewMeterTest, ASetBuiltOverOldBytesHoldsNoneOfThem) {
  counter_->SetFrameworkTime(1234);
  PlantBytes(kSet, std::vector<uint8_t>(13 * kMeterSize, 0xAB));
  so::ConnectionMeterSetInit(kSet);
  EXPECT_EQ(RegistryCount(), 13u);
  for (uint32_t k = 0; k < 13; ++k) {
    SCOPED_TRACE(k);
    const uint32_t m = Meter(k);
    EXPECT_EQ(ReadU32(m + 0), k == 12 ? 0u : Meter(k + 1));  // the registry's next link
    EXPECT_EQ(ReadU32(m + 4), k == 0 ? 0u : Meter(k - 1));
    EXPECT_EQ(ReadU32(m + 16), 0xFFFFFFFFu);
    for (uint32_t i = 0; i < 10; ++i)
      EXPECT_EQ(ReadU32(m + 20 + 4 * i), 0u);
    EXPECT_EQ(ReadU32(m + 60), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(m + 64), 0u);
    EXPECT_EQ(ReadU32(m + 68), 0u);
    EXPECT_EQ(ReadU32(m + 72), 0u);
    EXPECT_EQ(ReadU64(m + 80), 0u);
    EXPECT_EQ(ReadU64(m + 88), 1234u);
    EXPECT_EQ(ReadU64(m + 96), 1000u);
    EXPECT_EQ(ReadU8(m + 104), 0u);
    EXPECT_EQ(ReadU8(m + 105), 0u);
  }
  so::ConnectionMeterSetDestroy(kSet);
  EXPECT_EQ(RegistryCount(), 0u);
}

// The meter registry damaged while a set is in it: the teardown's unlinking ends at a loop or at
// the count, and still frees every name once.
TEST_F(OnlineMetersReviewMeterTest, TeardownOverALoopingRegistryEnds) {
  struct Case {
    const char* what;
    uint32_t loop_from, loop_to;  // meter k's next link made to name meter j
    uint32_t count;               // the registry's count planted (0: kept)
  };
  const Case cases[] = {
      {"meter 12 links back to meter 3", 12, 3, 0},
      {"meter 5 links to itself", 5, 5, 0},
      {"a loop under a forged count", 12, 0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    so::ConnectionMeterSetInit(kSet);
    PlantU32(Meter(c.loop_from), Meter(c.loop_to));
    if (c.count != 0) PlantU32(str::GetStaticRegistry() + 12, c.count);
    ForgetCalls();
    so::ConnectionMeterSetDestroy(kSet);
    EXPECT_EQ(Released(9).size(), 13u);
    // The registry is the framework's to rebuild: made empty for the next case.
    fn::ResetFrameworkState();
    counter_.reset();
    counter_.emplace();
    InstallHooks();
  }
}

// --- The reorder buffer -----------------------------------------------------------------------

constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kTimeAndNumbers);
constexpr uint32_t kAddRefAddress = kRun.Address(60), kReleaseAddress = kRun.Address(61);
constexpr std::array<uint32_t, 3> kPacketSlots{0, kAddRefAddress, kReleaseAddress};
constinit const fn::FrameworkClass kReviewPacket{"ReviewPacket", kPacketSlots};

constexpr uint32_t kBuffer = 0x82600000;   // 16 bytes
constexpr uint32_t kPackets = 0x82700000;  // 192-byte packets, 256 apart

class OnlineMetersReviewReorderTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<uint32_t(uint32_t)>(kAddRefAddress, [this](uint32_t packet) {
      ++added_[packet];
      return packet;
    });
    RegisterDouble<void(uint32_t)>(kReleaseAddress,
                                   [this](uint32_t packet) { ++released_[packet]; });
    ASSERT_TRUE(se::ReceiveReorderBufferInit(kBuffer));
  }
  void TearDown() override {
    se::DeleteReceiveReorderBuffer(kBuffer, 0);
    OnlineTest::TearDown();
  }
  uint32_t Packet(uint32_t n, uint16_t sequence) {
    const uint32_t packet = kPackets + 256 * n;
    PlantBytes(packet, std::vector<uint8_t>(192, 0));
    PlantU32(packet, kReviewPacket.Table());
    PlantU32(packet + 4, 1);
    PlantU16(packet + 24, sequence);
    return packet;
  }
  uint32_t Held() const { return ReadU32(kBuffer + 4); }
  uint32_t Head() const { return ReadU32(kBuffer); }

  std::map<uint32_t, uint32_t> added_, released_;
};

// Every number a peer can send, against next expected numbers at and around the wrap: kept
// exactly when it is 0 to 0x7FFF ahead of the next expected one, counted on 16 bits.
TEST_F(OnlineMetersReviewReorderTest, EveryPeerNumberIsKeptByItsDistanceAlone) {
  const uint16_t nexts[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF};
  uint32_t kept = 0;
  for (uint16_t next : nexts) {
    const uint32_t packet = Packet(0, 0);
    for (uint32_t number = 0; number < 0x10000; ++number) {
      PlantU16(kBuffer + 8, next);
      PlantU16(packet + 24, static_cast<uint16_t>(number));
      se::StoreSequencedPacket(kBuffer, packet);
      // Ahead by 0 to 0x7FFF; exactly half the range apart counts as ahead when the packet's
      // number is the smaller one.
      const uint32_t ahead = (number - next) & 0xFFFF;
      const bool want = ahead < 0x8000 || (ahead == 0x8000 && number < next);
      if (Held() != (want ? 1u : 0u)) {
        ADD_FAILURE() << std::hex << "next " << next << " number " << number;
        break;
      }
      kept += want ? 1 : 0;
      se::ReleaseMappedPackets(kBuffer);
    }
  }
  // Half the range apart with the packet's number smaller: next 0x8000 with 0, 0xFFFF with 0x7FFF.
  EXPECT_EQ(kept, 5u * 0x8000 + 2);
  EXPECT_EQ(added_.begin()->second, released_.begin()->second);
}

// A window of packets from a peer that sends far ahead: the buffer keeps the cap's worth, refuses
// the rest, and each kept packet is released once.
TEST_F(OnlineMetersReviewReorderTest, AFloodAheadIsHeldToTheCap) {
  PlantU16(kBuffer + 8, 0xFF00);
  const uint32_t sent = se::kReorderBufferMaxPackets + 100;
  for (uint32_t i = 0; i < sent; ++i)
    se::StoreSequencedPacket(kBuffer, Packet(i, static_cast<uint16_t>(0xFF01 + 7 * i)));
  EXPECT_EQ(Held(), se::kReorderBufferMaxPackets);
  EXPECT_EQ(ReadU32(kBuffer + 12), 100u);
  se::ReleaseMappedPackets(kBuffer);
  EXPECT_EQ(released_.size(), se::kReorderBufferMaxPackets);
  for (const auto& [packet, times] : released_)
    EXPECT_EQ(times, 1u) << std::hex << packet;
  EXPECT_EQ(released_, added_);
}

// Damage planted in a map of two packets (numbered 2 and 3: node 2 the root, node 3 its right
// child): storing and releasing end, no packet is released twice, and the map is left empty.
TEST_F(OnlineMetersReviewReorderTest, ADamagedMapEndsItsWalksAndReleasesNothingTwice) {
  enum Damage {
    kSelfLeft,
    kSelfLeftForgedCount,
    kParentsLoop,
    kUnreadableFirst,
    kNullValue,
    kRootIsHead,
    kNoHead,
    kForeignRight,
    kForeignFirst,
    kForeignRoot,
    kForeignMapHead
  };
  struct Case {
    const char* what;
    Damage damage;
  };
  const Case cases[] = {
      {"the first node's left names itself", kSelfLeft},
      {"the same under a forged count", kSelfLeftForgedCount},
      {"the two nodes are each other's parent", kParentsLoop},
      {"the first node is unreadable", kUnreadableFirst},
      {"a node maps no packet", kNullValue},
      {"the root is the head node", kRootIsHead},
      {"the map has no head node", kNoHead},
      {"the root's right child is memory that is not there", kForeignRight},
      {"the first node is memory that is not there", kForeignFirst},
      {"the root is memory that is not there", kForeignRoot},
      {"the head node is memory that is not there", kForeignMapHead},
  };
  uint32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    added_.clear();
    released_.clear();
    const uint32_t p2 = Packet(n++, 2), p3 = Packet(n++, 3);
    se::StoreSequencedPacket(kBuffer, p2);
    se::StoreSequencedPacket(kBuffer, p3);
    ASSERT_EQ(Held(), 2u);
    const uint32_t head = Head();
    const uint32_t root = ReadU32(head + 4);
    const uint32_t right = ReadU32(root + 8);
    ASSERT_EQ(ReadU16(root + 16), 2u);
    ASSERT_EQ(ReadU16(right + 16), 3u);
    switch (c.damage) {
      case kSelfLeft:
        PlantU32(root, root);
        break;
      case kSelfLeftForgedCount:
        PlantU32(root, root);
        PlantU32(kBuffer + 4, 0xFFFFFFFF);
        break;
      case kParentsLoop:
        PlantU32(root + 4, right);
        PlantU32(right + 4, root);
        break;
      case kUnreadableFirst:
        PlantU32(head, kUnreadable);
        break;
      case kNullValue:
        PlantU32(root + 20, 0);
        break;
      case kRootIsHead:
        PlantU32(head + 4, head);
        break;
      case kNoHead:
        PlantU32(kBuffer, 0);
        break;
      case kForeignRight:
        PlantU32(root + 8, kUnmapped);
        break;
      case kForeignFirst:
        PlantU32(head, kUnmapped);
        break;
      case kForeignRoot:
        PlantU32(head + 4, kUnmapped);
        break;
      case kForeignMapHead:
        PlantU32(kBuffer, kUnmapped);
        break;
    }
    // A new packet offered to the damaged map, then everything released.
    se::StoreSequencedPacket(kBuffer, Packet(n++, 4));
    se::StoreSequencedPacket(kBuffer, Packet(n++, 2));
    se::ReleaseMappedPackets(kBuffer);
    for (const auto& [packet, times] : released_)
      EXPECT_LE(times, added_[packet]) << std::hex << packet;
    if (c.damage == kNoHead || c.damage == kForeignMapHead) {
      PlantU32(kBuffer, head);  // the map as it was, for the teardown
      se::ReleaseMappedPackets(kBuffer);
    }
    EXPECT_EQ(Held(), 0u);
    // The buffer goes on working after a damaged map was cleared.
    if (Head() != 0) {
      added_.clear();
      released_.clear();
      const uint32_t p = Packet(n++, 1);
      se::StoreSequencedPacket(kBuffer, p);
      EXPECT_EQ(Held(), 1u);
      se::ReleaseMappedPackets(kBuffer);
      EXPECT_EQ(released_[p], 1u);
    }
  }
}

}  // namespace
