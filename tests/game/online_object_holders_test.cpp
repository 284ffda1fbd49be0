// The thirty-method service's object holder (a single owner: transfers, resets, release, the
// deleting destructor, the factory's read and write) and its method-7 record under the service's
// names (the default record's golden wire form, equality to the fourth text).
#include <cstdint>

#include <gtest/gtest.h>
#include <vdk/guest/method.h>

#include "game/online_holder_factory_double.h"
#include "game/online_stream_messages.h"
#include "game/online_wire_bytes.h"
#include "online/call_handlers/call_handlers_api.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace str = tavo::online::strings;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le;
using online_wire::Le32;
using online_wire::StringFieldBytes;

// Planted places. Literal offsets: a holder's class +0 and object +4; a method-7 record's fourth
// text +56.
constexpr uint32_t kHolder = 0x82800100;
constexpr uint32_t kOther = 0x82800110;
constexpr uint32_t kScratch = 0x82800120;
constexpr uint32_t kRecord = 0x82800200;
constexpr uint32_t kRecord2 = 0x82800300;
constexpr uint32_t kText = 0x82800380;

class OnlineObjectHoldersTest : public WithHolderFactoryDouble<OnlineStreamTest> {
 protected:
  // An object as the factory makes them, holding `id`.
  uint32_t NewObject(uint32_t id) {
    Build(Le32(id));
    const int made = made_;
    ch::InitObjectHolder(kScratch);
    EXPECT_TRUE(ch::ReadObjectHolder(kMessage, kScratch));
    EXPECT_EQ(made_, made + 1);
    return ch::ReleaseHeldObject(kScratch);
  }
};

TEST_F(OnlineObjectHoldersTest, AHolderOwnsOneObjectAndACopyIsATransfer) {
  ch::InitObjectHolder(kOther);
  EXPECT_TRUE(ch::IsObjectHolderEmpty(kOther));
  const uint32_t object = NewObject(5);
  ch::ConstructObjectHolder(kHolder, object);
  EXPECT_EQ(ch::HeldObject(kHolder), object);
  // Transfer: the source gives its object up, only the new holder deletes it, once.
  EXPECT_EQ(ch::TransferObjectHolder(kOther, kHolder), object);
  EXPECT_TRUE(ch::IsObjectHolderEmpty(kHolder));
  EXPECT_EQ(ReadU32(kOther), ReadU32(kHolder));  // the same holder class
  ch::TransferObjectHolderInto(0, kOther);          // no storage: the source keeps its object
  EXPECT_EQ(ch::HeldObject(kOther), object);
  ch::DestroyObjectHolder(kHolder);  // empty: nothing deleted
  EXPECT_EQ(deleted_, 0);
  // Self-assignment keeps the object; a reset to another deletes the old one.
  ch::AssignObjectHolder(kOther, kOther);
  EXPECT_EQ(ch::HeldObject(kOther), object);
  const uint32_t second = NewObject(6);
  ch::ResetOwnedPointer(kOther, second);
  EXPECT_EQ(deleted_, 1);
  EXPECT_EQ(HeldId(kOther), 6u);
  ch::ResetOwnedPointer(kOther, second);  // the same object: kept
  EXPECT_EQ(deleted_, 1);
  // Release hands the object over; the holder deletes nothing afterwards.
  EXPECT_EQ(ch::ReleaseHeldObject(kOther), second);
  ch::DestroyObjectHolder(kOther);
  EXPECT_EQ(deleted_, 1);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1u);  // the caller's to delete
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(OnlineObjectHoldersTest, TheDeletingDestructorFreesTheHolderOnlyOnBitZero) {
  const uint32_t holder = tavo::online::core_runtime::FrameworkNew(8, 0, 0);
  ch::ConstructObjectHolder(holder, NewObject(7));
  EXPECT_EQ(ch::DeleteObjectHolder(holder, 0), holder);  // the object deleted, the storage kept
  EXPECT_EQ(LiveObjects(), 0);
  ch::ConstructObjectHolder(holder, NewObject(8));
  EXPECT_EQ(ch::DeleteObjectHolder(holder, 1), holder);
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(OnlineObjectHoldersTest, TheFactoryWritesAndReadsTheHeldObject) {
  ch::InitObjectHolder(kHolder);
  Build();
  EXPECT_TRUE(ch::WriteObjectHolder(kMessage, kHolder));  // no object: the factory's form of none
  EXPECT_EQ(Content(), Le32(0));
  // A read deletes the object held first and takes the one read.
  ch::ConstructObjectHolder(kHolder, NewObject(3));
  Build(Le32(9));
  EXPECT_TRUE(ch::ReadObjectHolder(kMessage, kHolder));
  EXPECT_EQ(deleted_, 1);
  Build();
  EXPECT_TRUE(ch::WriteObjectHolder(kMessage, kHolder));
  EXPECT_EQ(Content(), Le32(9));
  EXPECT_EQ(HeldId(kHolder), 9u);  // writing keeps the object
  ch::DestroyObjectHolder(kHolder);
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(OnlineObjectHoldersTest, TheServiceRecordsDefaultWireFormAndEquality) {
  ch::ConstructServiceRecord(kRecord);
  Build();
  EXPECT_TRUE(ch::WriteServiceRecord(kMessage, kRecord));
  // Numbers and values 32 bytes; each empty text the string field 01 00 00.
  const Bytes empty = StringFieldBytes("");
  EXPECT_EQ(Content(), Concat({Le32(0), empty, Le32(0), empty, Le(0, 8), Le(0, 8), empty, Le(0, 8),
                               empty}));
  ch::ConstructServiceRecord(kRecord2);
  EXPECT_TRUE(ch::ReadServiceRecord(kMessage, kRecord2));
  EXPECT_TRUE(ch::ServiceRecordEquals(kRecord, kRecord2));
  // Only the fourth text differs: unequal; assignment makes them equal again.
  PlantString(kText, "x");
  str::StringAssignCStr(kRecord2 + 56, kText);
  EXPECT_FALSE(ch::ServiceRecordEquals(kRecord, kRecord2));
  ch::AssignServiceRecord(kRecord, kRecord2);
  EXPECT_TRUE(ch::ServiceRecordEquals(kRecord, kRecord2));
  // A record read from a message cut inside a number keeps that number.
  PlantU32(kRecord2 + 4, 0x77);
  Build({0x01, 0x02});
  EXPECT_FALSE(ch::ReadServiceRecord(kMessage, kRecord2));
  EXPECT_EQ(ReadU32(kRecord2 + 4), 0x77u);
  EXPECT_EQ(Error(), 1);
  ch::DestroyServiceRecord(kRecord);
  ch::DestroyServiceRecord(kRecord2);
}

}  // namespace
