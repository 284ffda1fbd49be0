// Result-returning members: fixed answers, the set-once field, call-message results and payload
// size, and the text copy into a caller's buffer.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/results/members.h"

namespace {

namespace fw = tavo::online::foundation;

constexpr uint32_t kOut = 0x82600000;
constexpr uint32_t kField = 0x82600010;
constexpr uint32_t kMessage = 0x82600100;  // 48 bytes
constexpr uint32_t kBuffer = 0x82600200;   // 20 bytes
constexpr uint32_t kSource = 0x82600300;
constexpr uint32_t kDestination = 0x82600400;

class ResultMembersTest : public OnlineTest {
 protected:
  void ExpectResult(uint32_t code) {
    EXPECT_EQ(ReadU32(kOut), code);
    EXPECT_EQ(ReadU32(kOut + 4), fw::FrameworkResultLocation());
    EXPECT_EQ(ReadU32(kOut + 8), 27u);
  }
};

TEST_F(ResultMembersTest, StubsAnswerTheirFixedCodesAtLineTwentySeven) {
  fw::ResultStubSuccess(kOut);
  ExpectResult(0x00010001);
  fw::ResultStubUnknownMethod(kOut);
  ExpectResult(0x80010002);
  fw::ResultStubFacility5(kOut);
  ExpectResult(0x80050001);
}

TEST_F(ResultMembersTest, SetWordOnceKeepsTheFirstValue) {
  PlantU32(kField, 0);
  fw::SetWordOnce(kOut, kField, 0);  // 0 leaves the field empty
  ExpectResult(0x00010001);
  EXPECT_EQ(ReadU32(kField), 0u);
  // The field is still 0 after the call above, so this first nonzero value is stored; the next one
  // is refused with 0x8001000E and leaves the field alone.
  fw::SetWordOnce(kOut, kField, 0x82001000);
  ExpectResult(0x00010001);
  fw::SetWordOnce(kOut, kField, 0x82002000);
  ExpectResult(0x8001000E);
  EXPECT_EQ(ReadU32(kField), 0x82001000u);
}

TEST_F(ResultMembersTest, AMessageWithItsErrorFlagSetAnswersAndKeepsTheStreamFailure) {
  // Plants a success record inside the message at +12, so the first call has a stored result to
  // hand back while the flag byte at +0 is 0.
  fw::StoreResult(kMessage + 12, 0x00010001);
  PlantU8(kMessage, 0);
  fw::GetCallMessageResult(kOut, kMessage);
  ExpectResult(0x00010001);
  PlantU8(kMessage, 1);
  fw::GetCallMessageResult(kOut, kMessage);
  ExpectResult(0x8001000F);
  // The failure is also written over the stored success, with its line at 12 + 8 = +20.
  EXPECT_EQ(ReadU32(kMessage + 12), 0x8001000Fu);
  EXPECT_EQ(ReadU32(kMessage + 20), 27u);
}

TEST_F(ResultMembersTest, PayloadSizeClampsTheBufferSizeToItsCapacity) {
  PlantU32(kMessage + 4, kBuffer);
  // The size at +12 is first cut to the capacity at +16 and stored back, then 4 is taken off,
  // stopping at 0. So 2000 with capacity 1024 stores 1024 and gives 1020, while 8 with capacity 3
  // stores 3 and gives 0 instead of wrapping.
  const struct {
    uint32_t size, capacity, payload, stored;
  } cases[] = {
      {100, 1024, 96, 100}, {2000, 1024, 1020, 1024}, {4, 1024, 0, 4}, {2, 1024, 0, 2},
      {8, 3, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    PlantU32(kBuffer + 12, c.size);
    PlantU32(kBuffer + 16, c.capacity);
    EXPECT_EQ(fw::CallMessagePayloadSize(kMessage), c.payload);
    EXPECT_EQ(ReadU32(kBuffer + 12), c.stored);
  }
}

TEST_F(ResultMembersTest, CopyTextOutNeedsRoomForTheTextAndItsZero) {
  PlantString(kSource, "hello");
  // A copy needs length + 1 bytes: "hello" is refused at size 5 and fits at 6, and an empty text
  // still needs one byte.
  const struct {
    uint32_t destination, size, length, code;
    bool written;
  } cases[] = {
      {0, 100, 5, 0x8001000A, false},
      {kDestination, 5, 5, 0x8001000F, false},
      {kDestination, 6, 5, 0x00010001, true},
      {kDestination, 1, 0, 0x00010001, true},
      {kDestination, 0xFFFFFFFF, 0xFFFFFFFF, 0x8001000F, false},  // the room must not wrap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.length);
    for (uint32_t i = 0; i < 8; ++i)
      PlantU8(kDestination + i, 0xEE);
    fw::CopyTextOut(kOut, c.destination, c.size, kSource, c.length);
    ExpectResult(c.code);
    if (c.written) {
      EXPECT_EQ(ReadString(kDestination), std::string("hello").substr(0, c.length));
      // The byte after the terminator keeps its filler, so the copy writes no further than length
      // + 1.
      EXPECT_EQ(ReadU8(kDestination + c.length + 1), 0xEEu);
    } else {
      EXPECT_EQ(ReadU8(kDestination), 0xEEu);
    }
  }
}

}  // namespace
