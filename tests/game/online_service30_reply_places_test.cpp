// The thirty-method service's reply readers with out-parameters that do not lie in guest memory
// (straddling its end): each such value is read and dropped, the values around it still reach
// their places, the reply is read to its end and nothing is written outside memory.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_protocol_host_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/call_handlers/method7_records.h"
#include "online/client_proxies/client_call.h"
#include "online/client_proxies/client_call_sending.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/call_message.h"
#include "online/serialisation/message_stream.h"
#include "online/strings/framework_string.h"

namespace {

namespace on = tavo::online;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le;
using online_wire::Le32;
using online_wire::StringFieldBytes;

constexpr uint32_t kReply = 0x82930000;
constexpr uint32_t kSentinel = 0xDEADBEEF;

class OnlineService30ReplyPlacesTest : public OnlineProtocolHostTest {
 protected:
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    if (built_) on::foundation::DetachAndReleaseHeld(kReply);
    OnlineProtocolHostTest::TearDown();
  }
  uint32_t NewCall(const std::vector<uint32_t>& outs) {
    const uint32_t call = Allocate(96);
    cp::ConstructClientCall(call, 0);
    for (const uint32_t out : outs) EXPECT_TRUE(cp::AddOutParameter(call, out));
    calls_.push_back(call);
    return call;
  }
  void Build(const Bytes& bytes) {
    if (built_) on::foundation::DetachAndReleaseHeld(kReply);
    ser::CallMessageInit(kReply);
    built_ = true;
    ASSERT_TRUE(ser::StreamWriteHostBytes(kReply, bytes));
  }
  uint32_t Unread() const {
    return on::foundation::MessageStreamSize(kReply) -
           on::foundation::MessageStreamGetPosition(kReply);
  }
  std::string Text(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? "" : ReadString(chars);
  }

  bool built_ = false;
  std::vector<uint32_t> calls_;
};

TEST_F(OnlineService30ReplyPlacesTest, PlacesPastGuestMemorysEndDropTheirValuesOnly) {
  // A u64 place 4 bytes before the end, a u32 place 2 bytes before it, a result place 8 bytes
  // before it (a result takes 12), a string and a list 2 bytes before it, a record 16 bytes
  // before it (it takes 64).
  constexpr uint32_t kU64End = 0xFFFFFFFC, kU32End = 0xFFFFFFFE, kResultEnd = 0xFFFFFFF8,
                     kWordEnd = 0xFFFFFFFE, kRecordEnd = 0xFFFFFFF0;
  for (const auto& [place, bytes] : {std::pair{kU64End, 8u}, {kU32End, 4u}, {kResultEnd, 12u},
                                     {kRecordEnd, 64u}})
    ASSERT_FALSE(vdk::guest::HoldsBytes(place, bytes)) << place;

  // Method 19: three u64; the middle one's place lies past the end.
  const uint32_t first = Allocate(8), third = Allocate(8);
  PlantU64(first, 0);
  PlantU64(third, 0);
  Build(Concat({Le(0x0102030405060708ull, 8), Le(0x1112131415161718ull, 8),
                Le(0x2122232425262728ull, 8)}));
  EXPECT_TRUE(rc::ReadMethodReply19(kReply, NewCall({first, kU64End, third})));
  EXPECT_EQ(ReadU64(first), 0x0102030405060708ull);
  EXPECT_EQ(ReadU64(third), 0x2122232425262728ull);
  EXPECT_EQ(Unread(), 0u);

  // Method 26: one u32.
  Build(Le32(0x11223344));
  EXPECT_TRUE(rc::ReadMethodReply26(kReply, NewCall({kU32End})));
  EXPECT_EQ(Unread(), 0u);

  // Method 1: the result.
  Build(Le32(0x80030064));
  EXPECT_TRUE(rc::ReadMethodReply1(kReply, NewCall({kResultEnd})));
  EXPECT_EQ(Unread(), 0u);

  // Method 6: a string.
  Build(StringFieldBytes("abc"));
  EXPECT_TRUE(rc::ReadMethodReply6(kReply, NewCall({kWordEnd})));
  EXPECT_EQ(Unread(), 0u);

  // Method 7: the result reaches its place, the record's place lies past the end.
  const uint32_t result = Allocate(12);
  PlantU32(result, kSentinel);
  Build(Concat({Le32(0x80030064), Le32(7), StringFieldBytes("one"), Le32(9),
                StringFieldBytes("two"), Le(0x1111, 8), Le(0x2222, 8), StringFieldBytes("three"),
                Le(0x3333, 8), StringFieldBytes("four")}));
  EXPECT_TRUE(rc::ReadMethodReply7(kReply, NewCall({result, kRecordEnd})));
  EXPECT_EQ(ReadU32(result), 0x80030064u);
  EXPECT_EQ(Unread(), 0u);

  // Method 14: an id-string list whose place lies past the end.
  Build(Concat({Le32(1), Le32(3), StringFieldBytes("abc")}));
  EXPECT_TRUE(rc::ReadMethodReply14(kReply, NewCall({kWordEnd})));
  EXPECT_EQ(Unread(), 0u);

  // Method 10 with a bool place past the end (the place is its last byte's neighbour) and no
  // list place: the bool dropped, the list read into a scratch.
  Build(Concat({{0x01}, Le32(0)}));
  const uint32_t bool_place = 0xFFFFFFFF;
  if (!vdk::guest::HoldsBytes(bool_place, 1)) {
    EXPECT_TRUE(rc::ReadMethodReply10(kReply, NewCall({bool_place})));
    EXPECT_EQ(Unread(), 0u);
  }
}

}  // namespace
