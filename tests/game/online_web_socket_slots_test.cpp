// The socket I/O table's slot removal, a datagram socket's slot release and the endpoint
// address's text setter.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "online/collections/socket_slots.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/online_methods.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;

constexpr uint32_t kCaller = 1;
constexpr uint32_t kSet = 0x82600000;     // the socket I/O table (60 bytes)
constexpr uint32_t kSocket = 0x82600100;  // a connection socket (288 bytes)
constexpr uint32_t kHeld = 0x82600300;    // a reference-counted object: its table word
constexpr uint32_t kHeldTable = 0x82600320;
constexpr uint32_t kCell = 0x82600340;
constexpr uint32_t kAddress = 0x82600400;  // an endpoint address (its text from +68)
constexpr uint32_t kText = 0x82600500;
constexpr uint32_t kRelease =
    tavo::online::MethodRun(45, tavo::online::MethodGroup::kSockets).Address(63);
constexpr uint32_t kWaitTimeout = 0x102;  // WSA_WAIT_TIMEOUT
// The table's slots from +20, its event block's address at +56; an operation's status at +20,
// its held object at +24, its event at +44.
constexpr uint32_t kSlots = 20, kEvents = 56, kOpStatus = 20, kOpHeld = 24, kOpEvent = 44;

class OnlineWebSocketSlotsTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    core::SocketOperationSetInit(kSet);
    for (uint32_t i = 0; i < 288; i += 4)
      PlantU32(kSocket + i, 0);
    PlantU32(kSocket + 160, kSet);
    PlantU32(kHeld, kHeldTable);
    PlantU32(kHeldTable + 8, kRelease);
    RegisterDouble<void(uint32_t)>(kRelease, [this](uint32_t object) {
      EXPECT_EQ(object, kHeld);
      ++releases_;
    });
  }
  void TearDown() override {
    for (uint32_t i = 0; i < 8; ++i)
      core::ReleaseSocketOperation(kSet, Slot(i));
    core::SocketOperationSetDestroy(kSet);
    OnlineNetTest::TearDown();
  }

  uint32_t Slot(uint32_t i) const { return ReadU32(kSet + kSlots + 4 * i); }
  uint32_t Event(uint32_t i) const { return ReadU32(ReadU32(kSet + kEvents) + 4 * i); }
  bool Signalled(uint32_t event) {
    PlantU32(kCell, event);
    return vdk::net::NetDll_WSAWaitForMultipleEvents(kCaller, 1, vdk::GuestPtr<vdk::be_u32>(kCell),
                                                     0, 0, 0) != kWaitTimeout;
  }

  int releases_ = 0;
};

TEST_F(OnlineWebSocketSlotsTest, RemovingASlotClearsItsEntryAndResetsOnlyItsEvent) {
  uint32_t slots[6];
  for (uint32_t& slot : slots) {
    slot = core::AllocateSocketOperation(kSet);
    ASSERT_NE(slot, 0u);
  }
  for (uint32_t i = 0; i < 8; ++i)
    vdk::net::NetDll_WSASetEvent(kCaller, Event(i));
  col::SocketIoTableRemove(kSet, slots[5]);
  EXPECT_EQ(Slot(5), 0u);
  EXPECT_FALSE(Signalled(Event(5)));
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Slot(i), slots[i]) << i;
    EXPECT_TRUE(Signalled(Event(i))) << i;
  }
  EXPECT_TRUE(Signalled(Event(6)));

  // A slot no entry holds (the same one again, or 0): nothing changes, nothing is freed again.
  col::SocketIoTableRemove(kSet, slots[5]);
  col::SocketIoTableRemove(kSet, 0);
  EXPECT_EQ(Slot(4), slots[4]);
  EXPECT_TRUE(Signalled(Event(4)));
  // The entry is free for a new slot.
  EXPECT_NE(core::AllocateSocketOperation(kSet), 0u);
  EXPECT_NE(Slot(5), 0u);
}

TEST_F(OnlineWebSocketSlotsTest, ReleasingASlotDropsItsHeldObjectAndTakesItOutOfTheTable) {
  const uint32_t idle = core::AllocateSocketOperation(kSet);
  const uint32_t pending = core::AllocateSocketOperation(kSet);
  ASSERT_NE(idle, 0u);
  ASSERT_NE(pending, 0u);
  PlantU32(idle + kOpHeld, kHeld);
  // Not pending: no wait, the held object released once.
  col::ReleaseSocketIoSlot(kSocket, idle);
  EXPECT_EQ(releases_, 1);
  EXPECT_EQ(Slot(0), 0u);

  // Pending with its event signalled: the wait ends at once; no held object.
  PlantU8(pending + kOpStatus, 1);
  ASSERT_EQ(ReadU32(pending + kOpEvent), Event(1));
  vdk::net::NetDll_WSASetEvent(kCaller, Event(1));
  col::ReleaseSocketIoSlot(kSocket, pending);
  EXPECT_EQ(releases_, 1);
  EXPECT_EQ(Slot(1), 0u);
  EXPECT_FALSE(Signalled(Event(1)));

  // A null slot does nothing.
  col::ReleaseSocketIoSlot(kSocket, 0);
}

TEST_F(OnlineWebSocketSlotsTest, APendingSlotWhoseEventNeverComesIsStillRemoved) {
  const uint32_t pending = core::AllocateSocketOperation(kSet);
  ASSERT_NE(pending, 0u);
  PlantU8(pending + kOpStatus, 1);
  col::ReleaseSocketIoSlot(kSocket, pending);  // the bounded wait of one second runs out
  EXPECT_EQ(Slot(0), 0u);
}

TEST_F(OnlineWebSocketSlotsTest, SettingTheEndpointTextMarksTheAddressUnparsed) {
  constexpr uint32_t kTextWord = kAddress + 68, kParsed = kAddress + 72, kHasText = kAddress + 73,
                     kValid = kAddress + 74;
  PlantU32(kTextWord, 0);
  PlantU8(kParsed, 1);
  PlantU8(kValid, 1);
  PlantU8(kHasText, 0);
  PlantString(kText, "udp://10.0.0.1:3074");
  col::SetOptionalString(kAddress, kText);
  const uint32_t first = ReadU32(kTextWord);
  ASSERT_NE(first, 0u);
  EXPECT_NE(first, kText);
  EXPECT_EQ(ReadString(first), "udp://10.0.0.1:3074");
  EXPECT_EQ(ReadU32(first - 4), 20u);  // length + 1
  EXPECT_EQ(ReadU8(kParsed), 0u);
  EXPECT_EQ(ReadU8(kValid), 0u);
  EXPECT_EQ(ReadU8(kHasText), 1u);

  // The empty text: a one-byte block.
  PlantU8(kParsed, 1);
  PlantU8(kValid, 1);
  PlantString(kText, "");
  col::SetOptionalString(kAddress, kText);
  ASSERT_NE(ReadU32(kTextWord), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kTextWord) - 4), 1u);
  EXPECT_EQ(ReadU8(kHasText), 1u);
  EXPECT_EQ(ReadU8(kParsed), 0u);

  // Its own text (inside the block it replaces) is copied before the block goes.
  PlantString(kText, "self");
  col::SetOptionalString(kAddress, kText);
  col::SetOptionalString(kAddress, ReadU32(kTextWord) + 1);
  EXPECT_EQ(ReadString(ReadU32(kTextWord)), "elf");

  // A null text frees the old one, clears hasText and keeps parsed and valid.
  PlantU8(kParsed, 1);
  PlantU8(kValid, 1);
  col::SetOptionalString(kAddress, 0);
  EXPECT_EQ(ReadU32(kTextWord), 0u);
  EXPECT_EQ(ReadU8(kHasText), 0u);
  EXPECT_EQ(ReadU8(kParsed), 1u);
  EXPECT_EQ(ReadU8(kValid), 1u);
}

}  // namespace
