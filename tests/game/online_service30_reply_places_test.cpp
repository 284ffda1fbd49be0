// The thirty-method service's reply readers with out-parameters that do not lie in guest memory
// (straddling its end): each such value is read and dropped, the values around it still reach
// their places, the reply is read to its end and nothing is written outside memory.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_stream_messages.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/remote_calls/remote_calls_api.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
using online_wire::Concat;
using online_wire::Le;
using online_wire::Le32;
using online_wire::StringFieldBytes;

// Planted calls (96 bytes apart) and places.
constexpr uint32_t kCalls = 0x82810000;
constexpr uint32_t kFirst = 0x82820000, kThird = 0x82820010, kResult = 0x82820020;
constexpr uint32_t kSentinel = 0xDEADBEEF;

class OnlineService30ReplyPlacesTest : public OnlineStreamTest {
 protected:
  void TearDown() override {
    for (uint32_t i = 0; i < calls_; ++i) cp::DeleteClientCall(kCalls + 0x100 * i, 0);
    OnlineStreamTest::TearDown();
  }
  // A client call with `outs` registered.
  uint32_t NewCall(const std::vector<uint32_t>& outs) {
    const uint32_t call = kCalls + 0x100 * calls_++;
    cp::ConstructClientCall(call, 0);
    for (const uint32_t out : outs) EXPECT_TRUE(cp::AddOutParameter(call, out));
    return call;
  }

  uint32_t calls_ = 0;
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
  PlantU64(kFirst, 0);
  PlantU64(kThird, 0);
  Build(Concat({Le(0x0102030405060708ull, 8), Le(0x1112131415161718ull, 8),
                Le(0x2122232425262728ull, 8)}));
  EXPECT_TRUE(rc::ReadMethodReply19(kMessage, NewCall({kFirst, kU64End, kThird})));
  EXPECT_EQ(ReadU64(kFirst), 0x0102030405060708ull);
  EXPECT_EQ(ReadU64(kThird), 0x2122232425262728ull);
  EXPECT_EQ(Unread(), 0u);

  // Method 26: one u32.
  Build(Le32(0x11223344));
  EXPECT_TRUE(rc::ReadMethodReply26(kMessage, NewCall({kU32End})));
  EXPECT_EQ(Unread(), 0u);

  // Method 1: the result.
  Build(Le32(0x80030064));
  EXPECT_TRUE(rc::ReadMethodReply1(kMessage, NewCall({kResultEnd})));
  EXPECT_EQ(Unread(), 0u);

  // Method 6: a string.
  Build(StringFieldBytes("abc"));
  EXPECT_TRUE(rc::ReadMethodReply6(kMessage, NewCall({kWordEnd})));
  EXPECT_EQ(Unread(), 0u);

  // Method 7: the result reaches its place, the record's place lies past the end.
  PlantU32(kResult, kSentinel);
  Build(Concat({Le32(0x80030064), Le32(7), StringFieldBytes("one"), Le32(9),
                StringFieldBytes("two"), Le(0x1111, 8), Le(0x2222, 8), StringFieldBytes("three"),
                Le(0x3333, 8), StringFieldBytes("four")}));
  EXPECT_TRUE(rc::ReadMethodReply7(kMessage, NewCall({kResult, kRecordEnd})));
  EXPECT_EQ(ReadU32(kResult), 0x80030064u);
  EXPECT_EQ(Unread(), 0u);

  // Method 14: an id-string list whose place lies past the end.
  Build(Concat({Le32(1), Le32(3), StringFieldBytes("abc")}));
  EXPECT_TRUE(rc::ReadMethodReply14(kMessage, NewCall({kWordEnd})));
  EXPECT_EQ(Unread(), 0u);

  // Method 10 with a bool place past the end (the place is its last byte's neighbour) and no
  // list place: the bool dropped, the list read into a scratch.
  Build(Concat({{0x01}, Le32(0)}));
  const uint32_t bool_place = 0xFFFFFFFF;
  if (!vdk::guest::HoldsBytes(bool_place, 1)) {
    EXPECT_TRUE(rc::ReadMethodReply10(kMessage, NewCall({bool_place})));
    EXPECT_EQ(Unread(), 0u);
  }
}

}  // namespace
