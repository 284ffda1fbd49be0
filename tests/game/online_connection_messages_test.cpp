// Connection messages: the address-prefixed datagram (header bytes least significant first), a
// message queued on its owner after its attach call, and the guarded forwarding to a handler.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_messages_support.h"
#include "online/collections/container_lists.h"
#include "online/online_methods.h"
#include "online/serialisation/messages/connection_messages.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace collections = tavo::online::collections;
namespace strings = tavo::online::strings;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kPayloadBuffer = 0x82700000;
constexpr uint32_t kAddress = 0x82700040;  // socket address {family, port, address, zeros}
// The list starts at +4, so its head pointer is the owner's word at +4 and its count the word at
// +8.
constexpr uint32_t kOwner = 0x82700080;    // {table, message list}
constexpr uint32_t kMessage = 0x827000C0;
constexpr uint32_t kMessageTable = 0x82700100;
constexpr uint32_t kHandler = 0x82700200;  // {table, instance, enabled, tag}
constexpr uint32_t kHandlerTable = 0x82700240;
constexpr uint32_t kAttach = MethodRun(48, MethodGroup::kObjectsAndResults).Address(60);
constexpr uint32_t kComplete = MethodRun(48, MethodGroup::kObjectsAndResults).Address(61);
constexpr uint32_t kHandle = MethodRun(48, MethodGroup::kObjectsAndResults).Address(62);

// Extended packet offsets.
constexpr uint32_t kTypeFlags = 18, kPacketPayload = 36, kPacketConnection = 216;

// Plants the class tables that the code under test calls through: message slots 3 and 4, handler
// slot 1. The doubles behind them write to one shared log, calls_, so a test can compare the order
// of calls across both objects.
class OnlineMessagesConnectionTest : public OnlineMessagesTest {
 protected:
  void SetUp() override {
    OnlineMessagesTest::SetUp();
    PlantU32(kMessage, kMessageTable);
    PlantU32(kMessageTable + 3 * 4, kAttach);
    PlantU32(kMessageTable + 4 * 4, kComplete);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kAttach, [this](uint32_t result, uint32_t message, uint32_t owner) {
          EXPECT_NE(result, 0u);
          EXPECT_EQ(message, kMessage);
          // The list count is read during the attach call itself, which shows whether the message
          // was already linked at that moment.
          calls_.push_back("attach " + std::to_string(owner == kOwner) + " listed " +
                           std::to_string(ReadU32(kOwner + 8)));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kComplete, [this](uint32_t result, uint32_t message, uint32_t tag) {
          EXPECT_NE(result, 0u);
          EXPECT_EQ(message, kMessage);
          calls_.push_back("complete " + std::to_string(tag));
        });
    PlantU32(kHandler, kHandlerTable);
    PlantU32(kHandlerTable + 4, kHandle);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kHandle, [this](uint32_t handler, uint32_t a, uint32_t b, uint32_t c, uint32_t message) {
          EXPECT_EQ(handler, kHandler);
          EXPECT_EQ(message, kMessage);
          // Reading the current instance inside the call proves that it was selected before the
          // handler ran, not afterwards.
          calls_.push_back("handle " + std::to_string(a) + " " + std::to_string(b) + " " +
                           std::to_string(c) + " instance " +
                           std::to_string(ser::GetCurrentInstance()));
          // Handed back as a full word, so a test can set bits above the low byte.
          return handled_;
        });
  }

  void PlantAddress(uint16_t port, uint32_t address) {
    PlantU16(kAddress, 2);
    PlantU16(kAddress + 2, port);
    PlantU32(kAddress + 4, address);
  }
  void PlantHandler(uint32_t instance, bool enabled, uint32_t tag) {
    PlantU32(kHandler + 4, instance);
    PlantU8(kHandler + 8, enabled ? 1 : 0);
    PlantU32(kHandler + 12, tag);
  }

  std::vector<std::string> calls_;
  uint32_t handled_ = 1;
};

// Six header bytes come before the payload: 0x0A000001 becomes 01 00 00 0A and port 0x1234 becomes
// 34 12, so two payload bytes make a buffer of eight. The payload is copied into a new buffer, and
// the caller's buffer keeps its single reference.
TEST_F(OnlineMessagesConnectionTest, ADatagramStartsWithTheAddressAndPortLeastSignificantFirst) {
  PlantAddress(0x1234, 0x0A000001);
  MakeBuffer(kPayloadBuffer, {0xAA, 0xBB});
  const uint32_t record = ser::MakeAddressedDatagram(kPayloadBuffer, 2, kAddress);
  ASSERT_NE(record, 0u);
  const uint32_t buffer = ReadU32(record + kPacketPayload);
  ASSERT_NE(buffer, 0u);
  EXPECT_NE(buffer, kPayloadBuffer);
  EXPECT_EQ(Contents(buffer), (Bytes{0x01, 0x00, 0x00, 0x0A, 0x34, 0x12, 0xAA, 0xBB}));
  EXPECT_EQ(ReadU32(buffer + kCount), 1u);  // the record's reference only
  // The low three bits of this byte hold the type passed as the second argument.
  EXPECT_EQ(ReadU8(record + kTypeFlags) & 7u, 2u);
  EXPECT_EQ(ReadU32(record + kPacketConnection), 0u);
  EXPECT_EQ(ReadU32(kPayloadBuffer + kCount), 1u);
}

TEST_F(OnlineMessagesConnectionTest, ADatagramTakesNoMoreThanThePayloadsCapacity) {
  PlantAddress(0xFFEE, 0xC0A80102);
  MakeBuffer(kPayloadBuffer, {1, 2, 3}, 3);
  // The stated size is far above the capacity of 3. The copy is cut to three bytes, giving nine
  // with the header, and the payload buffer's own size word is corrected to 3 as well.
  PlantU32(kPayloadBuffer + kSize, 0x7FFFFFFF);
  const uint32_t record = ser::MakeAddressedDatagram(kPayloadBuffer, 5, kAddress);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(Contents(ReadU32(record + kPacketPayload)),
            (Bytes{0x02, 0x01, 0xA8, 0xC0, 0xEE, 0xFF, 1, 2, 3}));
  EXPECT_EQ(ReadU32(kPayloadBuffer + kSize), 3u);
  EXPECT_EQ(ReadU8(record + kTypeFlags) & 7u, 5u);
}

TEST_F(OnlineMessagesConnectionTest, AQueuedMessageIsAttachedThenListedLast) {
  // The list needs its head before anything can be queued, and the destroy at the end gives back
  // the head and nodes.
  ASSERT_TRUE(collections::ContainerListInit(kOwner + 4));
  ser::QueueMessageToOwner(kOwner, kMessage);
  ASSERT_EQ(calls_, (std::vector<std::string>{"attach 1 listed 0"}));
  ASSERT_EQ(ReadU32(kOwner + 8), 1u);
  const uint32_t head = ReadU32(kOwner + 4);
  // The head's first word leads to the first node and its word at +4 to the last; a node keeps its
  // message at +8.
  EXPECT_EQ(ReadU32(ReadU32(head) + 8), kMessage);
  // Queuing the same message again is not filtered out: it gets a second node at the end.
  ser::QueueMessageToOwner(kOwner, kMessage);
  ASSERT_EQ(ReadU32(kOwner + 8), 2u);
  EXPECT_EQ(ReadU32(ReadU32(head + 4) + 8), kMessage);  // the last node
  collections::ContainerListDestroy(kOwner + 4);
}

// The completion call, which receives the handler's tag, follows only an accepted message.
// Acceptance is judged by the low byte of the answer, so 0x100 counts as declined although the
// word is not zero. The handler names instance 3, yet the log shows 0, because multi-instance mode
// is off.
TEST_F(OnlineMessagesConnectionTest, ForwardingAsksOnlyAnEnabledHandler) {
  struct Case {
    const char* name;
    bool enabled;
    uint32_t handled;
    bool result;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"disabled", false, 1, false, {}},
      {"handled", true, 1, true, {"handle 4 5 6 instance 0", "complete 99"}},
      {"declined", true, 0, false, {"handle 4 5 6 instance 0"}},
      {"answer in the low byte", true, 0x100, false, {"handle 4 5 6 instance 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows across calls, so each case has to start with an empty one.
    calls_.clear();
    PlantHandler(3, c.enabled, 99);
    handled_ = c.handled;
    EXPECT_EQ(ser::ForwardIfEnabled(kHandler, 4, 5, 6, kMessage), c.result);
    EXPECT_EQ(calls_, c.calls);
  }
}

// With the mode on, the handler's instance word is made current before the enabled byte decides
// anything. The handler therefore runs under instance 3, and the disabled one still leaves 2
// selected.
TEST_F(OnlineMessagesConnectionTest, ForwardingSelectsTheHandlersInstanceWhenSeveralRun) {
  strings::SetMultiInstanceMode(1);
  PlantHandler(3, true, 7);
  EXPECT_TRUE(ser::ForwardIfEnabled(kHandler, 1, 2, 3, kMessage));
  EXPECT_EQ(calls_, (std::vector<std::string>{"handle 1 2 3 instance 3", "complete 7"}));
  PlantHandler(2, false, 7);
  EXPECT_FALSE(ser::ForwardIfEnabled(kHandler, 1, 2, 3, kMessage));
  EXPECT_EQ(ser::GetCurrentInstance(), 2u);  // selected even for a disabled handler
  // The mode is not part of the fixture's own fields, so it is switched off again here.
  strings::SetMultiInstanceMode(0);
}

}  // namespace
