// The remote-call framing: the compact protocol header in request and reply form (golden bytes),
// the escaped form read for any id, short headers, a whole request and replies of both statuses,
// the reply status read back (a missing status is the default failure) and the call id written by
// BeginCall.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace ser = tavo::online::serialisation;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMessage = 0x82800000;
constexpr uint32_t kBody = 0x82800100;
constexpr uint32_t kIncoming = 0x82800200;  // an incoming-call record: outcome at +20
constexpr uint32_t kOutRequest = 0x82800300;
constexpr uint32_t kOutId = 0x82800304;
constexpr uint32_t kResult = 0x82800310;
constexpr uint32_t kSentinel = 0xA5A5A5A5;

class OnlineCallFramingTest : public OnlineCallsTest {
 protected:
  // A new call message; `payload` appended after its length header.
  void Build(uint32_t message, const Bytes& payload = {}) {
    ASSERT_EQ(ser::CallMessageInit(message), message);
    if (!payload.empty()) {
      ASSERT_TRUE(ser::StreamWriteHostBytes(message, payload));
    }
  }
  // The payload written so far (after the 4-byte length header).
  Bytes Payload(uint32_t message) const {
    const uint32_t buffer = ReadU32(message + 4);
    const Bytes all = ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
    return Bytes(all.begin() + 4, all.end());
  }
  // The whole finished message.
  Bytes Finished(uint32_t message) const {
    const uint32_t buffer = ser::FinishMessage(message);
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  uint8_t ErrorFlag(uint32_t message) const { return ReadU8(message + 0); }
  void ReadHeader(uint32_t message) {
    PlantU32(kOutRequest, kSentinel);
    PlantU16(kOutId, 0xA5A5);
    cp::ReadCompactProtocolId(message, kOutRequest, kOutId);
  }
  void PlantOutcome(uint32_t record, uint32_t code) { PlantU32(record + 20, code); }
};

TEST_F(OnlineCallFramingTest, HeadersOfBothFormsAreTheGoldenBytesAndReadBack) {
  struct Case {
    uint16_t id;
    Bytes request;
    Bytes reply;
  };
  const std::vector<Case> cases = {
      {5, {0x85}, {0x05}},
      {18, {0x92}, {0x12}},
      {126, {0xFE}, {0x7E}},
      {127, {0xFF, 0x7F, 0x00}, {0x7F, 0x7F, 0x00}},
      {300, {0xFF, 0x2C, 0x01}, {0x7F, 0x2C, 0x01}},
      {0, {0x80}, {0x00}},
      {0xFFFF, {0xFF, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    Build(kMessage);
    cp::WriteCompactProtocolId(kMessage, 1, c.id);
    EXPECT_EQ(Payload(kMessage), c.request) << c.id;
    ReadHeader(kMessage);
    EXPECT_EQ(ReadU32(kOutRequest), 1u) << c.id;
    EXPECT_EQ(ReadU16(kOutId), c.id);
    EXPECT_EQ(ErrorFlag(kMessage), 0u);

    Build(kMessage);
    cp::WriteProtocolHeader(kMessage, c.id, 0);
    EXPECT_EQ(Payload(kMessage), c.reply) << c.id;
    ReadHeader(kMessage);
    EXPECT_EQ(ReadU32(kOutRequest), 0u) << c.id;
    EXPECT_EQ(ReadU16(kOutId), c.id);
    EXPECT_EQ(ErrorFlag(kMessage), 0u);
  }
}

TEST_F(OnlineCallFramingTest, TheEscapedFormIsReadForAnyIdAndShortHeadersSetTheErrorFlag) {
  struct Case {
    Bytes bytes;
    uint32_t is_request;
    uint16_t id;
    uint8_t error;
  };
  const std::vector<Case> cases = {
      {{0xFF, 0x7E, 0x00}, 1, 126, 0},
      {{0x7F, 0x00, 0x01}, 0, 256, 0},
      {{0xFF, 0x05, 0x00}, 1, 5, 0},
      {{0x7F, 0x12, 0x00}, 0, 18, 0},
      {{}, kSentinel, 0xA5A5, 1},     // nothing there: both keep their values
      {{0xFF}, 1, 0x7F, 1},           // the escape's u16 missing
      {{0x7F, 0x2C}, 0, 0x7F, 1},     // half of it
  };
  for (const Case& c : cases) {
    Build(kMessage, c.bytes);
    ReadHeader(kMessage);
    EXPECT_EQ(ReadU32(kOutRequest), c.is_request) << c.bytes.size();
    EXPECT_EQ(ReadU16(kOutId), c.id);
    EXPECT_EQ(ErrorFlag(kMessage), c.error);
  }
}

TEST_F(OnlineCallFramingTest, ARequestIsLengthHeaderProtocolCallIdAndMethod) {
  Build(kMessage);
  cp::WriteProtocolHeader(kMessage, 5, 1);
  cp::WriteUInt32Value(kMessage, 7);
  cp::BeginMessage(kMessage, 2);
  EXPECT_EQ(Finished(kMessage),
            (Bytes{0x09, 0, 0, 0, 0x85, 0x07, 0, 0, 0, 0x02, 0, 0, 0}));

  // Read back by the serving side: header, call id, method.
  ser::FinishMessage(kMessage);
  ReadHeader(kMessage);
  EXPECT_EQ(ReadU16(kOutId), 5u);
  EXPECT_EQ(cp::ReadUInt32Value(kMessage), 7u);
  EXPECT_EQ(cp::ReadMethodId(kMessage), 2u);
  EXPECT_EQ(ErrorFlag(kMessage), 0u);
  EXPECT_EQ(cp::ReadMethodId(kMessage), 0u);  // nothing left
  EXPECT_EQ(ErrorFlag(kMessage), 1u);
}

TEST_F(OnlineCallFramingTest, BeginCallWritesTheNewCallIdOnlyWhenTheCallStarts) {
  const uint32_t call = NewContext();
  Build(kMessage);
  ASSERT_TRUE(cp::BeginCallAndWriteCallId(kMessage, call));
  const uint32_t id = ReadU32(call + 48);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(Payload(kMessage),
            (Bytes{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                   static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)}));
  // Already in progress: refused, nothing written.
  EXPECT_FALSE(cp::BeginCallAndWriteCallId(kMessage, call));
  EXPECT_EQ(Payload(kMessage).size(), 4u);
  tavo::online::connections::DestroyCallContext(call);
}

TEST_F(OnlineCallFramingTest, RepliesCarryTheBodyOnlyOnSuccess) {
  Build(kBody);
  cp::BeginMessage(kBody, cp::ReplyNumber(2));
  ASSERT_TRUE(ser::StreamWriteHostBytes(kBody, Bytes{0x01}));

  PlantOutcome(kIncoming, 0x00010001);
  Build(kMessage);
  cp::WriteCompactProtocolId(kMessage, 0, 5);
  cp::WriteReply(kMessage, kIncoming, 7, kBody);
  EXPECT_EQ(Finished(kMessage), (Bytes{0x0B, 0, 0, 0, 0x05, 0x01, 0x07, 0, 0, 0, 0x02, 0x80, 0,
                                       0, 0x01}));

  PlantOutcome(kIncoming, 0x80010002);
  Build(kMessage);
  cp::WriteCompactProtocolId(kMessage, 0, 5);
  cp::WriteReplyBody(kMessage, kIncoming, 7, kBody);
  EXPECT_EQ(Finished(kMessage),
            (Bytes{0x0A, 0, 0, 0, 0x05, 0x00, 0x02, 0x00, 0x01, 0x80, 0x07, 0, 0, 0}));

  // No call under dispatch: the default failure.
  Build(kMessage);
  cp::WriteReply(kMessage, 0, 7, kBody);
  EXPECT_EQ(Payload(kMessage), (Bytes{0x00, 0x01, 0x00, 0x01, 0x80, 0x07, 0, 0, 0}));

  Build(kMessage);
  cp::BeginMessage(kMessage, cp::ReplyNumber(30));
  EXPECT_EQ(Payload(kMessage), (Bytes{0x1E, 0x80, 0x00, 0x00}));
}

TEST_F(OnlineCallFramingTest, TheReplyStatusReadsBackAndAMissingOneIsTheDefaultFailure) {
  struct Case {
    Bytes bytes;
    uint32_t code;
    uint8_t error;
  };
  const std::vector<Case> cases = {
      {{0x01, 0x07, 0, 0, 0}, 0x00010001, 0},
      {{0x00, 0x02, 0x00, 0x01, 0x80, 0x07, 0, 0, 0}, 0x80010002, 0},
      {{0x00, 0x04, 0x00, 0x01, 0x80, 0x07, 0, 0, 0}, 0x80010004, 0},
      {{0x02, 0x07, 0, 0, 0}, 0x80010001, 0},  // neither 0 nor 1
      {{0xFF}, 0x80010001, 0},
      {{}, 0x80010001, 1},                     // no status at all
      {{0x00, 0x02, 0x00}, 0x80010001, 1},     // a failure whose code is cut
  };
  for (const Case& c : cases) {
    Build(kMessage, c.bytes);
    PlantU32(kResult, kSentinel);
    EXPECT_EQ(cp::ReadReplyStatus(kMessage, kResult), kResult);
    EXPECT_EQ(ReadU32(kResult), c.code) << c.bytes.size();
    EXPECT_EQ(ErrorFlag(kMessage), c.error) << c.bytes.size();
  }
  // The call id follows the status.
  Build(kMessage, {0x00, 0x02, 0x00, 0x01, 0x80, 0x07, 0, 0, 0});
  cp::ReadReplyStatus(kMessage, kResult);
  EXPECT_EQ(cp::ReadUInt32Value(kMessage), 7u);
}

}  // namespace
