// The peer exchange member of a link: the exchange key (HMAC-MD5 under the password's characters
// over the label and the source value), the framed reply's reader (a good reply, short and long
// ones, a forged number or code, a reply keyed for another password, a body past the buffer, a
// peer id other than the one learnt), the query and fetch tasks whose exchange is read through
// the link's member (the entry filed by the exchange reply task they start), the reply task's own
// starter, and the member going with its link.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/allocation.h>
#include <vdk/guest/thread.h>

#include "game/online_calls_fixture.h"
#include "game/online_peer_exchange_frames.h"
#include "game/online_refused_blocks.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace peer_exchange_member_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace conn = tavo::online::connections;

namespace frames = peer_exchange_frames;
using frames::Bytes;
using frames::ExchangeKey;
using frames::Frame;

// Literal places: the timed service client (40 bytes: class +0, kind +4, held link +8, client
// +16, deadline +32) and its reply container (word, owner), the caller's out-places and result
// place, the texts, the reply bytes planted for the call double, a holder slot.
constexpr uint32_t kService = 0x82C00000;
constexpr uint32_t kContainer = 0x82C00100;
constexpr uint32_t kSlotA = 0x82C00200, kSlotB = 0x82C00210, kSlotC = 0x82C00220;
constexpr uint32_t kResultPlace = 0x82C00300;
constexpr uint32_t kHolder = 0x82C00400;
constexpr uint32_t kHolderSlot = 0x82C00480;
constexpr uint32_t kChars = 0x82C00500;
constexpr uint32_t kName = 0x82C00600;
constexpr uint32_t kEnd = 0x82C00700;
constexpr uint32_t kReplyBytes = 0x82C10000;
constexpr uint32_t kProtocolClient = 0x82C20000;

// Literal offsets: a member's peer-known word +4, peer id +8, key ByteArray +16 (first +8, last
// +12 within it), map +36; an entry's count +4, word +8, number +12, key +16, blob ByteArray +32;
// a pooled buffer's data +8, size +12, capacity +16; a call context's state +12, result +36, call
// id +48; the reply task's reply target +180 and its ownership word +184.
constexpr uint32_t kMemberKnown = 4, kMemberId = 8, kMemberKey = 16;
constexpr uint32_t kEntryCount = 4, kEntryWord = 8, kEntryNumber = 12, kEntryKey = 16,
                   kEntryBlob = 32;
constexpr uint32_t kBufData = 8, kBufSize = 12, kBufCapacity = 16;
constexpr uint32_t kCtxState = 12, kCtxResult = 36, kCtxCallId = 48;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;
constexpr uint32_t kReadyCount = 80 + 12;

constexpr char kPassword[] = "hunter2-secret";
constexpr uint32_t kSource = 0x00000002;  // the server's reply word (slot A's first word)
constexpr uint64_t kPeer = 0x1122334455667788ull;

Bytes EntryKey() {
  Bytes key;
  for (uint8_t i = 0; i < 16; ++i) key.push_back(static_cast<uint8_t>(0xC0 + i));
  return key;
}
Bytes Body(uint32_t number, const Bytes& blob) { return frames::Body(EntryKey(), number, blob); }

class OnlinePeerExchangeMemberTest : public RefusedBlocks<OnlineCallsTest> {
 protected:
  void SetUp() override {
    RefusedBlocks<OnlineCallsTest>::SetUp();
    link_ = on::core_runtime::FrameworkNew(36, 0, 0);
    rc::ConstructPeerLink(link_, 0, 0);
    for (uint32_t i = 0; i < 40; i += 4) PlantU32(kService + i, 0);
    PlantU32(kService + 0, rc::TimedServiceClientTable());
    PlantU32(kService + 4, 1);
    PlantU32(kService + 8, link_);
    PlantU32(kService + 16, kProtocolClient);
    PlantU32(kContainer, 0);
    PlantU32(kContainer + 4, kService);
    for (const uint32_t slot : {kSlotA, kSlotB, kSlotC, kHolder, kHolder + 4, kHolderSlot})
      PlantU32(slot, 0);
    PlantString(kChars, kPassword);
    PlantString(kChars + 0x40, "player-one");
    on::strings::StringFromCString(kName, kChars + 0x40);
    caller_ = NewContext();
    rc::SetExchangeTaskCallers(
        [this](const rc::QueryCallArguments& a) {
          EXPECT_EQ(a.out_slot_a, kSlotA);
          return Answer(a.remote_call, a.reply_buffer);
        },
        [this](const rc::FetchCallArguments& a) { return Answer(a.remote_call, a.reply_buffer); });
  }
  void TearDown() override {
    rc::SetExchangeTaskCallers(nullptr, nullptr);
    vdk::cvar::Library().net_force_exchange.Set(false);
    if (const uint32_t held = ReadU32(kHolderSlot); held != 0)
      on::foundation::RefCountedReleaseCall(held);
    if (link_ != 0) on::foundation::RefCountedReleaseCall(link_);
    on::strings::StringDestroy(kName);
    conn::DestroyCallContext(caller_);
    on::core_runtime::FrameworkRelease(caller_, on::core_runtime::AllocationCategory::kObject);
    RefusedBlocks<OnlineCallsTest>::TearDown();
  }

  // The call double: the server's reply word in slot A, a success in the result place, the
  // reply's bytes in the reply buffer; the call ended Succeeded at once.
  bool Answer(uint32_t call, uint32_t reply_buffer) {
    PlantU32(kSlotA, kSource);
    PlantU32(kResultPlace, 0x00010001);
    PlantU32(kResultPlace + 4, 0);
    PlantU32(kResultPlace + 8, 0);
    PlantReply(reply_buffer, reply_);
    if (!conn::BeginCall(call)) return false;
    PlantU32(kEnd, 0x00010001);
    PlantU32(kEnd + 4, 0);
    PlantU32(kEnd + 8, 0);
    conn::MarkCallSucceeded(call, kEnd);
    return true;
  }
  void PlantReply(uint32_t buffer, const Bytes& bytes) {
    if (!bytes.empty()) PlantBytes(kReplyBytes, bytes);
    on::shared_objects::PooledBufferWrite(buffer, kReplyBytes, static_cast<uint32_t>(bytes.size()),
                                          0);
    PlantU32(buffer + kBufSize, static_cast<uint32_t>(bytes.size()));
  }
  // A pooled buffer of the framework holding `bytes` (the test releases it).
  uint32_t NewBuffer(const Bytes& bytes, uint32_t capacity = 1024) {
    const uint32_t buffer = on::shared_objects::PooledBufferObjectAlloc();
    on::shared_objects::PooledBufferCreate(buffer, capacity);
    PlantReply(buffer, bytes);
    return buffer;
  }
  // Runs the scheduler until the caller has ended and the reply tasks have run (bounded).
  void RunAll() {
    for (int i = 0; i < 16; ++i) conn::RunReadyJobs(core_, 0, 0);
    EXPECT_EQ(ReadU32(core_ + kReadyCount), 0u);
  }
  bool StartQuery() {
    return rc::StartQueryTask(kContainer, caller_, kResultPlace, kName, kChars, kSlotA, kSlotB,
                              kSlotC, 0);
  }
  bool StartFetch() {
    return rc::StartFetchTask(kContainer, caller_, kResultPlace, kChars, kSlotA, kSlotB, kHolder);
  }
  Bytes MemberKey(uint32_t member) const {
    const uint32_t first = ReadU32(member + kMemberKey + 8);
    const uint32_t last = ReadU32(member + kMemberKey + 12);
    return ReadBytes(first, last - first);
  }
  Bytes BufferBytes(uint32_t buffer) const {
    return ReadBytes(ReadU32(buffer + kBufData), ReadU32(buffer + kBufSize));
  }
  uint32_t Entry(uint32_t number) const {
    return rc::PeerKeyMapFind(rc::PeerExchangeKeyMap(link_), number);
  }
  void ExpectCaller(uint32_t state, uint32_t code) {
    EXPECT_EQ(ReadU32(caller_ + kCtxState), state);
    EXPECT_EQ(ReadU32(caller_ + kCtxResult), code);
    conn::ResetCallContext(caller_);
  }
  // The member of the link keyed as the query task's exchange keys it.
  uint32_t KeyedMember() {
    const uint32_t member = rc::PeerExchangeMemberOf(link_);
    const uint32_t bytes = on::core_runtime::FrameworkNew(20, 0, 0);
    on::core_runtime::ByteArrayInit(bytes);
    const Bytes key = ExchangeKey(kPassword, kSource);
    PlantBytes(kReplyBytes + 0x8000, key);
    on::core_runtime::ByteArrayAssign(bytes, kReplyBytes + 0x8000, 16);
    rc::PrepareExchange(member, bytes);
    on::core_runtime::ByteArrayDestroy(bytes);
    on::core_runtime::FrameworkDelete(bytes);
    return member;
  }

  // The member forgotten, then made again and keyed.
  void ForgetAndRekey() {
    rc::ForgetPeerExchange(link_);
    KeyedMember();
  }

  uint32_t link_ = 0;
  uint32_t caller_ = 0;
  Bytes reply_;
};

TEST_F(OnlinePeerExchangeMemberTest, TheExchangeBytesAreTheHmacOfTheLabelAndSourceUnderThePassword) {
  const uint32_t bytes = on::core_runtime::FrameworkNew(20, 0, 0);
  on::core_runtime::ByteArrayInit(bytes);
  rc::BuildExchangeBytes(bytes, kSource, kChars);
  const uint32_t first = ReadU32(bytes + 8);
  EXPECT_EQ(ReadU32(bytes + 12) - first, 16u);
  EXPECT_EQ(ReadBytes(first, 16), ExchangeKey(kPassword, kSource));
  // Another source value, and no password at all (an empty key).
  rc::BuildExchangeBytes(bytes, 0xDEADBEEF, kChars);
  EXPECT_EQ(ReadBytes(ReadU32(bytes + 8), 16), ExchangeKey(kPassword, 0xDEADBEEF));
  rc::BuildExchangeBytes(bytes, kSource, 0);
  EXPECT_EQ(ReadBytes(ReadU32(bytes + 8), 16), ExchangeKey("", kSource));
  on::core_runtime::ByteArrayDestroy(bytes);
  on::core_runtime::FrameworkDelete(bytes);
}

TEST_F(OnlinePeerExchangeMemberTest, TheLinksMemberIsFoundThroughTheServiceClientsReplyContainer) {
  EXPECT_EQ(rc::ExchangeLinkOf(link_), link_);
  EXPECT_EQ(rc::ExchangeLinkOf(kContainer), link_);
  EXPECT_EQ(rc::ExchangeLinkOf(0), 0u);
  // A container whose owner is not a timed service client, a client holding no link.
  PlantU32(kService + 0, 0x12345678);
  EXPECT_EQ(rc::ExchangeLinkOf(kContainer), 0u);
  PlantU32(kService + 0, rc::TimedServiceClientTable());
  PlantU32(kService + 8, 0);
  EXPECT_EQ(rc::ExchangeLinkOf(kContainer), 0u);
  PlantU32(kService + 8, kService);  // held, but not a link
  EXPECT_EQ(rc::ExchangeLinkOf(kContainer), 0u);
  EXPECT_EQ(rc::PeerExchangeMemberOf(kService), 0u);
  EXPECT_EQ(rc::FindPeerExchangeMember(link_), 0u);
  const uint32_t member = rc::PeerExchangeMemberOf(link_);
  ASSERT_NE(member, 0u);
  EXPECT_EQ(rc::PeerExchangeMemberOf(link_), member);
  EXPECT_EQ(rc::FindPeerExchangeMember(link_), member);
  EXPECT_EQ(ReadU32(member), link_);
  EXPECT_EQ(ReadU32(member + kMemberKnown), 0u);
  uint64_t id = 7;
  EXPECT_FALSE(rc::PeerExchangeId(member, &id));
  EXPECT_EQ(id, 0u);
  PlantU32(kService + 8, link_);
}

struct ReplyCase {
  const char* name;
  Bytes reply;
  uint32_t capacity;
  bool read;
};

TEST_F(OnlinePeerExchangeMemberTest, TheReaderChecksEveryPartOfTheFramedReply) {
  const Bytes key = ExchangeKey(kPassword, kSource);
  const Bytes body = Body(7, {0x01, 0x02, 0x03});
  const Bytes good = Frame(key, kPeer, body);
  Bytes forged_number = good;
  forged_number[12 + 16] ^= 0x01;  // the body's number, the code left as it was
  Bytes forged_code = good;
  forged_code.back() ^= 0x80;
  Bytes long_length = good;
  long_length[8] = static_cast<uint8_t>(body.size() + 1);
  Bytes trailing = good;
  trailing.push_back(0);
  const Bytes big_body(1100, 0x5A);
  const std::vector<ReplyCase> cases = {
      {"good", good, 1024, true},
      {"empty", {}, 1024, false},
      {"head only", Bytes(good.begin(), good.begin() + 12), 1024, false},
      {"one byte short", Bytes(good.begin(), good.end() - 1), 1024, false},
      {"27 bytes", Bytes(27, 0), 1024, false},
      {"length past the bytes", long_length, 1024, false},
      {"a byte after the code", trailing, 1024, false},
      {"forged number", forged_number, 1024, false},
      {"forged code", forged_code, 1024, false},
      {"another password", Frame(ExchangeKey("hunter3-secret", kSource), kPeer, body), 1024, false},
      {"another source", Frame(ExchangeKey(kPassword, 3), kPeer, body), 1024, false},
      {"body past the buffer", Frame(key, kPeer, big_body), 1024, false},
      {"an empty body", Frame(key, kPeer, {}), 1024, true},
      {"a body as long as the buffer", Frame(key, kPeer, Bytes(64, 1)), 64, true},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetAndRekey();
    const uint32_t member = rc::FindPeerExchangeMember(link_);
    const uint32_t target = NewBuffer(c.reply, std::max<uint32_t>(2048, c.reply.size()));
    const uint32_t out = NewBuffer({0xEE}, c.capacity);
    EXPECT_EQ(rc::ReadExchangeReply(member, target, out), c.read);
    uint64_t id = 0;
    EXPECT_EQ(rc::PeerExchangeId(member, &id), c.read);
    if (c.read) {
      EXPECT_EQ(id, kPeer);
      const uint32_t n = c.reply[8] | c.reply[9] << 8;
      EXPECT_EQ(BufferBytes(out), Bytes(c.reply.begin() + 12, c.reply.begin() + 12 + n));
    } else {
      EXPECT_EQ(BufferBytes(out), Bytes{0xEE});  // nothing written
    }
    on::foundation::RefCountedReleaseCall(target);
    on::foundation::RefCountedReleaseCall(out);
  }
  // No member, no buffer, a member without a key.
  const uint32_t target = NewBuffer(good);
  const uint32_t out = NewBuffer({});
  EXPECT_FALSE(rc::ReadExchangeReply(0, target, out));
  EXPECT_FALSE(rc::ReadExchangeReply(rc::FindPeerExchangeMember(link_), target, 0));
  rc::ForgetPeerExchange(link_);
  EXPECT_FALSE(rc::ReadExchangeReply(rc::PeerExchangeMemberOf(link_), target, out));
  on::foundation::RefCountedReleaseCall(target);
  on::foundation::RefCountedReleaseCall(out);
}

TEST_F(OnlinePeerExchangeMemberTest, AReplyNamingAnotherPeerThanTheFirstIsRefused) {
  const Bytes key = ExchangeKey(kPassword, kSource);
  const uint32_t member = KeyedMember();
  const uint32_t out = NewBuffer({});
  const uint32_t first = NewBuffer(Frame(key, kPeer, Body(1, {})));
  EXPECT_TRUE(rc::ReadExchangeReply(member, first, out));
  const uint32_t other = NewBuffer(Frame(key, kPeer + 1, Body(2, {})));
  EXPECT_FALSE(rc::ReadExchangeReply(member, other, out));
  uint64_t id = 0;
  EXPECT_TRUE(rc::PeerExchangeId(member, &id));
  EXPECT_EQ(id, kPeer);  // unchanged
  const uint32_t same = NewBuffer(Frame(key, kPeer, Body(3, {})));
  EXPECT_TRUE(rc::ReadExchangeReply(member, same, out));
  for (const uint32_t b : {out, first, other, same}) on::foundation::RefCountedReleaseCall(b);
}

TEST_F(OnlinePeerExchangeMemberTest, AQueryWhoseReplyReadsEndsTheCallerAndFilesTheEntry) {
  reply_ = Frame(ExchangeKey(kPassword, kSource), kPeer, Body(7, {0x10, 0x20}));
  ASSERT_TRUE(StartQuery());
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  EXPECT_EQ(ReadU32(kResultPlace), 0x00010001u);
  const uint32_t member = rc::FindPeerExchangeMember(link_);
  ASSERT_NE(member, 0u);
  // The request's bytes became the member's key; the reply named the peer.
  EXPECT_EQ(MemberKey(member), ExchangeKey(kPassword, kSource));
  uint64_t id = 0;
  EXPECT_TRUE(rc::PeerExchangeId(member, &id));
  EXPECT_EQ(id, kPeer);
  const uint32_t entry = Entry(7);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ReadU32(entry + kEntryCount), 1u);  // the map's reference only
  EXPECT_EQ(ReadU32(entry + kEntryWord), kSource);
  EXPECT_EQ(ReadU32(entry + kEntryNumber), 7u);
  EXPECT_EQ(ReadBytes(entry + kEntryKey, 16), EntryKey());
  const uint32_t blob_first = ReadU32(entry + kEntryBlob + 8);
  EXPECT_EQ(ReadU32(entry + kEntryBlob + 12) - blob_first, 2u);
  EXPECT_EQ(ReadBytes(blob_first, 2), (Bytes{0x10, 0x20}));
}

TEST_F(OnlinePeerExchangeMemberTest, AQueryOrFetchWhoseReplyDoesNotReadFilesNothing) {
  const Bytes key = ExchangeKey(kPassword, kSource);
  const Bytes good = Frame(key, kPeer, Body(9, {}));
  Bytes forged = good;
  forged[12 + 16 + 1] ^= 0x40;  // the number's second byte
  const std::vector<std::pair<const char*, Bytes>> replies = {
      {"short", Bytes(good.begin(), good.begin() + 20)},
      {"forged number", forged},
      {"another password", Frame(ExchangeKey("not-the-password", kSource), kPeer, Body(9, {}))},
  };
  for (const bool fetch : {false, true}) {
    for (const auto& [name, reply] : replies) {
      SCOPED_TRACE(std::string(name) + (fetch ? " fetch" : " query"));
      reply_ = reply;
      ASSERT_TRUE(fetch ? StartFetch() : StartQuery());
      RunAll();
      // Succeeded carrying 0x8003006A, 0x80030065 in the requester's place.
      ExpectCaller(kSucceeded, 0x8003006A);
      EXPECT_EQ(ReadU32(kResultPlace), 0x80030065u);
      EXPECT_EQ(Entry(9), 0u);
      uint64_t id = 0;
      EXPECT_FALSE(rc::PeerExchangeId(rc::FindPeerExchangeMember(link_), &id));
    }
  }
  // The fetch's good reply reads and files.
  reply_ = good;
  ASSERT_TRUE(StartFetch());
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  EXPECT_NE(Entry(9), 0u);
}

TEST_F(OnlinePeerExchangeMemberTest, ASecondExchangeNamingAnotherPeerIsRefusedAndKeepsTheFirstEntry) {
  const Bytes key = ExchangeKey(kPassword, kSource);
  reply_ = Frame(key, kPeer, Body(4, {0x01}));
  ASSERT_TRUE(StartQuery());
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  const uint32_t entry = Entry(4);
  ASSERT_NE(entry, 0u);
  // Keyed right, but from another peer, under the same number.
  reply_ = Frame(key, 0x0102030405060708ull, Body(4, {0x02}));
  ASSERT_TRUE(StartQuery());
  RunAll();
  ExpectCaller(kSucceeded, 0x8003006A);
  EXPECT_EQ(ReadU32(kResultPlace), 0x80030065u);
  EXPECT_EQ(Entry(4), entry);
  const uint32_t blob_first = ReadU32(entry + kEntryBlob + 8);
  EXPECT_EQ(ReadBytes(blob_first, 1), Bytes{0x01});
  // The first peer again, a new entry under the number replaces the old.
  reply_ = Frame(key, kPeer, Body(4, {0x03}));
  ASSERT_TRUE(StartQuery());
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  ASSERT_NE(Entry(4), 0u);
  EXPECT_EQ(ReadBytes(ReadU32(Entry(4) + kEntryBlob + 8), 1), Bytes{0x03});
}

TEST_F(OnlinePeerExchangeMemberTest, TheSwitchsSynchronousBytesKeyTheSameExchange) {
  vdk::cvar::Library().net_force_exchange.Set(true);
  reply_ = Frame(ExchangeKey(kPassword, kSource), kPeer, Body(5, {}));
  ASSERT_TRUE(StartQuery());
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  EXPECT_NE(Entry(5), 0u);
}

TEST_F(OnlinePeerExchangeMemberTest, TheReplyTasksStarterGivesTheCallerTheEntryInItsHolderSlot) {
  const uint32_t member = KeyedMember();
  ASSERT_NE(member, 0u);
  const uint32_t reply = NewBuffer(Frame(ExchangeKey(kPassword, kSource), kPeer, Body(11, {})));
  // A caller already in progress: refused, nothing scheduled.
  ASSERT_TRUE(conn::BeginCall(caller_));
  EXPECT_FALSE(rc::StartExchangeReplyTask(link_, caller_, 0x77, kHolderSlot, reply));
  EXPECT_EQ(ReadU32(core_ + kReadyCount), 0u);
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kInProgress);
  PlantU32(kEnd, 0x80010004);
  conn::MarkCallFailed(caller_, kEnd);
  conn::ResetCallContext(caller_);
  EXPECT_FALSE(rc::StartExchangeReplyTask(link_, 0, 0x77, kHolderSlot, reply));

  ASSERT_TRUE(rc::StartExchangeReplyTask(link_, caller_, 0x77, kHolderSlot, reply));
  const uint32_t task = ReadU32(core_ + 80);
  EXPECT_EQ(ReadU32(task + 88), ReadU32(caller_ + kCtxCallId));
  EXPECT_EQ(ReadU32(task + 184), 1u);           // owns its copy of the reply
  EXPECT_NE(ReadU32(task + 180), reply);
  on::foundation::RefCountedReleaseCall(reply);  // the task's copy is its own
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  const uint32_t entry = ReadU32(kHolderSlot);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(Entry(11), entry);
  EXPECT_EQ(ReadU32(entry + kEntryCount), 2u);  // the map's and the holder's
  EXPECT_EQ(ReadU32(entry + kEntryWord), 0x77u);

  // An unreadable reply: the caller still ends Succeeded, the holder slot is left alone.
  const uint32_t bad = NewBuffer(Bytes(40, 0x11));
  ASSERT_TRUE(rc::StartExchangeReplyTask(link_, caller_, 0x78, kHolderSlot, bad));
  on::foundation::RefCountedReleaseCall(bad);
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  EXPECT_EQ(ReadU32(kHolderSlot), entry);
}

TEST_F(OnlinePeerExchangeMemberTest, AReplyTaskWhoseLinkWentFilesNothingAndAStarterWithoutABlockFails) {
  KeyedMember();
  const uint32_t reply = NewBuffer(Frame(ExchangeKey(kPassword, kSource), kPeer, Body(12, {})));
  ASSERT_TRUE(rc::StartExchangeReplyTask(link_, caller_, 1, kHolderSlot, reply));
  ASSERT_TRUE(rc::FileExchangeReply(link_, 1, reply));
  // The link goes before the tasks run: its member with it.
  PlantU32(kService + 8, 0);
  on::foundation::RefCountedReleaseCall(link_);
  const uint32_t gone = link_;
  link_ = 0;
  EXPECT_EQ(rc::FindPeerExchangeMember(gone), 0u);
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  EXPECT_EQ(ReadU32(kHolderSlot), 0u);
  EXPECT_FALSE(rc::FileExchangeReply(0, 1, reply));

  // The framework refuses the task's block: the begun caller ends Failed 0x8001000D.
  RefuseBlocksOf(rc::kExchangeReplyTaskSize,
                 rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 10),
                 rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 11));
  EXPECT_FALSE(rc::StartExchangeReplyTask(gone, caller_, 1, kHolderSlot, reply));
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8001000Du);
  conn::ResetCallContext(caller_);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), 0u);
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  on::foundation::RefCountedReleaseCall(reply);
}

TEST_F(OnlinePeerExchangeMemberTest, TheMemberGoesWithItsLinkAndReleasesItsEntries) {
  reply_ = Frame(ExchangeKey(kPassword, kSource), kPeer, Body(6, {}));
  ASSERT_TRUE(StartQuery());
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  const uint32_t entry = Entry(6);
  ASSERT_NE(entry, 0u);
  on::foundation::RefCountedAddRefCall(entry);
  PlantU32(kHolderSlot, entry);  // released by the teardown
  EXPECT_EQ(ReadU32(entry + kEntryCount), 2u);
  PlantU32(kService + 8, 0);
  on::foundation::RefCountedReleaseCall(link_);  // the link's last reference
  EXPECT_EQ(rc::FindPeerExchangeMember(link_), 0u);
  EXPECT_EQ(ReadU32(entry + kEntryCount), 1u);  // the map's reference given back
  link_ = 0;
  rc::ForgetPeerExchange(0);  // nothing to forget
}


TEST_F(OnlinePeerExchangeMemberTest, ALongPasswordKeysTheExchangeAsHmacKeysLongerThanABlock) {
  const std::string long_password(100, 'p');
  PlantString(kChars + 0x80, long_password.c_str());
  const uint32_t bytes = on::core_runtime::FrameworkNew(20, 0, 0);
  on::core_runtime::ByteArrayInit(bytes);
  rc::BuildExchangeBytes(bytes, kSource, kChars + 0x80);
  EXPECT_EQ(ReadU32(bytes + 12) - ReadU32(bytes + 8), 16u);
  EXPECT_EQ(ReadBytes(ReadU32(bytes + 8), 16), ExchangeKey(long_password, kSource));
  on::core_runtime::ByteArrayDestroy(bytes);
  on::core_runtime::FrameworkDelete(bytes);
}

TEST_F(OnlinePeerExchangeMemberTest, WithoutTheHashersBuffersNoCodeIsMadeAndNothingReads) {
  const uint32_t member = KeyedMember();
  // A well-formed reply whose code is sixteen zero bytes: refused while the code can be computed.
  Bytes zero_code = Frame(ExchangeKey(kPassword, kSource), kPeer, Body(1, {}));
  std::fill(zero_code.end() - 16, zero_code.end(), 0);
  const uint32_t target = NewBuffer(zero_code, 2048);
  const uint32_t out = NewBuffer({});
  EXPECT_FALSE(rc::ReadExchangeReply(member, target, out));
  const uint32_t bytes = on::core_runtime::FrameworkNew(20, 0, 0);
  on::core_runtime::ByteArrayInit(bytes);
  PlantBytes(kReplyBytes + 0x8000, Bytes(16, 0xAA));
  on::core_runtime::ByteArrayAssign(bytes, kReplyBytes + 0x8000, 16);

  // Every framework block refused, the pooled buffers' object pool drained.
  static bool refuse = false;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 13),
      [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t) {
        return refuse ? 0u : vdk::crt::Malloc(total);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 14),
      [](uint32_t block, uint32_t, uint32_t) { vdk::crt::Free(block); });
  on::core_runtime::SetFrameworkAllocHook(
      rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 13));
  on::core_runtime::SetFrameworkReleaseHook(
      rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 14));
  refuse = true;
  std::vector<uint32_t> taken;
  while (taken.size() < 100000) {
    const uint32_t block = on::shared_objects::PooledBufferObjectAlloc();
    if (block == 0) break;
    taken.push_back(block);
  }
  ASSERT_LT(taken.size(), 100000u);

  // The zero code is not taken for one that matches, and no zero key is made.
  EXPECT_FALSE(rc::ReadExchangeReply(member, target, out));
  EXPECT_EQ(BufferBytes(out), Bytes{});
  uint64_t id = 0;
  EXPECT_FALSE(rc::PeerExchangeId(member, &id));
  rc::BuildExchangeBytes(bytes, kSource, kChars);
  EXPECT_EQ(ReadU32(bytes + 12), ReadU32(bytes + 8));  // empty

  refuse = false;
  for (const uint32_t block : taken) on::shared_objects::PooledBufferObjectFree(block);
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  on::core_runtime::ByteArrayDestroy(bytes);
  on::core_runtime::FrameworkDelete(bytes);
  on::foundation::RefCountedReleaseCall(target);
  on::foundation::RefCountedReleaseCall(out);
}

TEST_F(OnlinePeerExchangeMemberTest, TheReplyTasksOwnCopyIsWipedWhenTheTaskGoes) {
  KeyedMember();
  const Bytes frame = Frame(ExchangeKey(kPassword, kSource), kPeer, Body(14, {0x77, 0x66}));
  const uint32_t reply = NewBuffer(frame);
  ASSERT_TRUE(rc::FileExchangeReply(link_, 1, reply));
  on::foundation::RefCountedReleaseCall(reply);
  const uint32_t task = ReadU32(core_ + 80);
  const uint32_t copy = ReadU32(task + 180);
  const uint32_t data = ReadU32(copy + kBufData);
  ASSERT_EQ(ReadBytes(data, static_cast<uint32_t>(frame.size())), frame);
  RunAll();
  EXPECT_NE(Entry(14), 0u);
  EXPECT_EQ(ReadBytes(data, static_cast<uint32_t>(frame.size())), Bytes(frame.size(), 0));
}

TEST_F(OnlinePeerExchangeMemberTest, AReplyTaskWhoseCallerWentLeavesTheHolderSlotAlone) {
  KeyedMember();
  const uint32_t gone = NewContext();
  const uint32_t reply = NewBuffer(Frame(ExchangeKey(kPassword, kSource), kPeer, Body(13, {})));
  ASSERT_TRUE(rc::StartExchangeReplyTask(link_, gone, 0x55, kHolderSlot, reply));
  on::foundation::RefCountedReleaseCall(reply);
  // The caller is destroyed (so cancelled) before the task runs: its storage is not written.
  conn::DestroyCallContext(gone);
  on::core_runtime::FrameworkRelease(gone, on::core_runtime::AllocationCategory::kObject);
  RunAll();
  EXPECT_EQ(ReadU32(kHolderSlot), 0u);
  const uint32_t entry = Entry(13);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ReadU32(entry + kEntryCount), 1u);  // the map's only
}

TEST_F(OnlinePeerExchangeMemberTest, HostileArgumentsAndRepliesNeitherCrashNorWrite) {
  const uint32_t member = KeyedMember();
  const Bytes key = ExchangeKey(kPassword, kSource);
  // Places that are no objects of ours, or lie past guest memory.
  for (const uint32_t bad : {0u, 0xFFFFFFF0u, kService, kSlotA}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(rc::ExchangeLinkOf(bad), 0u);
    EXPECT_EQ(rc::PeerExchangeMemberOf(bad), 0u);
    EXPECT_EQ(rc::PeerExchangeKeyMap(bad), 0u);
    rc::ForgetPeerExchange(bad);
  }
  // A container whose owner word points past guest memory.
  PlantU32(kContainer + 4, 0xFFFFFFF8);
  EXPECT_EQ(rc::ExchangeLinkOf(kContainer), 0u);
  PlantU32(kContainer + 4, kService);
  // Length words of all ones and of the bytes' size; a reply target past guest memory; the reply
  // read into its own buffer.
  for (const uint32_t length : {0xFFFFFFFFu, 0xFFFFFFE4u, 28u}) {
    Bytes reply = Frame(key, kPeer, Body(2, {}));
    for (int i = 0; i < 4; ++i) reply[8 + i] = static_cast<uint8_t>(length >> (8 * i));
    const uint32_t target = NewBuffer(reply);
    const uint32_t out = NewBuffer({0xEE});
    EXPECT_FALSE(rc::ReadExchangeReply(member, target, out));
    EXPECT_EQ(BufferBytes(out), Bytes{0xEE});
    on::foundation::RefCountedReleaseCall(target);
    on::foundation::RefCountedReleaseCall(out);
  }
  const uint32_t out = NewBuffer({0xEE});
  EXPECT_FALSE(rc::ReadExchangeReply(member, 0xFFFFFFF0, out));
  EXPECT_FALSE(rc::ReadExchangeReply(member, out, 0xFFFFFFF0));
  on::foundation::RefCountedReleaseCall(out);
  const Bytes good = Frame(key, kPeer, Body(3, {0x42}));
  const uint32_t same = NewBuffer(good);
  EXPECT_TRUE(rc::ReadExchangeReply(member, same, same));
  EXPECT_EQ(BufferBytes(same), Bytes(good.begin() + 12, good.end() - 16));
  on::foundation::RefCountedReleaseCall(same);
  // Exchange bytes whose storage words point past guest memory leave the member without a key.
  const uint32_t bytes = on::core_runtime::FrameworkNew(20, 0, 0);
  on::core_runtime::ByteArrayInit(bytes);
  PlantU32(bytes + 8, 0xFFFFFF00);
  PlantU32(bytes + 12, 0xFFFFFF10);
  PlantU32(bytes + 16, 0xFFFFFF10);
  rc::PrepareExchange(member, bytes);
  EXPECT_EQ(MemberKey(member), Bytes{});
  PlantU32(bytes + 8, 0);
  PlantU32(bytes + 12, 0);
  PlantU32(bytes + 16, 0);
  on::core_runtime::ByteArrayDestroy(bytes);
  on::core_runtime::FrameworkDelete(bytes);
  // Reply tasks given no reply, a reply past guest memory, or a link that is none: each runs,
  // files nothing and ends.
  EXPECT_TRUE(rc::FileExchangeReply(link_, 1, 0));
  EXPECT_TRUE(rc::FileExchangeReply(link_, 1, 0xFFFFFFF0));
  EXPECT_TRUE(rc::FileExchangeReply(kService, 1, 0));
  RunAll();
  EXPECT_EQ(rc::PeerKeyMapFind(rc::PeerExchangeKeyMap(link_), 2), 0u);
  // Forgotten twice: the second time there is nothing.
  rc::ForgetPeerExchange(link_);
  rc::ForgetPeerExchange(link_);
  EXPECT_EQ(rc::FindPeerExchangeMember(link_), 0u);
}

TEST_F(OnlinePeerExchangeMemberTest, AKeyThatCannotBeCopiedLeavesNoKeyNotTheOneBefore) {
  const uint32_t member = KeyedMember();
  ASSERT_EQ(MemberKey(member), ExchangeKey(kPassword, kSource));
  const uint32_t bytes = on::core_runtime::FrameworkNew(20, 0, 0);
  on::core_runtime::ByteArrayInit(bytes);
  PlantBytes(kReplyBytes + 0x8000, Bytes(16, 0x3C));
  on::core_runtime::ByteArrayAssign(bytes, kReplyBytes + 0x8000, 16);
  // The framework refuses the 16-byte copy.
  RefuseBlocksOf(16, rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 10),
                 rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 11));
  rc::PrepareExchange(member, bytes);
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  EXPECT_EQ(MemberKey(member), Bytes{});
  const uint32_t target = NewBuffer(Frame(ExchangeKey(kPassword, kSource), kPeer, Body(1, {})));
  const uint32_t out = NewBuffer({});
  EXPECT_FALSE(rc::ReadExchangeReply(member, target, out));
  on::foundation::RefCountedReleaseCall(target);
  on::foundation::RefCountedReleaseCall(out);
  on::core_runtime::ByteArrayDestroy(bytes);
  on::core_runtime::FrameworkDelete(bytes);
}

// True when the 16 bytes of `key` appear anywhere in `count` bytes of guest memory below `top`.
bool FoundBelow(uint32_t top, uint32_t count, const Bytes& key) {
  const uint32_t low = top - count;
  if (!vdk::guest::HoldsBytes(low, count)) return false;
  const auto* seen = static_cast<const uint8_t*>(vdk::guest::HostOf(low));
  return std::search(seen, seen + count, key.begin(), key.end()) != seen + count;
}

TEST_F(OnlinePeerExchangeMemberTest, NoCopyOfTheExchangeKeyIsLeftWhereItWasComputed) {
  const Bytes key = ExchangeKey(kPassword, kSource);
  const uint32_t bytes = on::core_runtime::FrameworkNew(20, 0, 0);
  on::core_runtime::ByteArrayInit(bytes);
  rc::BuildExchangeBytes(bytes, kSource, kChars);
  ASSERT_EQ(ReadBytes(ReadU32(bytes + 8), 16), key);
  // Not in the guest stack the computation used,
  EXPECT_FALSE(FoundBelow(vdk::guest::Ctx().r1.u32, 16384, key));
  // nor in the storage its buffers gave back (the pool hands the last block back first).
  std::vector<uint32_t> fresh;
  for (int i = 0; i < 4; ++i) {
    const uint32_t buffer = on::shared_objects::PooledBufferObjectAlloc();
    ASSERT_NE(buffer, 0u);
    on::shared_objects::PooledBufferCreate(buffer, 16);
    EXPECT_NE(ReadBytes(ReadU32(buffer + kBufData), 16), key) << i;
    fresh.push_back(buffer);
  }
  for (const uint32_t buffer : fresh) on::foundation::RefCountedReleaseCall(buffer);
  on::core_runtime::ByteArrayDestroy(bytes);
  on::core_runtime::FrameworkDelete(bytes);
}

TEST_F(OnlinePeerExchangeMemberTest, TheBufferAReplyWasReadIntoIsWipedAfterTheExchange) {
  uint32_t read_into = 0;
  const Bytes body(24, 0x99);
  rc::PeerExchangeHooks hooks;
  hooks.exchange_member = [](uint32_t) { return 0x1000u; };
  hooks.read_exchange_reply = [&](uint32_t, uint32_t, uint32_t buffer) {
    PlantBytes(kReplyBytes + 0x9000, body);
    on::shared_objects::PooledBufferWrite(buffer, kReplyBytes + 0x9000, 24, 0);
    read_into = ReadU32(buffer + kBufData);
    return true;
  };
  rc::SetPeerExchangeHooks(hooks);
  reply_ = {};
  ASSERT_TRUE(StartQuery());
  RunAll();
  ExpectCaller(kSucceeded, 0x00010001);
  ASSERT_NE(read_into, 0u);
  EXPECT_EQ(ReadBytes(read_into, 24), Bytes(24, 0));
  rc::SetPeerExchangeHooks({});
}

TEST_F(OnlinePeerExchangeMemberTest, AReadReplyEndsTheCallerInTheTasksSuccessState) {
  // The success state word: query task +332, fetch task +324; planted as Failed (3) it is what
  // the caller ends in, with the success code.
  for (const bool fetch : {false, true}) {
    SCOPED_TRACE(fetch ? "fetch" : "query");
    rc::ForgetPeerExchange(link_);
    reply_ = Frame(ExchangeKey(kPassword, kSource), kPeer, Body(8, {}));
    ASSERT_TRUE(fetch ? StartFetch() : StartQuery());
    const uint32_t task = ReadU32(core_ + 80);
    ASSERT_EQ(ReadU32(task + (fetch ? 324 : 332)), kSucceeded);
    PlantU32(task + (fetch ? 324 : 332), kFailed);
    RunAll();
    ExpectCaller(kFailed, 0x00010001);
    EXPECT_NE(Entry(8), 0u);
  }
}

TEST_F(OnlinePeerExchangeMemberTest, APasswordKeysTheExchangeWithNoMoreThanItsFirst4096Characters) {
  const std::string password(5000, 'q');
  const uint32_t text = on::core_runtime::FrameworkNew(5001, 0, 0);
  PlantString(text, password.c_str());
  const uint32_t bytes = on::core_runtime::FrameworkNew(20, 0, 0);
  on::core_runtime::ByteArrayInit(bytes);
  rc::BuildExchangeBytes(bytes, kSource, text);
  EXPECT_EQ(ReadBytes(ReadU32(bytes + 8), 16), ExchangeKey(password.substr(0, 4096), kSource));
  on::core_runtime::ByteArrayDestroy(bytes);
  on::core_runtime::FrameworkDelete(bytes);
  on::core_runtime::FrameworkDelete(text);
}

}  // namespace peer_exchange_member_test
