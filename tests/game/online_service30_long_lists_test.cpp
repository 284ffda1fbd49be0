// Long u32 lists of the thirty-method service: lists of many values (more than any one stream
// operation of the list code moves) are written as their count then every value in order, and
// read back whole with the stream left just after the last value, whatever their length.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_stream_messages.h"
#include "game/online_wire_bytes.h"
#include "online/remote_calls/remote_calls_api.h"

namespace {

namespace rc = tavo::online::remote_calls;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le32;
using Values = std::vector<uint32_t>;

// Planted places. Literal offsets: a list's count +4.
constexpr uint32_t kList = 0x82800100;

using OnlineService30LongListsTest = OnlineStreamTest;

Values Numbers(uint32_t count) {
  Values values;
  for (uint32_t i = 0; i < count; ++i) values.push_back(0x01000000u * (i % 7) + i * 3 + 1);
  return values;
}
Bytes Wire(const Values& values) {
  Bytes bytes = Le32(static_cast<uint32_t>(values.size()));
  for (const uint32_t value : values) bytes = Concat({bytes, Le32(value)});
  return bytes;
}

TEST_F(OnlineService30LongListsTest, EveryLengthIsWrittenAndReadWhole) {
  for (const uint32_t count : {1u, 63u, 64u, 65u, 128u, 200u, 1000u}) {
    SCOPED_TRACE(count);
    const Values values = Numbers(count);
    ASSERT_TRUE(rc::ConstructU32List(kList));
    for (const uint32_t value : values) ASSERT_TRUE(rc::AppendToU32List(kList, value));
    Build({});
    EXPECT_TRUE(rc::WriteU32List(kMessage, kList));
    EXPECT_EQ(Content(), Wire(values));
    rc::DestroyU32List(kList);

    // Read back into a list that held other values, two bytes after the list left unread.
    ASSERT_TRUE(rc::ConstructU32List(kList));
    ASSERT_TRUE(rc::AppendToU32List(kList, 0xDEAD));
    Build(Concat({Wire(values), {0xAB, 0xCD}}));
    EXPECT_TRUE(rc::ReadU32List(kMessage, kList));
    EXPECT_EQ(rc::U32ListValues(kList), values);
    EXPECT_EQ(ReadU32(kList + 4), count);
    EXPECT_EQ(Error(), 0u);
    EXPECT_EQ(Unread(), 2u);
    rc::DestroyU32List(kList);
  }
}

TEST_F(OnlineService30LongListsTest, ALongCountOneValueShortReadsNoValue) {
  Values values = Numbers(130);
  Bytes bytes = Wire(values);
  bytes.resize(bytes.size() - 1);  // the last value cut by one byte
  ASSERT_TRUE(rc::ConstructU32List(kList));
  Build(bytes);
  EXPECT_FALSE(rc::ReadU32List(kMessage, kList));
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(Unread(), 130u * 4 - 1);
  rc::DestroyU32List(kList);
}

}  // namespace
