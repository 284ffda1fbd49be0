// The XGI service: contexts, statistics (no rows), sessions, friends, and XamEnumerate.
#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/services.h>

#include "system_services_fixture.h"

namespace {

using tavo::test::ServicesTest;
using vdk::be_u32;
using vdk::GuestPtr;
namespace sys = vdk::system;

// Each test plants a parameter block in guest memory, sends it through a message entry point and
// checks the returned code and the cells written back. A call with an overlapped block returns
// 997, and its outcome is read from that block after AdvanceSystemFrame. Session tests start from
// NewSession, whose object reference goes in the first word of the message blocks; they end by
// dropping that reference and closing the handle, since the two hold the session separately.
class XgiTest : public ServicesTest {
 protected:
  // Callers pass either a count cell or an overlapped block. With a block, the item count arrives
  // at block + 4 instead of in count_out.
  uint32_t Enumerate(uint32_t handle, uint32_t buffer, uint32_t size, uint32_t count_out,
                     uint32_t overlapped = 0) {
    return sys::XamEnumerate(handle, 0, buffer, size, GuestPtr<be_u32>(count_out), Ov(overlapped));
  }
  // A session handle with its created state; returns the reference the messages carry.
  uint32_t NewSession(uint32_t* handle) {
    const uint32_t out = Alloc(4);
    EXPECT_EQ(sys::XamSessionCreateHandle(GuestPtr<be_u32>(out)), 0u);
    *handle = ReadU32(out);
    // The same cell receives both answers, so the handle has to be copied out before this call
    // overwrites it with the object reference.
    EXPECT_EQ(sys::XamSessionRefObjByHandle(*handle, GuestPtr<be_u32>(out)), 0u);
    return ReadU32(out);
  }
  uint32_t SessionBlock(uint32_t object, uint32_t flags = 0) {
    const uint32_t block = Alloc(16);
    PlantU32(block, object);
    PlantU32(block + 4, flags);
    return block;
  }
};

TEST_F(XgiTest, ContextsAreKeptPerUserAndContext) {
  struct Case { uint32_t user, context, value, answer; };
  // User 3 is accepted and user 4 answers 87, so user indexes run from 0 to 3. Context id 0 is an
  // ordinary key, not a missing one.
  const Case cases[] = {{0, 0x8001, 1, 0}, {0, 0, 21, 0}, {3, 0x800A, 1, 0}, {4, 0, 5, 87}};
  for (const Case& c : cases) {
    const uint32_t block = Alloc(24);
    PlantU32(block, c.user);
    PlantU32(block + 16, c.context);
    PlantU32(block + 20, c.value);
    EXPECT_EQ(Start(0x000B0006, block, 24), c.answer) << c.user;
  }
  // The values are read only after all the writes, so a store keyed by user alone would fail here:
  // user 0 must hold 1 for 0x8001 and 21 for context 0 at the same time.
  EXPECT_EQ(sys::UserContextValue(0, 0x8001), 1u);
  EXPECT_EQ(sys::UserContextValue(0, 0), 21u);
  EXPECT_EQ(sys::UserContextValue(3, 0x800A), 1u);
  // User 1 never set this context and reads 0, although user 0 holds a value under the same id.
  EXPECT_EQ(sys::UserContextValue(1, 0x8001), 0u);
}

TEST_F(XgiTest, ShortBlocksUnknownMessagesAndOtherServicesAreRefused) {
  const uint32_t block = Alloc(24);
  // The message takes a 24-byte block: one byte less or a null address answers 87. An unknown
  // message, another service or the wrong entry point answers 50.
  EXPECT_EQ(Start(0x000B0006, block, 23), 87u);
  EXPECT_EQ(Start(0x000B0006, 0, 24), 87u);
  EXPECT_EQ(Start(0x000B0099, block, 24), 50u);
  EXPECT_EQ(sys::XMsgStartIORequest(0xFA, 0x000B0006, Ov(0), block, 24), 50u);
  EXPECT_EQ(sys::XMsgInProcessCall(0xFB, 0x000B0006, block, 24), 50u);
}

TEST_F(XgiTest, AStatisticsReadAsksForItsSizeThenGivesViewsWithoutRows) {
  const uint32_t xuids = Alloc(8);
  PlantU64(xuids, 0x0009000000000001ull);
  // Queries lie 136 bytes apart, and the first word of each is the view id that comes back in the
  // results.
  const uint32_t queries = Alloc(2 * 136);
  PlantU32(queries, 3);
  PlantU32(queries + 136, 9);
  const uint32_t size = Alloc(4);
  const uint32_t block = Alloc(28);
  PlantU32(block + 0, 0);
  PlantU32(block + 4, 1);
  PlantU32(block + 8, xuids);
  PlantU32(block + 12, 2);
  PlantU32(block + 16, queries);
  PlantU32(block + 20, size);
  // A results address of 0 makes this a size query: it answers 122 and writes 8 + 2 * 16 = 40, a
  // header and 16 bytes for each view.
  PlantU32(block + 24, 0);
  EXPECT_EQ(Start(0x000B0021, block, 28), 122u);
  EXPECT_EQ(ReadU32(size), 8u + 2 * 16);

  const uint32_t results = Alloc(40);
  PlantU32(block + 24, results);
  // The size cell still holds the 40 written by the query, which matches the buffer, so the same
  // block now succeeds.
  EXPECT_EQ(Start(0x000B0021, block, 28), 0u);
  EXPECT_EQ(ReadU32(results + 0), 2u);
  // The header is the view count and the address of the first view, which follows at +8. The
  // second view starts 16 bytes later at +24, which puts its row count at +32.
  EXPECT_EQ(ReadU32(results + 4), results + 8);
  EXPECT_EQ(ReadU32(results + 8), 3u);
  EXPECT_EQ(ReadU32(results + 16), 0u);  // rows
  EXPECT_EQ(ReadU32(results + 24), 9u);
  EXPECT_EQ(ReadU32(results + 32), 0u);
}

TEST_F(XgiTest, ASessionGoesThroughItsMessagesAndIsRefusedOnceDeleted) {
  uint32_t handle = 0;
  const uint32_t object = NewSession(&handle);
  EXPECT_EQ(sys::LiveSessionCount(), 1u);

  const uint32_t nonce = Alloc(8);
  const uint32_t info = Alloc(60);
  const uint32_t create = Alloc(28);
  PlantU32(create + 0, object);
  PlantU32(create + 8, 0);  // user
  PlantU32(create + 12, 4);
  PlantU32(create + 20, nonce);
  PlantU32(create + 24, info);
  const uint32_t ov = NewBlock();
  EXPECT_EQ(Start(0x000B0010, create, 28, ov), 997u);
  // The create request returned 997, so its status, nonce and session info are checked only after
  // the frame has advanced.
  sys::AdvanceSystemFrame();
  EXPECT_EQ(ReadU32(ov), 0u);
  EXPECT_NE(ReadU64(nonce), 0u);
  EXPECT_NE(ReadU64(info), 0u);

  const uint32_t xuids = Alloc(16);
  PlantU64(xuids, 1);
  PlantU64(xuids + 8, 2);
  const uint32_t members = Alloc(20);
  PlantU32(members, object);
  PlantU32(members + 4, 2);
  PlantU32(members + 8, xuids);
  EXPECT_EQ(Start(0x000B0012, members, 20), 0u);
  EXPECT_EQ(Start(0x000B0014, SessionBlock(object), 16), 0u);
  EXPECT_EQ(Start(0x000B0015, SessionBlock(object), 16), 0u);
  EXPECT_EQ(Start(0x000B0013, members, 20), 0u);
  EXPECT_EQ(Start(0x000B0011, SessionBlock(object), 16), 0u);
  // Message 0x000B0014 succeeded earlier on this object. After 0x000B0011 it answers 6 even though
  // the reference and the handle are still held, so deletion ends the session's state and not the
  // object's life.
  EXPECT_EQ(Start(0x000B0014, SessionBlock(object), 16), 6u);

  vdk::kernel::ObDereferenceObject(object);
  // The open handle alone keeps the session counted; the count drops to 0 only once both holds are
  // gone.
  EXPECT_EQ(sys::LiveSessionCount(), 1u);
  EXPECT_TRUE(vdk::kernel::HandleTable::Get().Close(handle));
  EXPECT_EQ(sys::LiveSessionCount(), 0u);
}

TEST_F(XgiTest, SessionMessagesNeedASessionAndBoundedMembers) {
  EXPECT_EQ(Start(0x000B0014, SessionBlock(0x12345678), 16), 6u);
  const uint32_t event = NewEvent();  // a handle of another kind
  EXPECT_EQ(Start(0x000B0014, SessionBlock(event), 16), 6u);
  EXPECT_EQ(sys::XamSessionRefObjByHandle(event, GuestPtr<be_u32>(Alloc(4))), 6u);
  uint32_t handle = 0;
  const uint32_t object = NewSession(&handle);
  // A real session that has not had its create message answers 87, while a value that is no
  // session answers 6.
  EXPECT_EQ(Start(0x000B0014, SessionBlock(object), 16), 87u);  // not created yet
  const uint32_t members = Alloc(20);
  PlantU32(members, object);
  // 0x40000000 ids of 8 bytes come to 0x200000000 bytes, which is 0 in 32 bits, so a size worked
  // out in 32 bits would look empty.
  PlantU32(members + 4, 0x40000000);
  PlantU32(members + 8, Alloc(8));
  EXPECT_EQ(Start(0x000B0012, members, 20), 87u);
  vdk::kernel::ObDereferenceObject(object);
  vdk::kernel::HandleTable::Get().Close(handle);
}

TEST_F(XgiTest, StatisticsWritesAndFlushesNeedALiveSession) {
  uint32_t handle = 0;
  const uint32_t object = NewSession(&handle);
  const uint32_t properties = Alloc(16);
  PlantU32(properties, 0x20000003);
  PlantU32(properties + 4, 2);
  PlantU64(properties + 8, 1234);
  const uint32_t views = Alloc(12);
  PlantU32(views, 1);
  PlantU32(views + 4, 1);
  PlantU32(views + 8, properties);
  const uint32_t write = Alloc(24);
  PlantU32(write, object);
  PlantU64(write + 8, 0x0009000000000001ull);
  PlantU32(write + 16, 1);
  PlantU32(write + 20, views);
  EXPECT_EQ(Start(0x000B0025, write, 24), 0u);
  // At 24 bytes a property this claims 2,400,000 bytes.
  PlantU32(views + 4, 100000);  // a forged property count
  EXPECT_EQ(Start(0x000B0025, write, 24), 87u);
  const uint32_t flush = Alloc(24);
  PlantU32(flush, object);
  EXPECT_EQ(Start(0x000B0026, flush, 24), 0u);
  // The session is still alive here; the flush is refused because the block itself names no
  // object.
  PlantU32(flush, 0);
  EXPECT_EQ(Start(0x000B0026, flush, 24), 6u);
  vdk::kernel::ObDereferenceObject(object);
  vdk::kernel::HandleTable::Get().Close(handle);
}

TEST_F(XgiTest, AWritesPropertiesAreTwentyFourBytesEachAndMustAllBeThere) {
  uint32_t handle = 0;
  const uint32_t object = NewSession(&handle);
  const uint32_t views = Alloc(12);
  PlantU32(views, 1);
  PlantU32(views + 4, 2);
  const uint32_t write = Alloc(24);
  PlantU32(write, object);
  PlantU32(write + 16, 1);
  PlantU32(write + 20, views);
  // Two properties {id, 4 pad, type byte, 7 pad, 64-bit value}: 48 bytes. The scratch region
  // ends 32 bytes after the second array: only 16-byte records would fit there.
  const uint32_t properties = Alloc(48);
  const uint32_t at_the_end = kScratch + kScratchSize - 32;
  struct Case {
    uint32_t properties;
    uint32_t answer;
  };
  for (const Case c : {Case{properties, 0}, Case{at_the_end, 87}}) {
    SCOPED_TRACE(c.properties);
    // Only the array's address changes between the cases, so the differing answers come from where
    // the 48 bytes would lie.
    PlantU32(views + 8, c.properties);
    EXPECT_EQ(Start(0x000B0025, write, 24), c.answer);
  }
  vdk::kernel::ObDereferenceObject(object);
  vdk::kernel::HandleTable::Get().Close(handle);
}

TEST_F(XgiTest, TheStatisticsEnumeratorGivesOneBatchOfViewsWithoutRows) {
  const uint32_t queries = Alloc(136);
  PlantU32(queries, 5);
  const uint32_t size = Alloc(4);
  const uint32_t handle_out = Alloc(4);
  EXPECT_EQ(sys::XamUserCreateStatsEnumerator(0, 1, 0, 10, 1, queries, GuestPtr<be_u32>(size),
                                              GuestPtr<be_u32>(handle_out)),
            0u);
  // One view needs 8 + 16 = 24 bytes, the same layout as a direct statistics read.
  EXPECT_EQ(ReadU32(size), 24u);
  const uint32_t handle = Keep(ReadU32(handle_out));
  const uint32_t buffer = Alloc(24);
  const uint32_t count = Alloc(4);
  const uint32_t ov = NewBlock();
  EXPECT_EQ(Enumerate(handle, buffer, 24, 0, ov), 997u);
  sys::AdvanceSystemFrame();
  EXPECT_EQ(ReadU32(ov + 0), 0u);
  EXPECT_EQ(ReadU32(ov + 4), 1u);
  EXPECT_EQ(ReadU32(buffer), 1u);
  EXPECT_EQ(ReadU32(buffer + 8), 5u);
  EXPECT_EQ(ReadU32(buffer + 16), 0u);
  // The enumerator remembers that its single batch was delivered, so a second call answers 18 with
  // a count of 0.
  EXPECT_EQ(Enumerate(handle, buffer, 24, count), 18u);
  EXPECT_EQ(ReadU32(count), 0u);
}

TEST_F(XgiTest, TheFriendsEnumeratorHasNoFriends) {
  const uint32_t size = Alloc(4);
  const uint32_t handle_out = Alloc(4);
  const uint32_t block = Alloc(20);
  PlantU32(block + 8, 100);
  PlantU32(block + 12, size);
  PlantU32(block + 16, handle_out);
  EXPECT_EQ(sys::XMsgInProcessCall(0xFB, sys::kXgiCreateFriendsEnumerator, block, 20), 0u);
  // The size covers the 100 records asked for, 100 * 196 = 19600 bytes, even though the enumerator
  // will have none to give.
  EXPECT_EQ(ReadU32(size), 100u * 0xC4);
  const uint32_t handle = Keep(ReadU32(handle_out));
  const uint32_t buffer = Alloc(0xC4 * 2);
  const uint32_t count = Alloc(4);
  EXPECT_EQ(Enumerate(handle, buffer, 0xC4 * 2, count), 18u);
  // The first word of the block is the user index, and 4 is out of range here too.
  PlantU32(block, 4);
  EXPECT_EQ(sys::XMsgInProcessCall(0xFB, sys::kXgiCreateFriendsEnumerator, block, 20), 87u);
}

TEST_F(XgiTest, XamEnumerateRefusesBadHandlesAndBuffers) {
  const uint32_t buffer = Alloc(64);
  const uint32_t count = Alloc(4);
  EXPECT_EQ(Enumerate(0x1234, buffer, 64, count), 87u);
  const uint32_t event = NewEvent();
  EXPECT_EQ(Enumerate(event, buffer, 64, count), 87u);
  const uint32_t handle_out = Alloc(4);
  const uint32_t block = Alloc(20);
  PlantU32(block + 16, handle_out);
  ASSERT_EQ(sys::XMsgInProcessCall(0xFB, sys::kXgiCreateFriendsEnumerator, block, 20), 0u);
  const uint32_t handle = Keep(ReadU32(handle_out));
  // The buffer size is checked before the list is found empty: 64 bytes is less than one 196-byte
  // record, so the answer is 122 and not 18.
  EXPECT_EQ(Enumerate(handle, buffer, 64, count), 122u);           // smaller than one record
  // The size is exactly one record, so the address alone causes the refusal.
  EXPECT_EQ(Enumerate(handle, 0x7FFF0000, 0xC4, count), 87u);      // not guest memory
  EXPECT_EQ(Enumerate(handle, buffer, 0xFFFFFFFF, count), 87u);    // past the address space
}

TEST_F(XgiTest, MusicPlayerRequestsAreAcceptedAndCompletedAndXgiOnesPassThrough) {
  // A movie's take-over of the background music and its giving back: any message of the music
  // player service, with or without an overlapped block.
  const uint32_t block = Alloc(16);
  for (const uint32_t message : {0x0007001Au, 0x0007001Bu, 0x00070099u}) {
    EXPECT_EQ(sys::XMsgStartIORequestEx(0xFA, message, Ov(0), block, 16, 0), 0u) << message;
    const uint32_t ov = NewBlock();
    EXPECT_EQ(sys::XMsgStartIORequestEx(0xFA, message, Ov(ov), block, 16, 0), 997u) << message;
    sys::AdvanceSystemFrame();
    EXPECT_EQ(ReadU32(ov + 0), 0u) << "completed with success";
  }
  // Adding 2 to a valid address breaks its four-byte alignment.
  EXPECT_EQ(sys::XMsgStartIORequestEx(0xFA, 0x0007001A, Ov(block + 2), block, 16, 0), 87u)
      << "a misaligned overlapped block";
  // XGI messages behave as through the plain request; other services are refused.
  const uint32_t context = Alloc(24);
  // The user word at +0 is left as allocated, and the value is read back under user 0.
  PlantU32(context + 16, 0x8001);
  PlantU32(context + 20, 3);
  EXPECT_EQ(sys::XMsgStartIORequestEx(0xFB, 0x000B0006, Ov(0), context, 24, 0), 0u);
  EXPECT_EQ(sys::UserContextValue(0, 0x8001), 3u);
  EXPECT_EQ(sys::XMsgStartIORequestEx(0xF9, 0x00070001, Ov(0), block, 16, 0), 50u);
}

}  // namespace
