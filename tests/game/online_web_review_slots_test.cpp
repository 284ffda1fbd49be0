// The socket I/O table's slot removal reaches every one of its eight entries, and an event block
// that holds fewer events than entries (or none) is never read past its end.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "online/collections/socket_slots.h"
#include "online/core_runtime/sockets/operation_set.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;

constexpr uint32_t kCaller = 1;
constexpr uint32_t kSet = 0x82600000;  // the socket I/O table (60 bytes)
constexpr uint32_t kCell = 0x82600340;
constexpr uint32_t kWaitTimeout = 0x102;  // WSA_WAIT_TIMEOUT
// The table's entries from +20, its event block's address at +56.
constexpr uint32_t kSlots = 20, kEvents = 56;

class OnlineWebReviewSlotsTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    core::SocketOperationSetInit(kSet);
    events_ = ReadU32(kSet + kEvents);
  }
  void TearDown() override {
    PlantU32(kSet + kEvents, events_);
    PlantU32(events_ - 4, 8);
    for (uint32_t i = 0; i < 8; ++i)
      core::ReleaseSocketOperation(kSet, Slot(i));
    core::SocketOperationSetDestroy(kSet);
    OnlineNetTest::TearDown();
  }

  uint32_t Slot(uint32_t i) const { return ReadU32(kSet + kSlots + 4 * i); }
  uint32_t Event(uint32_t i) const { return ReadU32(events_ + 4 * i); }
  bool Signalled(uint32_t event) {
    PlantU32(kCell, event);
    return vdk::net::NetDll_WSAWaitForMultipleEvents(kCaller, 1, vdk::GuestPtr<vdk::be_u32>(kCell),
                                                     0, 0, 0) != kWaitTimeout;
  }

  uint32_t events_ = 0;
};

TEST_F(OnlineWebReviewSlotsTest, EveryEntryIsReachedAndTheEventBlockIsBounded) {
  uint32_t slots[8];
  for (uint32_t& slot : slots) {
    slot = core::AllocateSocketOperation(kSet);
    ASSERT_NE(slot, 0u);
  }
  for (uint32_t i = 0; i < 8; ++i)
    vdk::net::NetDll_WSASetEvent(kCaller, Event(i));
  struct Case {
    uint32_t entry;
    uint32_t event_count;  // the event block's count word; 0xFFFFFFFF: no event block
    bool reset;            // the entry's event is reset
  };
  const Case cases[] = {
      {7, 8, true},             // the last entry
      {0, 8, true},             // the first
      {6, 5, false},            // past the events the block holds
      {5, 6, true},             // the block's last event
      {3, 0xFFFFFFFFu, false},  // no event block at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    if (c.event_count == 0xFFFFFFFFu) {
      PlantU32(kSet + kEvents, 0);
    } else {
      PlantU32(kSet + kEvents, events_);
      PlantU32(events_ - 4, c.event_count);
    }
    col::SocketIoTableRemove(kSet, slots[c.entry]);
    EXPECT_EQ(Slot(c.entry), 0u);
    EXPECT_NE(Signalled(Event(c.entry)), c.reset);
  }
  PlantU32(kSet + kEvents, events_);
  PlantU32(events_ - 4, 8);
  for (const uint32_t entry : {1u, 2u, 4u}) {
    EXPECT_EQ(Slot(entry), slots[entry]) << entry;
    EXPECT_TRUE(Signalled(Event(entry))) << entry;
  }
}

}  // namespace
