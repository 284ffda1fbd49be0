// The exchange reply task and its reader: a reply of 16 bytes, the number 7 and an empty blob
// files one entry under 7 and leaves one further reference in the holder; a reply context that
// did not succeed, a peer that cannot read, truncated replies and oversized blob counts file
// nothing and still end the caller Succeeded; the reader on a table of byte strings; the peer key
// map (filing again under a number releases the old entry; teardown releases every entry).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace peer_exchange_replies_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace conn = tavo::online::connections;

constexpr uint32_t kMap = 0x82B40000;
constexpr uint32_t kHolderSlot = 0x82B40100;
constexpr uint32_t kEnd = 0x82B40200;
constexpr uint32_t kLink = 0x82B50000;
constexpr uint32_t kMember = 0x82B60000;
constexpr uint32_t kTarget = 0x82B70000;
// Literal offsets: the task's call id +88, link +92, word +96, holder slot +100, map +104, reply
// context +108, reply target +180; an entry's count +4, word +8, number +12, key +16, blob +32.
constexpr uint32_t kTaskReplyContext = 108, kTaskReplyTarget = 180;
constexpr uint32_t kEntryCount = 4, kEntryWord = 8, kEntryNumber = 12, kEntryKey = 16,
                   kEntryBlob = 32;
constexpr uint32_t kCtxState = 12, kCtxResult = 36, kCtxCallId = 48;
constexpr uint32_t kSucceeded = 2;

std::vector<uint8_t> Reply(const std::vector<uint8_t>& key, uint32_t number,
                           const std::vector<uint8_t>& blob) {
  std::vector<uint8_t> bytes = key;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(number >> (8 * i)));
  const uint32_t count = static_cast<uint32_t>(blob.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(count >> (8 * i)));
  bytes.insert(bytes.end(), blob.begin(), blob.end());
  return bytes;
}
std::vector<uint8_t> Key() {
  std::vector<uint8_t> key;
  for (uint8_t i = 0; i < 16; ++i) key.push_back(static_cast<uint8_t>(0xA0 + i));
  return key;
}

class OnlinePeerExchangeRepliesTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    rc::PeerKeyMapInit(kMap);
    PlantU32(kHolderSlot, 0);
    caller_ = NewContext();
    rc::PeerExchangeHooks hooks;
    hooks.exchange_member = [](uint32_t link) { return link == kLink ? kMember : 0u; };
    hooks.read_exchange_reply = [this](uint32_t member, uint32_t target, uint32_t buffer) {
      read_calls_.push_back({member, target});
      if (!peer_reads_) return false;
      // Into the buffer: its storage grown by the pool's rule when the reply is longer.
      if (reply_.size() > ReadU32(buffer + 16)) {
        on::shared_objects::PooledBufferDestroy(buffer);
        on::shared_objects::PooledBufferCreate(buffer, static_cast<uint32_t>(reply_.size()));
      }
      if (!reply_.empty()) PlantBytes(ReadU32(buffer + 8), reply_);
      PlantU32(buffer + 12, forged_size_ != 0 ? forged_size_ : static_cast<uint32_t>(reply_.size()));
      return true;
    };
    rc::SetPeerExchangeHooks(hooks);
  }
  void TearDown() override {
    rc::SetPeerExchangeHooks({});
    if (const uint32_t held = ReadU32(kHolderSlot); held != 0)
      on::foundation::RefCountedReleaseCall(held);
    rc::PeerKeyMapDestroy(kMap);
    conn::DestroyCallContext(caller_);
    on::core_runtime::FrameworkRelease(caller_, on::core_runtime::AllocationCategory::kObject);
    OnlineCallsTest::TearDown();
  }

  // A task for the begun caller, its reply context ended as `code` says (0: left Idle), run.
  void RunTask(uint32_t code, uint32_t link = kLink) {
    ASSERT_TRUE(conn::BeginCall(caller_));
    const uint32_t task = on::core_runtime::FrameworkNew(rc::kExchangeReplyTaskSize, 0, 0);
    ASSERT_EQ(rc::ConstructExchangeReplyTask(task, ReadU32(caller_ + kCtxCallId), link, 0x5151,
                                             kHolderSlot, kMap, kTarget),
              task);
    EXPECT_EQ(rc::ExchangeReplyContext(task), task + kTaskReplyContext);
    EXPECT_EQ(ReadU32(task + kTaskReplyTarget), kTarget);
    EXPECT_EQ(ReadU32(task + 68), rc::kFinishExchangeReplyEntry.kAddress);
    EXPECT_EQ(ReadU32(task + 76), rc::kFinishExchangeReplyDescriptor);
    task_ = task;
    if (code != 0) {
      const uint32_t context = rc::ExchangeReplyContext(task);
      ASSERT_TRUE(conn::BeginCall(context));
      PlantU32(kEnd, code);
      PlantU32(kEnd + 4, 0);
      PlantU32(kEnd + 8, 0);
      if ((code & 0x80000000u) == 0)
        conn::MarkCallSucceeded(context, kEnd);
      else
        conn::MarkCallFailed(context, kEnd);
    }
    on::shared_objects::ScheduleJob(core_, task, false);
    conn::RunReadyJobs(core_, 0, 0);
    // The caller always ends Succeeded.
    EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
    EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x00010001u);
    conn::ResetCallContext(caller_);
  }

  uint32_t caller_ = 0;
  uint32_t task_ = 0;
  bool peer_reads_ = true;
  uint32_t forged_size_ = 0;  // a size word past the buffer's storage, when not 0
  std::vector<uint8_t> reply_;
  std::vector<std::vector<uint32_t>> read_calls_;
  std::vector<std::vector<uint8_t>> released_;
};

TEST_F(OnlinePeerExchangeRepliesTest, SixteenBytesTheNumberSevenAndAnEmptyBlobFileOneEntryUnderSeven) {
  reply_ = Reply(Key(), 7, {});
  ASSERT_EQ(reply_.size(), 24u);
  RunTask(0x00010001);
  ASSERT_EQ(read_calls_.size(), 1u);
  EXPECT_EQ(read_calls_[0][0], kMember);
  EXPECT_EQ(read_calls_[0][1], task_ + kTaskReplyTarget);
  EXPECT_EQ(ReadU32(kMap + 4), 1u);  // one element
  const uint32_t entry = rc::PeerKeyMapFind(kMap, 7);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ReadU32(kHolderSlot), entry);
  EXPECT_EQ(ReadU32(entry), rc::PeerKeyEntryTable());
  EXPECT_EQ(ReadU32(entry + kEntryCount), 2u);  // the map's and the holder's
  EXPECT_EQ(ReadU32(entry + kEntryWord), 0x5151u);
  EXPECT_EQ(ReadU32(entry + kEntryNumber), 7u);
  EXPECT_EQ(ReadBytes(entry + kEntryKey, 16), Key());
  EXPECT_EQ(ReadU32(entry + kEntryBlob + 8), ReadU32(entry + kEntryBlob + 12));  // no blob bytes
}

TEST_F(OnlinePeerExchangeRepliesTest, ABlobIsKeptAndAnotherReplyUnderTheSameNumberReplacesTheEntry) {
  reply_ = Reply(Key(), 0x01020304, {9, 8, 7, 6, 5});
  RunTask(0x00010001);
  const uint32_t first = rc::PeerKeyMapFind(kMap, 0x01020304);
  ASSERT_NE(first, 0u);
  const uint32_t blob = first + kEntryBlob;
  EXPECT_EQ(ReadBytes(ReadU32(blob + 8), ReadU32(blob + 12) - ReadU32(blob + 8)),
            (std::vector<uint8_t>{9, 8, 7, 6, 5}));
  // The holder lets go of its reference; a second reply files a new entry under the number.
  on::foundation::RefCountedReleaseCall(ReadU32(kHolderSlot));
  PlantU32(kHolderSlot, 0);
  EXPECT_EQ(ReadU32(first + kEntryCount), 1u);
  reply_ = Reply(std::vector<uint8_t>(16, 0x11), 0x01020304, {1});
  RunTask(0x00010001);
  const uint32_t second = rc::PeerKeyMapFind(kMap, 0x01020304);
  EXPECT_NE(second, 0u);
  EXPECT_EQ(ReadU32(kHolderSlot), second);
  EXPECT_EQ(ReadU32(kMap + 4), 1u);
  EXPECT_EQ(ReadBytes(second + kEntryKey, 16), std::vector<uint8_t>(16, 0x11));
}

TEST_F(OnlinePeerExchangeRepliesTest, NothingIsFiledWhenTheReplyIsNotThereOrDoesNotRead) {
  struct Case {
    const char* what;
    uint32_t code;  // the reply context's end (0: never begun)
    bool reads;
    uint32_t link;
    std::vector<uint8_t> reply;
  };
  std::vector<uint8_t> huge_count = Key();
  huge_count.insert(huge_count.end(), {7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
  std::vector<uint8_t> cut_short = Reply(Key(), 7, {1, 2, 3});
  cut_short.pop_back();
  const Case cases[] = {
      {"context failed", 0x80010004, true, kLink, Reply(Key(), 7, {})},
      {"context idle", 0, true, kLink, Reply(Key(), 7, {})},
      {"peer cannot read", 0x00010001, false, kLink, Reply(Key(), 7, {})},
      {"no peer member", 0x00010001, true, 0x1234, Reply(Key(), 7, {})},
      {"no bytes", 0x00010001, true, kLink, {}},
      {"ten bytes", 0x00010001, true, kLink, std::vector<uint8_t>(10, 1)},
      {"no blob count", 0x00010001, true, kLink, std::vector<uint8_t>(20, 1)},
      {"blob count past the bytes", 0x00010001, true, kLink, huge_count},
      {"blob cut short", 0x00010001, true, kLink, cut_short},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer_reads_ = c.reads;
    reply_ = c.reply;
    RunTask(c.code, c.link);
    EXPECT_EQ(ReadU32(kMap + 4), 0u);
    EXPECT_EQ(ReadU32(kHolderSlot), 0u);
  }
}

TEST_F(OnlinePeerExchangeRepliesTest, TheReplyAndBlobBytesAreWipedBeforeTheirStorageGoes) {
  // Blocks made while the hook is set go back through it, also after the case (the fixture's
  // teardown): what they held is kept in the fixture.
  std::vector<std::vector<uint8_t>>& released = released_;
  const uint32_t hook = rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 6);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      hook, [this](uint32_t block, uint32_t pointer, uint32_t) {
        released_.push_back(ReadBytes(pointer, 32));
        vdk::crt::Free(block);
      });
  on::core_runtime::SetFrameworkReleaseHook(hook);
  // Past one pool block, so the reply's and the blob's storage are framework blocks.
  reply_ = Reply(Key(), 9, std::vector<uint8_t>(1500, 0x5A));
  RunTask(0x00010001);
  ASSERT_NE(rc::PeerKeyMapFind(kMap, 9), 0u);
  on::core_runtime::SetFrameworkReleaseHook(0);
  ASSERT_FALSE(released.empty());
  const std::vector<uint8_t> key = Key();
  for (const std::vector<uint8_t>& bytes : released) {
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), key.begin(), key.begin() + 8), bytes.end());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t{0x5A}), 0);
  }
}

TEST_F(OnlinePeerExchangeRepliesTest, AnEntrysKeyAndBlobAreWipedWhenItGoes) {
  // The key array and the blob buffer are made before the hook, so only the entry's own blocks
  // go back through it.
  const uint32_t key = kMap + 0x80, blob = kMap + 0xA0;
  on::core_runtime::ByteArrayInit(key);
  const uint32_t key_bytes = on::core_runtime::ByteArrayResize(key, 16);
  ASSERT_NE(key_bytes, 0u);
  PlantBytes(key_bytes, Key());
  on::shared_objects::PooledBufferCreate(blob, 64);
  PlantBytes(ReadU32(blob + 8), std::vector<uint8_t>(40, 0x5A));
  PlantU32(blob + 12, 40);
  std::vector<std::vector<uint8_t>> released;
  const uint32_t hook = rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 7);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      hook, [this, &released](uint32_t block, uint32_t pointer, uint32_t) {
        released.push_back(ReadBytes(pointer, 52));
        vdk::crt::Free(block);
      });
  on::core_runtime::SetFrameworkReleaseHook(hook);
  const uint32_t entry = rc::NewPeerKeyEntry(blob, 3, 11, key);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ReadBytes(entry + kEntryKey, 16), Key());
  on::foundation::RefCountedReleaseCall(entry);
  on::core_runtime::SetFrameworkReleaseHook(0);
  EXPECT_GE(released.size(), 2u);  // the entry and its blob's storage
  const std::vector<uint8_t> k = Key();
  for (const std::vector<uint8_t>& bytes : released) {
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), k.begin(), k.begin() + 8), bytes.end());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t{0x5A}), 0);
  }
  on::core_runtime::ByteArrayDestroy(key);
  on::shared_objects::PooledBufferDestroy(blob);
}

TEST_F(OnlinePeerExchangeRepliesTest, ASizeWordPastTheBuffersStorageReadsOnlyTheStorage) {
  // The reply's size word says far more than the 1024 bytes the buffer holds: the blob count
  // (0xFFFFFFF0, planted past the first 24 bytes) is refused and nothing beyond the storage read.
  std::vector<uint8_t> reply = Reply(Key(), 4, {});
  for (int i = 0; i < 4; ++i) reply[20 + i] = i == 0 ? 0xF0 : 0xFF;
  reply_ = reply;
  forged_size_ = 0xFFFFFFF0u;
  const uint32_t guard = kMap + 0x300;
  PlantU32(guard, 0xC0DEC0DE);
  RunTask(0x00010001);
  EXPECT_EQ(rc::PeerKeyMapFind(kMap, 4), 0u);
  EXPECT_EQ(ReadU32(kHolderSlot), 0u);
  EXPECT_EQ(ReadU32(guard), 0xC0DEC0DEu);
  // A well-formed reply with the forged size: read from the storage alone, the blob empty.
  reply_ = Reply(Key(), 5, {});
  RunTask(0x00010001);
  const uint32_t entry = rc::PeerKeyMapFind(kMap, 5);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ReadBytes(entry + kEntryKey, 16), Key());
  EXPECT_EQ(on::core_runtime::ByteArrayLength(
                vdk::guest::At<on::core_runtime::ByteArrayRecord>(entry + kEntryBlob)),
            0u);
}

TEST_F(OnlinePeerExchangeRepliesTest, ATaskWithoutAMapOrHolderFilesNothingAndStillEndsTheCaller) {
  reply_ = Reply(Key(), 8, {1, 2, 3});
  ASSERT_TRUE(conn::BeginCall(caller_));
  const uint32_t task = on::core_runtime::FrameworkNew(rc::kExchangeReplyTaskSize, 0, 0);
  rc::ConstructExchangeReplyTask(task, ReadU32(caller_ + kCtxCallId), kLink, 1, 0, 0, kTarget);
  const uint32_t context = rc::ExchangeReplyContext(task);
  ASSERT_TRUE(conn::BeginCall(context));
  PlantU32(kEnd, 0x00010001);
  PlantU32(kEnd + 4, 0);
  PlantU32(kEnd + 8, 0);
  conn::MarkCallSucceeded(context, kEnd);
  on::shared_objects::ScheduleJob(core_, task, false);
  conn::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(read_calls_.size(), 1u);
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x00010001u);
  EXPECT_EQ(rc::PeerKeyMapFind(kMap, 8), 0u);
  EXPECT_EQ(ReadU32(kHolderSlot), 0u);
  conn::ResetCallContext(caller_);
}

TEST_F(OnlinePeerExchangeRepliesTest, TheReaderReadsSixteenBytesANumberAndACountedBlob) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool read;
    uint32_t number;
    std::vector<uint8_t> blob;
  };
  std::vector<uint8_t> trailing = Reply(Key(), 7, {4});
  trailing.push_back(0xEE);  // bytes after the blob are left unread
  const Case cases[] = {
      {Reply(Key(), 7, {}), true, 7, {}},
      {Reply(Key(), 0xDEADBEEF, {1, 2}), true, 0xDEADBEEF, {1, 2}},
      {trailing, true, 7, {4}},
      {{}, false, 0, {}},
      {std::vector<uint8_t>(23, 0), false, 0, {}},
      {Reply(Key(), 7, std::vector<uint8_t>(2000, 3)), true, 7, std::vector<uint8_t>(2000, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    const std::optional<rc::PeerKeyReply> reply = rc::ReadPeerKeyReplyBytes(c.bytes);
    ASSERT_EQ(reply.has_value(), c.read);
    if (!reply) continue;
    EXPECT_EQ(std::vector<uint8_t>(reply->key.begin(), reply->key.end()),
              std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + 16));
    EXPECT_EQ(reply->number, c.number);
    EXPECT_EQ(reply->blob, c.blob);
  }
}

TEST_F(OnlinePeerExchangeRepliesTest, TheMapReleasesWhatItHoldsAndRefusesWithoutAHead) {
  const uint32_t a = rc::NewPeerKeyEntry(0, 1, 5, 0);
  const uint32_t b = rc::NewPeerKeyEntry(0, 2, 5, 0);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  on::foundation::RefCountedAddRefCall(a);  // the case keeps a
  EXPECT_TRUE(rc::PeerKeyMapFile(kMap, 5, a));
  EXPECT_TRUE(rc::PeerKeyMapFile(kMap, 5, b));  // a released by the map
  EXPECT_EQ(ReadU32(a + kEntryCount), 1u);
  EXPECT_EQ(rc::PeerKeyMapFind(kMap, 5), b);
  EXPECT_EQ(rc::PeerKeyMapFind(kMap, 6), 0u);
  EXPECT_EQ(ReadBytes(a + kEntryKey, 16), std::vector<uint8_t>(16, 0));  // no key: zeros
  on::foundation::RefCountedReleaseCall(a);
  // A map without a head files nothing.
  PlantU32(kMap + 0x40, 0);
  PlantU32(kMap + 0x44, 0);
  const uint32_t c = rc::NewPeerKeyEntry(0, 3, 9, 0);
  EXPECT_FALSE(rc::PeerKeyMapFile(kMap + 0x40, 9, c));
  EXPECT_EQ(rc::PeerKeyMapSlot(kMap + 0x40, 9), 0u);
  EXPECT_EQ(rc::PeerKeyMapFind(kMap + 0x40, 9), 0u);
  rc::PeerKeyMapDestroy(kMap + 0x40);
  on::foundation::RefCountedReleaseCall(c);
}

}  // namespace peer_exchange_replies_test
