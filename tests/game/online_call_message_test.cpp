// The call message: construction, reset and clear, the length header and its read-back, whole
// messages appended, and length-prefixed blocks read out of hostile bytes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_messages_support.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/results/members.h"
#include "online/serialisation/messages/call_message.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;

constexpr uint32_t kMessage = 0x82700000;
constexpr uint32_t kOther = 0x82700100;
constexpr uint32_t kReceived = 0x82700200;  // a received buffer object
constexpr uint32_t kResultOut = 0x82700300;

class OnlineMessagesCallMessageTest : public OnlineMessagesTest {
 protected:
  // A new message with `payload` appended behind its header.
  void Build(uint32_t message, const Bytes& payload = {}) {
    ASSERT_EQ(ser::CallMessageInit(message), message);
    Append(BufferOf(message), payload);
  }
};

TEST_F(OnlineMessagesCallMessageTest, ANewMessageHoldsItsHeaderAndASuccessResult) {
  PlantU32(kMessage + kWords + 12, 0xDEADBEEF);
  PlantU64(kMessage + kTag, 77);
  Build(kMessage);
  const uint32_t buffer = BufferOf(kMessage);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(ReadU32(buffer + kCapacity), 1024u);
  EXPECT_EQ(ReadU8(kMessage + kError), 0u);
  EXPECT_EQ(ReadU32(kMessage + kPosition), 4u);
  EXPECT_EQ(ReadU32(kMessage + kResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(kMessage + kResultLine), 27u);
  EXPECT_EQ(ReadU64(kMessage + kTag), 0u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kMessage + kWords + 4 * i), 0u);
  EXPECT_EQ(Contents(buffer), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(ser::FinishMessage(kMessage), buffer);
  EXPECT_EQ(Contents(buffer), (Bytes{0, 0, 0, 0}));
}

TEST_F(OnlineMessagesCallMessageTest, FinishingWritesThePayloadLengthLeastSignificantByteFirst) {
  struct Case {
    Bytes payload;
    Bytes header;
  };
  const std::vector<Case> cases = {
      {{}, {0, 0, 0, 0}},
      {{0x61, 0x62, 0x63}, {3, 0, 0, 0}},
      {Bytes(10, 0xEE), {0x0A, 0, 0, 0}},
      {Bytes(0x1234, 0x11), {0x34, 0x12, 0, 0}},  // past the first block's 1,024 bytes
  };
  for (const Case& c : cases) {
    Build(kMessage, c.payload);
    const uint32_t buffer = ser::FinishMessage(kMessage);
    ser::FinishMessage(kMessage);  // twice: the same bytes
    Bytes expected = c.header;
    expected.insert(expected.end(), c.payload.begin(), c.payload.end());
    EXPECT_EQ(Contents(buffer), expected) << c.payload.size();
    EXPECT_EQ(ser::CallMessageHeaderLength(kMessage), c.payload.size());
    EXPECT_TRUE(ser::CallMessageLengthMatches(kMessage));
    EXPECT_EQ(ReadU32(kMessage + kPosition), 4u);
  }
}

TEST_F(OnlineMessagesCallMessageTest, HeaderLengthKeepsTheReadPosition) {
  Build(kMessage, {1, 2, 3, 4, 5, 6, 7, 8});
  PlantU32(kMessage + kPosition, 9);
  EXPECT_EQ(ser::CallMessageHeaderLength(kMessage), 8u);
  EXPECT_EQ(ReadU32(kMessage + kPosition), 9u);
  EXPECT_EQ(ReadU8(kMessage + kError), 0u);
}

TEST_F(OnlineMessagesCallMessageTest, AMessageShorterThanItsHeaderFailsItsHeaderRead) {
  MakeBuffer(kReceived, {0x05, 0x06});
  core::CallMessageFromBuffer(kMessage, kReceived);
  EXPECT_EQ(ReadU32(kMessage + kPosition), 0u);
  ser::CallMessageHeaderLength(kMessage);
  EXPECT_EQ(ReadU8(kMessage + kError), 1u);
  EXPECT_EQ(ReadU32(kReceived + kSize), 2u);  // the header went past the size, which is kept
  fnd::GetCallMessageResult(kResultOut, kMessage);
  EXPECT_EQ(ReadU32(kResultOut), 0x8001000Fu);
}

TEST_F(OnlineMessagesCallMessageTest, ResetAndClearEmptyAMessageButKeepItsResultAndWords) {
  for (const auto reset : {ser::CallMessageReset, ser::CallMessageClear}) {
    Build(kMessage, Bytes(296, 0x5A));  // 300 bytes in all
    PlantU8(kMessage + kError, 1);
    PlantU32(kMessage + kPosition, 17);
    PlantU32(kMessage + kResultCode, 0x80010007);
    PlantU64(kMessage + kTag, 0x1122334455667788);
    PlantU32(kMessage + kWords + 4, 0xCAFE);
    PlantBytes(ReadU32(BufferOf(kMessage) + kData), Bytes{9, 9, 9, 9});
    reset(kMessage);
    EXPECT_EQ(Contents(BufferOf(kMessage)), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(ReadU32(BufferOf(kMessage) + kCapacity), 1024u);
    EXPECT_EQ(ReadU32(kMessage + kPosition), 4u);
    EXPECT_EQ(ReadU8(kMessage + kError), 0u);
    EXPECT_EQ(ReadU64(kMessage + kTag), 0u);
    EXPECT_EQ(ReadU32(kMessage + kResultCode), 0x80010007u);
    EXPECT_EQ(ReadU32(kMessage + kWords + 4), 0xCAFEu);
  }
}

TEST_F(OnlineMessagesCallMessageTest, AResetBufferBelowTheHeaderStaysEmpty) {
  Build(kMessage);
  tavo::online::shared_objects::PooledBufferSetCapacity(BufferOf(kMessage), 3);
  ser::CallMessageReset(kMessage);
  EXPECT_EQ(ReadU32(BufferOf(kMessage) + kSize), 0u);
  EXPECT_EQ(ReadU32(kMessage + kPosition), 0u);
  EXPECT_EQ(ReadU32(BufferOf(kMessage) + kCapacity), 3u);
}

TEST_F(OnlineMessagesCallMessageTest, AppendingAMessageCopiesItsWholeFinishedBuffer) {
  Build(kMessage, {0x61, 0x62, 0x63});
  Build(kOther);
  EXPECT_EQ(ser::CallMessageAppend(kOther, kMessage), kOther);
  EXPECT_EQ(Contents(BufferOf(kOther)), (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0x63}));
  EXPECT_EQ(Contents(BufferOf(kMessage)), (Bytes{3, 0, 0, 0, 0x61, 0x62, 0x63}));
  EXPECT_EQ(ReadU32(kOther + kPosition), 4u);
}

TEST_F(OnlineMessagesCallMessageTest, AppendingAMessageToItselfDoublesItsBytes) {
  Build(kMessage, Bytes(1020, 0x42));  // 1,024 bytes: the copy needs new storage
  ser::CallMessageAppend(kMessage, kMessage);
  Bytes once = {0xFC, 0x03, 0, 0};
  once.insert(once.end(), 1020, 0x42);
  Bytes twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Contents(BufferOf(kMessage)), twice);
}

// A block read at the message's position (after `skip` bytes already read, for unaligned
// cursors); the destination keeps its own position.
struct BlockCase {
  const char* name;
  std::vector<uint8_t> payload;
  uint32_t skip;
  std::vector<uint8_t> appended;
  uint32_t position;  // afterwards
  bool error;
};

TEST_F(OnlineMessagesCallMessageTest, LengthPrefixedBlocksStayInsideTheMessage) {
  const std::vector<BlockCase> cases = {
      {"three bytes", {3, 0, 0, 0, 0x61, 0x62, 0x63}, 0, {0x61, 0x62, 0x63}, 11, false},
      {"unaligned", {0xFF, 2, 0, 0, 0, 0x71, 0x72, 0x73}, 1, {0x71, 0x72}, 11, false},
      {"empty block", {0, 0, 0, 0, 0x61}, 0, {}, 8, false},
      {"count past the bytes", {4, 0, 0, 0, 0x61, 0x62, 0x63}, 0, {}, 8, true},
      {"count wrapping 32 bits", {0xF8, 0xFF, 0xFF, 0xFF, 0x61, 0x62}, 0, {}, 8, true},
      {"largest count", {0xFF, 0xFF, 0xFF, 0xFF, 0x61}, 0, {}, 8, true},
      {"short count", {1, 0, 0}, 0, {}, 7, true},
      {"no bytes", {}, 0, {}, 4, true},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    Build(kMessage, c.payload);
    ser::FinishMessage(kMessage);
    PlantU32(kMessage + kPosition, 4 + c.skip);
    Build(kOther, {0xAB});
    PlantU32(kOther + kPosition, 5);
    EXPECT_EQ(ser::ReadLengthPrefixedBlock(kMessage, kOther), kMessage);
    Bytes expected = {0, 0, 0, 0, 0xAB};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(Contents(BufferOf(kOther)), expected);
    EXPECT_EQ(ReadU32(kOther + kPosition), 5u);
    EXPECT_EQ(ReadU32(kMessage + kPosition), c.position);
    EXPECT_EQ(ReadU8(kMessage + kError), c.error ? 1u : 0u);
    fnd::GetCallMessageResult(kResultOut, kMessage);
    EXPECT_EQ(ReadU32(kResultOut), c.error ? 0x8001000Fu : 0x00010001u);
  }
}

TEST_F(OnlineMessagesCallMessageTest, ABlockReadIntoItsOwnMessageLandsBehindIt) {
  Build(kMessage, {2, 0, 0, 0, 0x61, 0x62});
  ser::ReadLengthPrefixedBlock(kMessage, kMessage);
  EXPECT_EQ(Contents(BufferOf(kMessage)), (Bytes{6, 0, 0, 0, 2, 0, 0, 0, 0x61, 0x62, 0x61, 0x62}));
  EXPECT_EQ(ReadU32(kMessage + kPosition), 10u);
  EXPECT_EQ(ReadU8(kMessage + kError), 0u);
}

}  // namespace
