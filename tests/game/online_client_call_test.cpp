// The client call: construction with a held object (its reference), the state-change hook (the
// out-parameters emptied on reuse, the failure places served once), destruction of a call in
// progress (cancelled, its late reply finds nothing) and the pending call a reply names by
// connection, protocol and id.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/connections/calls/call_context.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/calls/pending_calls.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace ch = tavo::online::call_handlers;
namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;
namespace core = tavo::online::core_runtime;

constexpr uint32_t kFlag = 0x82800000;
constexpr uint32_t kFailure = 0x82800010;
constexpr uint32_t kResult = 0x82800020;
constexpr uint32_t kMessage = 0x82800100;
constexpr uint32_t kConnection = 0x1234;

class OnlineClientCallTest : public OnlineCallsTest {
 protected:
  uint32_t NewCall(uint32_t held = 0) {
    const uint32_t call = core::FrameworkAllocate(96, core::AllocationCategory::kObject);
    EXPECT_EQ(cp::ConstructClientCall(call, held), call);
    return call;
  }
  uint32_t NewContext() {
    const uint32_t record = core::FrameworkAllocate(36, core::AllocationCategory::kObject);
    return ch::ConstructConnectionContext(record);
  }
  void Fail(uint32_t call, uint32_t code) {
    PlantU32(kResult, code);
    PlantU32(kResult + 8, 27);
    con::MarkCallFailed(call, kResult);
  }
};

TEST_F(OnlineClientCallTest, ConstructionHoldsItsObjectWithAReferenceOfItsOwn) {
  const uint32_t context = NewContext();
  const uint32_t call = NewCall(context);
  EXPECT_EQ(ReadU32(call), cp::ClientCallTable());
  EXPECT_EQ(ReadU32(call + 4), 1u);
  EXPECT_EQ(ReadU32(call + 12), 0u);          // Idle
  EXPECT_EQ(ReadU32(call + 36), 0x80010001u);  // the default failure
  for (const uint32_t offset : {72u, 76u, 80u, 84u, 88u}) EXPECT_EQ(ReadU32(call + offset), 0u);
  EXPECT_EQ(ReadU32(call + 92), context);
  EXPECT_EQ(ReadU32(context + 4), 2u);

  const uint32_t other = NewContext();
  cp::SetHeldObject(call, other);
  EXPECT_EQ(ReadU32(context + 4), 1u);
  EXPECT_EQ(ReadU32(other + 4), 2u);
  cp::DeleteClientCall(call, 1);
  EXPECT_EQ(ReadU32(other + 4), 1u);
  ch::DeleteConnectionContext(context, 1);
  ch::DeleteConnectionContext(other, 1);
}

TEST_F(OnlineClientCallTest, AFailureServesItsPlacesOnceAndReuseDropsTheOutParameters) {
  const uint32_t call = NewCall();
  PlantU8(kFlag, 1);
  PlantU32(call + 84, kFlag);
  PlantU32(call + 88, kFailure);
  ASSERT_TRUE(con::BeginCall(call));
  ASSERT_TRUE(cp::AddOutParameter(call, kFlag));
  Fail(call, 0x80010004);
  EXPECT_EQ(ReadU8(kFlag), 0u);
  EXPECT_EQ(ReadU32(kFailure), 0x80010004u);
  EXPECT_EQ(ReadU32(call + 84), 0u);
  EXPECT_EQ(ReadU32(call + 88), 0u);
  EXPECT_EQ(cp::OutParameterCount(call), 1u);

  // Started again: the earlier out-parameters go; a second failure writes nowhere.
  PlantU8(kFlag, 1);
  ASSERT_TRUE(con::BeginCall(call));
  EXPECT_EQ(cp::OutParameterCount(call), 0u);
  Fail(call, 0x80010002);
  EXPECT_EQ(ReadU8(kFlag), 1u);
  EXPECT_EQ(ReadU32(kFailure), 0x80010004u);

  // A failure whose result is not stored leaves the places as they are.
  PlantU32(call + 84, kFlag);
  ASSERT_TRUE(con::BeginCall(call));
  con::SetCallContextStateDefault(call, 3);
  EXPECT_EQ(ReadU8(kFlag), 1u);
  EXPECT_EQ(ReadU32(call + 84), kFlag);
  cp::DeleteClientCall(call, 1);
}

TEST_F(OnlineClientCallTest, DestroyingACallInProgressCancelsItSoALateReplyFindsNothing) {
  const uint32_t call = NewCall();
  ASSERT_TRUE(con::BeginCall(call));
  const uint32_t id = ReadU32(call + 48);
  ASSERT_TRUE(ser::BindPendingCall(table_, id, kConnection, 18));
  ASSERT_TRUE(cp::AddOutParameter(call, kFlag));
  cp::DestroyClientCall(call);
  EXPECT_EQ(ReadU32(call + 12), 4u);  // Cancelled
  EXPECT_EQ(ser::LookUpPendingCall(table_, id), 0u);
  EXPECT_EQ(ReadU32(call + 72), 0u);  // the storage given back
  core::FrameworkRelease(call, core::AllocationCategory::kObject);
}

TEST_F(OnlineClientCallTest, AReplyNamesItsCallOnlyFromTheConnectionAndProtocolItWasSentWith) {
  const uint32_t call = NewCall();
  ASSERT_TRUE(con::BeginCall(call));
  const uint32_t id = ReadU32(call + 48);
  ASSERT_TRUE(ser::BindPendingCall(table_, id, kConnection, 18));
  struct Case {
    uint32_t id;
    uint32_t connection;
    uint32_t protocol;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {id, kConnection, 18, call},
      {id, kConnection + 4, 18, 0},  // the right id on another connection
      {id, kConnection, 19, 0},      // ... or for another protocol
      {id, 0, 18, 0},                // ... or delivered locally
      {id + 1, kConnection, 18, 0},  // an id nobody waits for
  };
  for (const Case& c : cases) {
    ser::CallMessageInit(kMessage);
    const uint8_t bytes[4] = {static_cast<uint8_t>(c.id), static_cast<uint8_t>(c.id >> 8),
                              static_cast<uint8_t>(c.id >> 16), static_cast<uint8_t>(c.id >> 24)};
    ASSERT_TRUE(ser::StreamWriteHostBytes(kMessage, bytes));
    EXPECT_EQ(cp::FindPendingCallFromStream(kMessage, c.connection, c.protocol), c.expected);
  }
  ser::CallMessageInit(kMessage);  // no id at all
  EXPECT_EQ(cp::FindPendingCallFromStream(kMessage, kConnection, 18), 0u);
  cp::DeleteClientCall(call, 1);
}

}  // namespace
