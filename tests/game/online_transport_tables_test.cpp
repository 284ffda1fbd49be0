// The transport's tables: the sequence window (against a host model across the 16-bit wrap) and a
// connection's added users, the stream port table and its port allocation, the sorted lookups and
// removal by composite id, the tick pass and the built-in type-8 stream.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connections/stream_tables/type_eight_stream.h"
#include "online/collections/container_trees.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/online_methods.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Window fields: map {head, count}, then u16 window size, next, cursor, oldest, u32 type-2 count.
constexpr uint32_t kWindowSize = 8, kNext = 10, kCursor = 12, kOldest = 14, kType2 = 16;
// Packet fields: reference count, header byte 2, sequence number.
constexpr uint32_t kCount = 4, kTypeFlags = 18, kSequence = 24;
constexpr uint32_t kPacketBytes = 256;  // the extended packet is 240 bytes

constexpr uint32_t kWindow = 0x82600000;
constexpr uint32_t kNumber = 0x82600040;  // a u16 argument
constexpr uint32_t kTable = 0x82600080;   // {first, last, end of storage}
constexpr uint32_t kOut = 0x826000A0;     // the port byte written
constexpr uint32_t kEntries = 0x82600100;
constexpr uint32_t kStreams = 0x82601000;  // 16-byte stream doubles, 16 apart
constexpr uint32_t kPackets = 0x82610000;  // packets, kPacketBytes apart

// The last entries of the tables' run: the stream double's tick.
constexpr vdk::own::Block kRun = MethodRun(49, MethodGroup::kCollectionsAndValues);
constexpr uint32_t kTickAddress = kRun.Address(63);
constexpr std::array<uint32_t, 3> kStreamSlots{0, 0, kTickAddress};
constinit const fn::FrameworkClass kStreamDoubleClass{"StreamDouble", kStreamSlots};

uint32_t Packet(uint32_t i) {
  return kPackets + i * kPacketBytes;
}
uint32_t Stream(uint32_t i) {
  return kStreams + i * 16;
}

class OnlineTransportTablesTest : public OnlineTest {
 protected:
  // Packet i of `type`, with the test's own reference (so the window never frees it).
  void PlantPacket(uint32_t i, uint8_t type) {
    cr::NetPacketInit(Packet(i), 0, type, 0, 0);
    EXPECT_EQ(ReadU8(Packet(i) + kTypeFlags) & 7, type);
    EXPECT_EQ(ReadU32(Packet(i) + kCount), 1u);
  }
  uint32_t Remove(uint16_t number) {
    PlantU16(kNumber, number);
    cn::RemoveFromWindow(kWindow, kNumber);
    return 0;
  }
  uint32_t Find(uint16_t number) {
    PlantU16(kNumber, number);
    return cn::FindInWindow(kWindow, kNumber);
  }
  void PlantStream(uint32_t i, uint32_t type) {
    PlantU32(Stream(i), kStreamDoubleClass.Table());
    PlantU32(Stream(i) + 4, type);
  }
  void PlantTable(const std::vector<std::pair<uint8_t, uint32_t>>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      PlantU32(kEntries + 8 * i, uint32_t{entries[i].first} << 24);
      PlantU32(kEntries + 8 * i + 4, entries[i].second);
    }
    PlantU32(kTable, kEntries);
    PlantU32(kTable + 4, kEntries + 8 * static_cast<uint32_t>(entries.size()));
    PlantU32(kTable + 8, kEntries + 8 * 32);
  }
  std::vector<uint8_t> Keys() {
    std::vector<uint8_t> keys;
    for (uint32_t at = ReadU32(kTable); at < ReadU32(kTable + 4); at += 8) keys.push_back(ReadU8(at));
    return keys;
  }
};

// --- Sequence window -----------------------------------------------------------------------

TEST_F(OnlineTransportTablesTest, AFreshWindowNumbersFromOneAndHasNothingToSend) {
  ASSERT_TRUE(cn::ConstructSequenceWindow(kWindow, 8));
  EXPECT_EQ(ReadU16(kWindow + kWindowSize), 8);
  EXPECT_FALSE(cn::CanSendFromWindow(kWindow));
  EXPECT_TRUE(cn::SendWindowAllAcknowledged(kWindow));
  EXPECT_FALSE(cn::HasWindowType2Entries(kWindow));
  EXPECT_EQ(cn::GetWindowType2Count(kWindow), 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    PlantPacket(i, 1);
    ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(i)));
    EXPECT_EQ(ReadU16(Packet(i) + kSequence), i + 1);
    EXPECT_EQ(ReadU32(Packet(i) + kCount), 2u);  // the window's reference
  }
  EXPECT_TRUE(cn::CanSendFromWindow(kWindow));
  // Only Data packets (type 2) count as queued data; a Connect leaves the window unacknowledged.
  EXPECT_FALSE(cn::SendWindowAllAcknowledged(kWindow));
  EXPECT_FALSE(cn::HasWindowType2Entries(kWindow));
  cn::DeleteSequenceWindow(kWindow, 0);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadU32(Packet(i) + kCount), 1u);
}

// A user added to a connection counts as OpenConnection's does: one more each time, a plain
// 32-bit count with no upper check; the owner is not read (0 here) and the answer is always true.
TEST_F(OnlineTransportTablesTest, EachAddedUserRaisesTheConnectionsUserCountByOne) {
  constexpr uint32_t kConnection = 0x82620000;
  constexpr uint32_t kUsers = offsetof(tavo::online::connection_manager::TransportConnection, users);
  PlantU32(kConnection + kUsers, 0);
  EXPECT_TRUE(cn::AddConnectionUser(0, kConnection));
  EXPECT_TRUE(cn::AddConnectionUser(0, kConnection));
  EXPECT_EQ(ReadU32(kConnection + kUsers), 2u);
  PlantU32(kConnection + kUsers, 0xFFFFFFFFu);
  EXPECT_TRUE(cn::AddConnectionUser(0, kConnection));
  EXPECT_EQ(ReadU32(kConnection + kUsers), 0u);
  EXPECT_EQ(ReadU32(kConnection + kUsers - 4), 0u);  // the word before is left alone
}

TEST_F(OnlineTransportTablesTest, TheCursorStopsAtTheWindowSizeUntilTheOldestGoes) {
  ASSERT_TRUE(cn::ConstructSequenceWindow(kWindow, 8));
  for (uint32_t i = 0; i < 10; ++i) {
    PlantPacket(i, 2);
    ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(i)));
  }
  EXPECT_EQ(cn::GetWindowType2Count(kWindow), 10u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(cn::TakeNextToSend(kWindow), Packet(i));
  EXPECT_EQ(cn::TakeNextToSend(kWindow), 0u);
  EXPECT_FALSE(cn::CanSendFromWindow(kWindow));
  // A number not there and a middle entry leave the oldest where it is.
  Remove(40);
  Remove(5);
  EXPECT_EQ(ReadU16(kWindow + kOldest), 1);
  EXPECT_EQ(Find(5), 0u);
  EXPECT_EQ(ReadU32(Packet(4) + kCount), 1u);
  EXPECT_EQ(cn::GetWindowType2Count(kWindow), 9u);
  Remove(1);
  EXPECT_EQ(ReadU16(kWindow + kOldest), 2);
  EXPECT_EQ(cn::TakeNextToSend(kWindow), Packet(8));
  EXPECT_EQ(cn::TakeNextToSend(kWindow), 0u);
  cn::ReleaseWindow(kWindow);
  EXPECT_EQ(ReadU16(kWindow + kNext), 11);
  EXPECT_EQ(ReadU16(kWindow + kCursor), 11);
  EXPECT_EQ(ReadU16(kWindow + kOldest), 11);
  EXPECT_EQ(ReadU32(kWindow + kType2), 0u);
  EXPECT_TRUE(cn::SendWindowAllAcknowledged(kWindow));
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(ReadU32(Packet(i) + kCount), 1u);
  PlantPacket(0, 1);
  ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(0)));
  EXPECT_EQ(ReadU16(Packet(0) + kSequence), 11);
  cn::DeleteSequenceWindow(kWindow, 0);
}

// A host model of the window: numbers outstanding in the order they were added (which is their
// wrap-around order), the cursor and the oldest.
struct WindowModel {
  uint16_t size, next, cursor, oldest;
  std::vector<std::pair<uint16_t, uint32_t>> outstanding;  // number, packet index

  static int32_t Distance(uint16_t a, uint16_t b) { return static_cast<int16_t>(a - b); }
  void Add(uint32_t packet) { outstanding.push_back({next++, packet}); }
  // Numbers removed before they were handed out are stepped over, up to the next number.
  std::optional<uint32_t> Take() {
    while (cursor != next) {
      if (Distance(cursor, oldest) >= size) return std::nullopt;
      const uint16_t number = cursor++;
      for (const auto& [held, packet] : outstanding) {
        if (held == number) return packet;
      }
    }
    return std::nullopt;
  }
  std::optional<uint32_t> Remove(uint16_t number) {
    for (size_t i = 0; i < outstanding.size(); ++i) {
      if (outstanding[i].first != number) continue;
      const uint32_t packet = outstanding[i].second;
      outstanding.erase(outstanding.begin() + static_cast<std::ptrdiff_t>(i));
      if (number == oldest) oldest = i < outstanding.size() ? outstanding[i].first : next;
      return packet;
    }
    return std::nullopt;
  }
};

TEST_F(OnlineTransportTablesTest, TheWindowAgreesWithAHostModelAcrossTheWrap) {
  constexpr uint16_t kStart = 0xFFE0;
  ASSERT_TRUE(cn::ConstructSequenceWindow(kWindow, 8));
  // Numbers planted just before the wrap.
  for (uint32_t offset : {kNext, kCursor, kOldest}) PlantU16(kWindow + offset, kStart);
  WindowModel model{8, kStart, kStart, kStart, {}};
  constexpr uint32_t kPool = 48;
  std::vector<bool> in_use(kPool, false);
  uint32_t seed = 12345;
  auto random = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (uint32_t step = 0; step < 600; ++step) {
    const uint32_t action = random(10);
    if (action < 4 && model.outstanding.size() < 32) {
      uint32_t free_index = 0;
      while (in_use[free_index]) ++free_index;
      in_use[free_index] = true;
      PlantPacket(free_index, static_cast<uint8_t>(random(3)));
      ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(free_index)));
      EXPECT_EQ(ReadU16(Packet(free_index) + kSequence), model.next);
      model.Add(free_index);
    } else if (action < 7) {
      const std::optional<uint32_t> expected = model.Take();
      EXPECT_EQ(cn::TakeNextToSend(kWindow), expected ? Packet(*expected) : 0u) << step;
    } else {
      // Acknowledge mostly the oldest, sometimes one in the middle or one never sent.
      const uint16_t number = action == 9 ? static_cast<uint16_t>(model.oldest + random(12))
                                          : model.oldest;
      const std::optional<uint32_t> removed = model.Remove(number);
      Remove(number);
      if (removed) {
        in_use[*removed] = false;
        EXPECT_EQ(ReadU32(Packet(*removed) + kCount), 1u);
      }
    }
    ASSERT_EQ(ReadU16(kWindow + kNext), model.next) << step;
    ASSERT_EQ(ReadU16(kWindow + kCursor), model.cursor) << step;
    ASSERT_EQ(ReadU16(kWindow + kOldest), model.oldest) << step;
    ASSERT_EQ(cn::SendWindowAllAcknowledged(kWindow), model.next == model.oldest);
  }
  EXPECT_LT(model.next, kStart);  // the run crossed the wrap
  {
    cn::WindowWalk walk(kWindow);
    for (const auto& [number, packet] : model.outstanding) {
      EXPECT_EQ(walk.Next(), Packet(packet)) << number;
    }
    EXPECT_EQ(walk.Next(), 0u);
  }
  cn::DeleteSequenceWindow(kWindow, 0);
}

TEST_F(OnlineTransportTablesTest, ANumberStillOutstandingAfterAWholeTurnIsNotReused) {
  ASSERT_TRUE(cn::ConstructSequenceWindow(kWindow, 8));
  PlantPacket(0, 2);
  ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(0)));
  PlantU16(kWindow + kNext, 1);  // the numbers have come round to packet 0's
  PlantPacket(1, 2);
  EXPECT_FALSE(cn::AddToWindow(kWindow, Packet(1)));
  EXPECT_EQ(Find(1), Packet(0));
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 2u);
  EXPECT_EQ(ReadU32(Packet(1) + kCount), 1u);
  EXPECT_EQ(ReadU32(kWindow + kType2), 1u);
  cn::DeleteSequenceWindow(kWindow, 0);
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 1u);
}

// Numbers compare in wrap-around order only within half the numbers: the window refuses a number
// 0x8000 past the oldest outstanding one, and the oldest stays right.
TEST_F(OnlineTransportTablesTest, TheOutstandingNumbersNeverSpanHalfTheNumbers) {
  ASSERT_TRUE(cn::ConstructSequenceWindow(kWindow, 8));
  PlantPacket(0, 2);
  ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(0)));  // number 1, never acknowledged
  PlantU16(kWindow + kNext, 0x8000);
  PlantPacket(1, 2);
  ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(1)));  // 0x7FFF past the oldest
  EXPECT_EQ(ReadU16(Packet(1) + kSequence), 0x8000);
  PlantPacket(2, 2);
  EXPECT_FALSE(cn::AddToWindow(kWindow, Packet(2)));  // 0x8000 past it
  EXPECT_EQ(ReadU32(Packet(2) + kCount), 1u);
  EXPECT_EQ(ReadU16(kWindow + kNext), 0x8001);
  EXPECT_EQ(ReadU32(kWindow + kType2), 2u);
  Remove(1);
  EXPECT_EQ(ReadU16(kWindow + kOldest), 0x8000);
  EXPECT_FALSE(cn::SendWindowAllAcknowledged(kWindow));
  PlantPacket(2, 2);
  EXPECT_TRUE(cn::AddToWindow(kWindow, Packet(2)));  // the oldest moved on: room again
  cn::DeleteSequenceWindow(kWindow, 0);
}

// A peer may acknowledge numbers it was never sent: the cursor must not stop at the gap.
TEST_F(OnlineTransportTablesTest, NumbersRemovedBeforeTheyWereSentAreSteppedOver) {
  const struct {
    const char* name;
    uint32_t taken_first;               // packets handed out before the removals
    std::vector<uint16_t> removed;      // numbers removed
    std::vector<uint32_t> sent_after;   // packet indexes the cursor hands out next, in order
    uint16_t cursor_after;
  } cases[] = {
      {"the oldest, never sent", 0, {1}, {1, 2, 3}, 5},
      {"the two oldest, never sent", 0, {1, 2}, {2, 3}, 5},
      {"one under the cursor", 1, {2}, {2, 3}, 5},
      {"one past the cursor", 1, {3}, {1, 3}, 5},
      {"the last two", 2, {3, 4}, {}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(cn::ConstructSequenceWindow(kWindow, 8));
    for (uint32_t i = 0; i < 4; ++i) {
      PlantPacket(i, 2);
      ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(i)));  // numbers 1 to 4
    }
    for (uint32_t i = 0; i < c.taken_first; ++i) EXPECT_EQ(cn::TakeNextToSend(kWindow), Packet(i));
    for (const uint16_t number : c.removed) Remove(number);
    for (const uint32_t index : c.sent_after) EXPECT_EQ(cn::TakeNextToSend(kWindow), Packet(index));
    EXPECT_EQ(cn::TakeNextToSend(kWindow), 0u);
    EXPECT_FALSE(cn::CanSendFromWindow(kWindow));
    EXPECT_EQ(ReadU16(kWindow + kCursor), c.cursor_after);
    // A packet added afterwards is handed out at once.
    PlantPacket(4, 2);
    ASSERT_TRUE(cn::AddToWindow(kWindow, Packet(4)));
    EXPECT_EQ(cn::TakeNextToSend(kWindow), Packet(4));
    cn::DeleteSequenceWindow(kWindow, 0);
  }
}

TEST_F(OnlineTransportTablesTest, ADeletedWindowGivesBackItsStorage) {
  const uint32_t window = cr::FrameworkNew(20, 0, 0);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(cn::ConstructSequenceWindow(window, 4));
  PlantPacket(0, 2);
  ASSERT_TRUE(cn::AddToWindow(window, Packet(0)));
  EXPECT_EQ(cn::DeleteSequenceWindow(window, 1), window);
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 1u);
}

// --- Stream ports ----------------------------------------------------------------------------

TEST_F(OnlineTransportTablesTest, FreePortsAreTakenFromFifteenDownAndASixteenthIsRefused) {
  PlantTable({});
  for (uint32_t i = 0; i < 16; ++i) PlantStream(i, 3);
  PlantU8(kOut, 0xEE);
  ASSERT_TRUE(cn::RegisterStreamPort(kTable, Stream(0), 0, kOut));
  EXPECT_EQ(ReadU8(kOut), 15);
  ASSERT_TRUE(cn::RegisterStreamPort(kTable, Stream(1), 0, kOut));
  EXPECT_EQ(ReadU8(kOut), 14);
  for (uint32_t i = 2; i < 15; ++i) ASSERT_TRUE(cn::RegisterStreamPort(kTable, Stream(i), 0, 0));
  PlantU8(kOut, 0xEE);
  EXPECT_FALSE(cn::RegisterStreamPort(kTable, Stream(15), 0, kOut));
  EXPECT_EQ(ReadU8(kOut), 0xEE);
  EXPECT_EQ(cn::CountStreamPorts(kTable), 15u);
  for (uint32_t port = 1; port <= 15; ++port) {
    EXPECT_EQ(cn::FindStreamByPort(kTable, static_cast<uint8_t>(0x30 | port)), Stream(15 - port));
  }
}

TEST_F(OnlineTransportTablesTest, ExplicitPortsAreRefusedWhenTakenAndTypesShareNumbers) {
  PlantTable({});
  PlantStream(0, 3);
  PlantStream(1, 3);
  PlantStream(2, 5);
  ASSERT_TRUE(cn::RegisterStreamPort(kTable, Stream(0), 0, 0));  // port 15, no out
  EXPECT_FALSE(cn::RegisterStreamPort(kTable, Stream(1), 15, kOut));
  EXPECT_EQ(cn::FindStreamByPort(kTable, 0x3F), Stream(0));
  PlantU8(kOut, 0);
  ASSERT_TRUE(cn::RegisterStreamPort(kTable, Stream(2), 15, kOut));
  EXPECT_EQ(ReadU8(kOut), 15);
  ASSERT_TRUE(cn::RegisterStreamPort(kTable, Stream(1), 7, kOut));
  EXPECT_EQ(ReadU8(kOut), 7);
  EXPECT_EQ(Keys(), (std::vector<uint8_t>{0x37, 0x3F, 0x5F}));
  EXPECT_EQ(cn::FindStreamByPort(kTable, 0x5F), Stream(2));
  EXPECT_FALSE(cn::RegisterStreamPort(kTable, Stream(1), 16, kOut));  // not a port
}

TEST_F(OnlineTransportTablesTest, SortedLookupsAnswerZeroForAbsentKeys) {
  PlantTable({});
  EXPECT_EQ(cn::CountStreamPorts(kTable), 0u);
  EXPECT_EQ(cn::FindStreamByPort(kTable, 0x11), 0u);
  EXPECT_EQ(cn::CountShortKeyEntries(kTable), 0u);
  EXPECT_EQ(cn::FindByShortId(kTable, 1), 0u);
  PlantTable({{0x11, 0xA1}, {0x12, 0xA2}, {0x1F, 0xAF}});
  EXPECT_EQ(cn::CountStreamPorts(kTable), 3u);
  EXPECT_EQ(cn::FindStreamByPort(kTable, 0x13), 0u);
  EXPECT_EQ(cn::FindStreamByPort(kTable, 0x1F), 0xAFu);
  EXPECT_EQ(cn::FindStreamByPort(kTable, 0x11), 0xA1u);
  // The short-keyed table: {u16 key, u32 value}; past the largest key the search ends at the end.
  PlantU32(kEntries, 0x00050000);
  PlantU32(kEntries + 4, 0xB5);
  PlantU32(kEntries + 8, 0xFFFE0000);
  PlantU32(kEntries + 12, 0xBE);
  PlantU32(kTable + 4, kEntries + 16);
  EXPECT_EQ(cn::CountShortKeyEntries(kTable), 2u);
  EXPECT_EQ(cn::FindByShortId(kTable, 0xFFFE), 0xBEu);
  EXPECT_EQ(cn::FindByShortId(kTable, 0xFFFF), 0u);
  EXPECT_EQ(cn::FindByShortId(kTable, 5), 0xB5u);
}

TEST_F(OnlineTransportTablesTest, RemovalCutsTheCompositeIdToEightBits) {
  struct Case {
    uint32_t kind, handler;
    bool removed;
    std::vector<uint8_t> left;
  };
  const std::vector<Case> cases{
      {3, 2, true, {0x12, 0x3F}},      // key 0x32
      {0x13, 2, true, {0x12, 0x3F}},   // the kind cut to four bits by the byte
      {1, 0x12, true, {0x32, 0x3F}},   // a handler above 15 overlaps the kind: key 0x12
      {1, 0x3, false, {0x12, 0x32, 0x3F}},
      {3, 0xF, true, {0x12, 0x32}},    // the last entry
  };
  for (const Case& c : cases) {
    PlantTable({{0x12, 1}, {0x32, 2}, {0x3F, 3}});
    EXPECT_EQ(cn::RemoveByCompositeByteId(kTable, c.kind, c.handler), c.removed) << c.kind;
    EXPECT_EQ(Keys(), c.left) << c.kind << " " << c.handler;
  }
  PlantTable({{0x12, 1}});
  EXPECT_TRUE(cn::RemoveByCompositeByteId(kTable, 1, 2));
  EXPECT_EQ(cn::CountStreamPorts(kTable), 0u);
  EXPECT_FALSE(cn::RemoveByCompositeByteId(kTable, 1, 2));
}

TEST_F(OnlineTransportTablesTest, TheTickPassCallsEveryRegisteredStreamOnce) {
  std::vector<uint32_t> ticked;
  RegisterDouble<void(uint32_t)>(kTickAddress, [&ticked](uint32_t stream) {
    ticked.push_back(stream);
  });
  PlantTable({});
  PlantStream(0, 2);
  PlantStream(1, 9);
  PlantStream(2, 4);
  for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(cn::RegisterStreamPort(kTable, Stream(i), 0, 0));
  cn::TickStreams(kTable);
  EXPECT_EQ(ticked, (std::vector<uint32_t>{Stream(0), Stream(2), Stream(1)}));  // by key
}

TEST_F(OnlineTransportTablesTest, ATickThatRemovesALaterStreamIsSeenByThePass) {
  std::vector<uint32_t> ticked;
  RegisterDouble<void(uint32_t)>(kTickAddress, [&](uint32_t stream) {
    ticked.push_back(stream);
    if (stream == Stream(0)) cn::RemoveByCompositeByteId(kTable, 2, 14);
  });
  PlantTable({{0x2D, Stream(0)}, {0x2E, Stream(1)}, {0x2F, Stream(2)}});
  for (uint32_t i = 0; i < 3; ++i) PlantStream(i, 2);
  cn::TickStreams(kTable);
  EXPECT_EQ(ticked, (std::vector<uint32_t>{Stream(0), Stream(2)}));
}

TEST_F(OnlineTransportTablesTest, AForgedCountEndsTheTickPassAtTheMostKeysATableHolds) {
  uint32_t ticks = 0;
  RegisterDouble<void(uint32_t)>(kTickAddress, [&ticks](uint32_t) { ++ticks; });
  PlantStream(0, 2);
  constexpr uint32_t kForged = 0x82620000, kForgedEntries = 4096;
  for (uint32_t i = 0; i < kForgedEntries; ++i) PlantU32(kForged + 8 * i + 4, Stream(0));
  PlantU32(kTable, kForged);
  PlantU32(kTable + 4, kForged + 8 * kForgedEntries);
  PlantU32(kTable + 8, kForged + 8 * kForgedEntries);
  cn::TickStreams(kTable);
  EXPECT_EQ(ticks, 256u);
}

// --- The type-8 stream ---------------------------------------------------------------------

TEST_F(OnlineTransportTablesTest, TheTypeEightStreamTimesOutAfterThreeInactivityTimes) {
  constexpr uint32_t kStream = 0x82602000;
  const uint64_t before = tavo::online::strings::CurrentTime();
  EXPECT_EQ(cn::ConstructTypeEightStream(kStream), kStream);
  EXPECT_EQ(ReadU32(kStream), cn::TypeEightStreamTable());
  EXPECT_EQ(ReadU32(kStream + 4), 8u);
  EXPECT_EQ(ReadU32(kStream + 12), 0u);  // an empty keyed table
  EXPECT_EQ(ReadU32(kStream + 16), 15000u);
  const uint64_t created = (uint64_t{ReadU32(kStream + 24)} << 32) | ReadU32(kStream + 28);
  EXPECT_GE(created, before);
  EXPECT_LE(created, tavo::online::strings::CurrentTime());
  EXPECT_EQ(ReadU32(kStream + 32), 0u);
  EXPECT_EQ(ReadU32(kStream + 36), 0u);
  // Registered under a free port of type 8 and ticked without effect.
  PlantTable({});
  PlantU8(kOut, 0);
  ASSERT_TRUE(cn::RegisterStreamPort(kTable, kStream, 0, kOut));
  EXPECT_EQ(cn::FindStreamByPort(kTable, 0x8F), kStream);
  cn::TickStreams(kTable);
  EXPECT_EQ(cn::DeleteTypeEightStream(kStream, 0), kStream);
  EXPECT_EQ(ReadU32(kStream), cn::StreamBaseTable());
}

// --- Channel tables ------------------------------------------------------------------------

// Channel fields: timer index {members, by fire time} at +16, attached list at +40, registrations
// A and B at +56 and +64, the B keys {first, last, end} at +72. Packet timer: interval at +192,
// fire time at +200.
constexpr uint32_t kChannel = 0x82603000;
constexpr uint32_t kTimers = kChannel + 16, kAttached = kChannel + 40, kBKeys = kChannel + 72;
constexpr uint32_t kInterval = 192, kFireTime = 200;

// The attached-object double: its slot 26.
constexpr uint32_t kDrainAddress = kRun.Address(62);
constexpr std::array<uint32_t, 27> kAttachedSlots = [] {
  std::array<uint32_t, 27> slots{};
  slots[26] = kDrainAddress;
  return slots;
}();
constinit const fn::FrameworkClass kAttachedClass{"AttachedDouble", kAttachedSlots};

class OnlineChannelTablesTest : public OnlineTransportTablesTest {
 protected:
  std::vector<uint32_t> BKeyList() {
    std::vector<uint32_t> keys;
    for (uint32_t at = ReadU32(kBKeys); at < ReadU32(kBKeys + 4); at += 4) keys.push_back(ReadU32(at));
    return keys;
  }
  uint64_t ReadU64(uint32_t at) { return (uint64_t{ReadU32(at)} << 32) | ReadU32(at + 4); }
  void TearDown() override {
    cn::DestroyPacketTimerIndex(kTimers);
    for (uint32_t tree : {kChannel + 56, kChannel + 64}) {
      if (ReadU32(tree) != 0) tavo::online::collections::ContainerTreeDestroy(tree);
    }
    tavo::online::containers::ContainerVectorRelease(kBKeys);
    OnlineTransportTablesTest::TearDown();
  }
};

TEST_F(OnlineChannelTablesTest, RegistrationsFindTheFirstOfAKeyAndKeepTheirKeyList) {
  cn::AddRegistrationA(kChannel, 5, 1);
  cn::AddRegistrationA(kChannel, 5, 2);
  EXPECT_EQ(cn::FindRegistrationA(kChannel, 5), 1u);
  EXPECT_EQ(cn::FindRegistrationA(kChannel, 6), 0u);
  EXPECT_FALSE(cn::RemoveRegistrationA(kChannel, 5, 3));
  EXPECT_TRUE(cn::RemoveRegistrationA(kChannel, 5, 1));
  EXPECT_EQ(cn::FindRegistrationA(kChannel, 5), 2u);

  cn::AddRegistrationB(kChannel, 7, 1);
  cn::AddRegistrationB(kChannel, 3, 1);
  cn::AddRegistrationB(kChannel, 7, 2);
  EXPECT_EQ(BKeyList(), (std::vector<uint32_t>{7, 3, 7}));
  EXPECT_FALSE(cn::RemoveRegistrationB(kChannel, 3, 9));
  EXPECT_EQ(BKeyList(), (std::vector<uint32_t>{7, 3, 7}));
  EXPECT_TRUE(cn::RemoveRegistrationB(kChannel, 7, 2));
  EXPECT_EQ(BKeyList(), (std::vector<uint32_t>{3, 7}));
  EXPECT_EQ(cn::FindRegistrationB(kChannel, 7), 1u);
  constexpr uint32_t kCopy = 0x82603100;
  cn::CopyRegistrationBKeys(kCopy, kChannel);
  ASSERT_EQ(ReadU32(kCopy + 4) - ReadU32(kCopy), 8u);
  EXPECT_EQ(ReadU32(ReadU32(kCopy)), 3u);
  EXPECT_EQ(ReadU32(ReadU32(kCopy) + 4), 7u);
  tavo::online::containers::ContainerVectorRelease(kCopy);
}

TEST_F(OnlineChannelTablesTest, TheTimerIndexHoldsEachPacketOnceUnderItsFireTime) {
  cr::NetPacketInit(Packet(0), 0, 2, 0x20, 0);
  PlantU32(Packet(0) + kInterval, 300);
  cr::NetPacketInit(Packet(1), 0, 2, 0, 0);  // no timer block
  const uint64_t before = tavo::online::strings::CurrentTime();
  cn::AddPacketTimer(kTimers, Packet(0));
  const uint64_t fire = ReadU64(Packet(0) + kFireTime);
  EXPECT_GE(fire, before + 300);
  EXPECT_LE(fire, tavo::online::strings::CurrentTime() + 300);
  cn::AddPacketTimer(kTimers, Packet(0));  // re-armed: its entry replaced
  EXPECT_EQ(ReadU32(kTimers + 4), 1u);
  EXPECT_EQ(ReadU32(kTimers + 12), 1u);
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 2u);
  cn::AddPacketTimer(kTimers, Packet(1));
  cn::RemovePacketTimer(kTimers, Packet(1));
  EXPECT_EQ(ReadU32(kTimers + 4), 1u);
  EXPECT_EQ(ReadU32(Packet(1) + kCount), 1u);
  // A fire time changed after the packet went in is not found.
  const uint64_t armed = ReadU64(Packet(0) + kFireTime);
  PlantU64(Packet(0) + kFireTime, armed + 1);
  cn::RemovePacketTimer(kTimers, Packet(0));
  EXPECT_EQ(ReadU32(kTimers + 4), 1u);
  PlantU64(Packet(0) + kFireTime, armed);
  cn::RemovePacketTimer(kTimers, Packet(0));
  EXPECT_EQ(ReadU32(kTimers + 4), 0u);
  EXPECT_EQ(ReadU32(kTimers + 12), 0u);
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 1u);
}

// Re-arming a packet that only the index holds (a packet whose sender let it go) keeps it alive.
TEST_F(OnlineChannelTablesTest, ReArmingAPacketTheIndexAloneHoldsKeepsIt) {
  const uint32_t packet = cr::FrameworkNew(240, 0, 0);
  ASSERT_NE(packet, 0u);
  cr::NetPacketInit(packet, 0, 2, 0x20, 0);
  PlantU32(packet + kInterval, 300);
  cn::AddPacketTimer(kTimers, packet);
  ASSERT_EQ(ReadU32(packet + kCount), 2u);
  fn::RefCountedReleaseCall(packet);  // the index's reference is the only one left
  ASSERT_EQ(ReadU32(packet + kCount), 1u);
  cn::AddPacketTimer(kTimers, packet);
  EXPECT_EQ(ReadU32(packet), cr::ExtendedNetPacketTable());
  EXPECT_EQ(ReadU32(packet + kCount), 1u);
  EXPECT_EQ(ReadU32(kTimers + 4), 1u);       // one member
  EXPECT_EQ(ReadU32(kTimers + 8 + 4), 1u);   // one schedule entry
  cn::RemovePacketTimer(kTimers, packet);    // frees it
  EXPECT_EQ(ReadU32(kTimers + 4), 0u);
  EXPECT_EQ(ReadU32(kTimers + 8 + 4), 0u);
}

TEST_F(OnlineChannelTablesTest, TheDrainTellsEachAttachedObjectAndSkipsNullOnes) {
  std::vector<std::pair<uint32_t, uint32_t>> told;
  RegisterDouble<void(uint32_t, uint32_t)>(
      kDrainAddress, [&told](uint32_t object, uint32_t argument) { told.push_back({object, argument}); });
  cn::DrainAttachedObjects(kChannel);  // no list at all
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(kAttached));
  cn::DrainAttachedObjects(kChannel);  // an empty list
  constexpr uint32_t kObjects = 0x82603200, kWord = 0x82603300;
  for (uint32_t object : {kObjects, 0u, kObjects + 16}) {
    if (object != 0) PlantU32(object, kAttachedClass.Table());
    PlantU32(kWord, object);
    tavo::online::collections::ContainerListInsert(kAttached, ReadU32(kAttached), kWord, 4);
  }
  EXPECT_EQ(ReadU32(kAttached + 4), 3u);
  cn::DrainAttachedObjects(kChannel);
  EXPECT_EQ(ReadU32(kAttached + 4), 0u);
  EXPECT_EQ(told, (std::vector<std::pair<uint32_t, uint32_t>>{{kObjects, 1}, {kObjects + 16, 1}}));
  tavo::online::collections::ContainerListDestroy(kAttached);
}

}  // namespace
