// The data record of methods 7 and 22: its nine fields' wire form as golden bytes, a default
// record written and read back equal to a default one, equality stopping at a difference in the
// last text, a read that stops at the first field that does not read, and both classes' slot 0.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/method.h>

#include "game/online_stream_messages.h"
#include "game/online_wire_bytes.h"
#include "online/call_handlers/call_handlers_api.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace ser = tavo::online::serialisation;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le;
using online_wire::Le32;
using online_wire::StringFieldBytes;

// Planted places. Literal offsets of the record: table +0, first number +4, first text +8, second
// number +12, second text +16, values +24 and +32, third text +40, third value +48, fourth text
// +56.
constexpr uint32_t kRecord = 0x82800100;
constexpr uint32_t kOther = 0x82800200;

class OnlineMethod7RecordsTest : public OnlineStreamTest {
 protected:
  void TearDown() override {
    ch::DestroyMethod7Record(kRecord);
    ch::DestroyMethod7Record(kOther);
    OnlineStreamTest::TearDown();
  }
  void Fill(uint32_t record) {
    PlantU32(record + 4, 0x11);
    SetText(record + 8, "a");
    PlantU32(record + 12, 0x22);
    SetText(record + 16, "bc");
    PlantU32(record + 24, 0x01020304);
    PlantU32(record + 28, 0x05060708);
    PlantU32(record + 36, 9);
    SetText(record + 40, "");
    PlantU32(record + 52, 0xFF);
    SetText(record + 56, "z");
  }
};

const Bytes kFilled = Concat({Le32(0x11), StringFieldBytes("a"), Le32(0x22), StringFieldBytes("bc"),
                              Le(0x0102030405060708, 8), Le(9, 8), StringFieldBytes(""),
                              Le(0xFF, 8), StringFieldBytes("z")});

TEST_F(OnlineMethod7RecordsTest, TheNineFieldsGoOnTheWireInOrder) {
  ch::ConstructMethod7Record(kRecord);
  EXPECT_EQ(ReadU32(kRecord), ch::Method7RecordTable());
  Build();
  EXPECT_TRUE(ch::WriteMethod7Record(kMessage, kRecord));
  const Bytes empty = StringFieldBytes("");
  const Bytes zero = Le32(0), zero64 = Le(0, 8);
  const Bytes golden = Concat({zero, empty, zero, empty, zero64, zero64, empty, zero64, empty});
  EXPECT_EQ(Content(), golden);
  // Two numbers and three values (32 bytes) and four strings of three bytes each.
  EXPECT_EQ(golden.size(), 32u + 4 * 3);

  ch::ConstructMethod7Record(kOther);
  Build(golden);
  EXPECT_TRUE(ch::ReadMethod7Record(kMessage, kOther));
  EXPECT_TRUE(ch::Method7RecordsEqual(kRecord, kOther));

  Fill(kRecord);
  Build();
  EXPECT_TRUE(ch::WriteMethod7Record(kMessage, kRecord));
  EXPECT_EQ(Content(), kFilled);
  Build(kFilled);
  EXPECT_TRUE(ch::ReadMethod7Record(kMessage, kOther));
  EXPECT_TRUE(ch::Method7RecordsEqual(kRecord, kOther));
  SetText(kOther + 56, "y");
  EXPECT_FALSE(ch::Method7RecordsEqual(kRecord, kOther));
  ch::AssignMethod7Record(kOther, kRecord);
  EXPECT_TRUE(ch::Method7RecordsEqual(kRecord, kOther));
  EXPECT_NE(ReadU32(kOther + 56), ReadU32(kRecord + 56));  // a text of its own
}

TEST_F(OnlineMethod7RecordsTest, AReadStopsAtTheFirstFieldThatDoesNotRead) {
  ch::ConstructMethod7Record(kRecord);
  ch::ConstructMethod7Record(kOther);
  Fill(kOther);
  // The bytes up to the second number, then two bytes of the second text's count only.
  Build(Concat({Le32(5), StringFieldBytes("q"), Le32(6), Bytes{3, 0}}));
  EXPECT_FALSE(ch::ReadMethod7Record(kMessage, kOther));
  EXPECT_EQ(Error(), 1);
  EXPECT_EQ(ReadU32(kOther + 4), 5u);
  EXPECT_EQ(Text(kOther + 8), "q");
  EXPECT_EQ(ReadU32(kOther + 12), 6u);
  EXPECT_EQ(Text(kOther + 16), "bc");
  EXPECT_EQ(ReadU32(kOther + 36), 9u);
  EXPECT_EQ(Text(kOther + 56), "z");
}

TEST_F(OnlineMethod7RecordsTest, EachClassesSlotZeroDestroysAndFreesOnBitZero) {
  ch::ConstructMethod7RecordBase(kRecord);
  ch::ConstructMethod7Record(kOther);
  EXPECT_EQ(ReadU32(kRecord), ch::Method7RecordBaseTable());
  for (const bool base : {true, false}) {
    const uint32_t record = tavo::online::core_runtime::FrameworkNew(64, 0, 0);
    ASSERT_NE(record, 0u);
    base ? ch::ConstructMethod7RecordBase(record) : ch::ConstructMethod7Record(record);
    SetText(record + 40, "owned");
    EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, record, 1u)), record);
  }
}

}  // namespace
