// Call messages, reassembly and hand-off under hostile and damaged input: messages whose buffer
// was never made, stale and damaged headers, block counts at every bound, fragments without
// payloads, payloads that are the reassembly buffer itself, corrupt connection fields, owners
// whose message list has null or foreign links.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/cvar/library_flags.h>

#include "game/online_allocation_hooks.h"
#include "game/online_messages_support.h"
#include "online/collections/container_lists.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/results/members.h"
#include "online/online_methods.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/messages/connection_messages.h"
#include "online/serialisation/messages/fragment_reassembly.h"
#include "online/serialisation/messages/message_handoff.h"
#include "online/serialisation/messages/serialisation_messages_records.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace collections = tavo::online::collections;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Objects are planted at fixed guest addresses, so their spacing is a layout rule: a message here
// reaches at least offset 47 (its last word, at 44, is the endpoint), and an object that outgrew
// its gap would overwrite its neighbour.
constexpr uint32_t kMessage = 0x82700000;
constexpr uint32_t kOther = 0x82700100;
constexpr uint32_t kReceived = 0x82700200;
constexpr uint32_t kResultOut = 0x82700300;
constexpr uint32_t kEndpoint = 0x82700400;  // {table, held}
constexpr uint32_t kHeld = 0x82700440;      // {table}
constexpr uint32_t kHeldTable = 0x82700480;
constexpr uint32_t kConnection = 0x82710000;  // {handler, reassembly, next fragment, held}
constexpr uint32_t kHandler = 0x82710040;
constexpr uint32_t kHandlerTable = 0x82710080;
// The spacing must stay above each object's size. A packet's payload word ends at offset 40, and a
// pooled buffer's header ends at offset 20, so the gaps of 0x100 and 0x40 leave room.
constexpr uint32_t kPackets = 0x82720000;   // 0x100 apart
constexpr uint32_t kPayloads = 0x82730000;  // 0x40 apart
constexpr uint32_t kOwner = 0x82740000;     // {table, message list}
constexpr uint32_t kQueued = 0x82740040;
constexpr uint32_t kQueuedTable = 0x82740080;

// These are addresses at which the tests register doubles. Planting one in a guest table makes a
// call through that slot land in the test's lambda, so each double needs an address of its own.
constexpr uint32_t kDetach = MethodRun(48, MethodGroup::kObjectsAndResults).Address(56);
constexpr uint32_t kReceive = MethodRun(48, MethodGroup::kObjectsAndResults).Address(57);
constexpr uint32_t kAttach = MethodRun(48, MethodGroup::kObjectsAndResults).Address(58);
constexpr uint32_t kAllocHook = MethodRun(48, MethodGroup::kObjectsAndResults).Address(62);
constexpr uint32_t kReleaseHook = MethodRun(48, MethodGroup::kObjectsAndResults).Address(63);

// Connection and packet offsets.
constexpr uint32_t kReassembly = 4, kNextFragment = 8, kFragmentsHeld = 12;
constexpr uint32_t kTypeFlags = 18, kFragmentNumber = 32, kPayload = 36;

// --- A message whose buffer was never made ---------------------------------------------------

class OnlineMessagesReviewNoMemoryTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }
};

TEST_F(OnlineMessagesReviewNoMemoryTest, AMessageBuiltWithoutMemoryIsUsedAndDisposedOfSafely) {
  // The refusal covers the first construction alone. kOther is built after it is lifted and gets a
  // real buffer, which allows the mixed operations below in both directions.
  refuse_ = true;
  ASSERT_EQ(ser::CallMessageInit(kMessage), kMessage);
  refuse_ = false;
  ASSERT_EQ(ReadU32(kMessage + 4), 0u);  // the pools gave no buffer
  // Construction still returns the message's address, so the failure shows only in the null buffer
  // word and in the result: the code at offset 12 and the line at offset 20. The expected 20 is
  // the stored line number, which happens to equal its offset.
  EXPECT_EQ(ReadU32(kMessage + 12), 0x80010001u);
  EXPECT_EQ(ReadU32(kMessage + 20), 20u);

  ASSERT_EQ(ser::CallMessageInit(kOther), kOther);
  ASSERT_NE(ReadU32(kOther + 4), 0u);
  const uint32_t other = ReadU32(kOther + 4);
  // Every operation on the message without a buffer leaves both messages as they were.
  ser::CallMessageReset(kMessage);
  EXPECT_EQ(ser::FinishMessage(kMessage), 0u);
  EXPECT_EQ(ser::CallMessageHeaderLength(kMessage), 0u);
  EXPECT_FALSE(ser::CallMessageLengthMatches(kMessage));
  EXPECT_EQ(ser::CallMessageAppend(kMessage, kOther), kMessage);
  EXPECT_EQ(ser::CallMessageAppend(kOther, kMessage), kOther);
  EXPECT_EQ(ser::ReadLengthPrefixedBlock(kMessage, kOther), kMessage);
  ser::AppendMessagePayload(kMessage, kOther);
  ser::AppendMessagePayload(kOther, kMessage);
  EXPECT_EQ(ReadU32(kMessage + 4), 0u);
  // Offset 12 of a pooled buffer is its size. Had either append direction or the payload append
  // added anything, it would have grown past the 4 header bytes.
  EXPECT_EQ(ReadU32(other + 12), 4u);  // the other message still holds only its header

  // A block read into the message without a buffer is refused and flagged.
  PlantBytes(kResultOut, std::vector<uint8_t>{1, 0, 0, 0, 0x61});
  // kResultOut serves as scratch space here. The five bytes are a little-endian count of 1 and one
  // byte, placed behind the 4-byte header. The read takes the count from offsets 4 to 7 and stops
  // at 8, with the block's byte unread because the destination cannot take it.
  tavo::online::shared_objects::PooledBufferWrite(other, kResultOut, 5, 0xFFFFFFFF);
  EXPECT_EQ(ser::ReadLengthPrefixedBlock(kOther, kMessage), kOther);
  EXPECT_EQ(ReadU8(kOther), 1u);
  EXPECT_EQ(ReadU32(kOther + 8), 8u);

  // Its disposal releases nothing and keeps the word clear.
  fnd::DetachAndReleaseHeld(kMessage);
  EXPECT_EQ(ReadU32(kMessage + 4), 0u);
  fnd::DetachAndReleaseHeld(kOther);
  EXPECT_EQ(ReadU32(kOther + 4), 0u);
}

TEST_F(OnlineMessagesReviewNoMemoryTest, AnAttachedMessageWithoutABufferIsStillDetached) {
  std::vector<std::string> calls;
  // Detaching goes through two objects: the endpoint's second word gives the held object, whose
  // table supplies slot 18 (byte offset 72). The call receives the held object first and the
  // endpoint second.
  PlantU32(kEndpoint + 4, kHeld);
  PlantU32(kHeld, kHeldTable);
  PlantU32(kHeldTable + 18 * 4, kDetach);
  RegisterDouble<void(uint32_t, uint32_t)>(kDetach, [&](uint32_t held, uint32_t endpoint) {
    // Each call becomes two digits, one for each matching argument. Comparing the whole vector
    // with a single "11" therefore checks the arguments and also that the detach happened exactly
    // once.
    calls.push_back(std::to_string(held == kHeld) + std::to_string(endpoint == kEndpoint));
  });
  // Twelve words clear offsets 0 to 47, which gives a null buffer without running the constructor.
  // The endpoint word must be planted after this loop or it would be wiped.
  for (uint32_t i = 0; i < 12; ++i)
    PlantU32(kMessage + 4 * i, 0);
  PlantU32(kMessage + 44, kEndpoint);
  fnd::DetachAndReleaseHeld(kMessage);
  EXPECT_EQ(calls, (std::vector<std::string>{"11"}));
  EXPECT_EQ(ReadU32(kMessage + 4), 0u);
  // Disposal leaves the endpoint word in place after the detach call, so a non-zero word there
  // does not mean the message is still attached.
  EXPECT_EQ(ReadU32(kMessage + 44), kEndpoint);
}

// --- Headers and blocks --------------------------------------------------------------------

class OnlineMessagesReviewTest : public OnlineMessagesTest {
 protected:
  void SetUp() override {
    OnlineMessagesTest::SetUp();
    // The size limit is a library setting that outlives a test, so it is saved before any test
    // changes it and restored in TearDown.
    saved_limit_ = vdk::cvar::Library().net_max_message_size.Get();
    PlantU32(kConnection, kHandler);
    // The idle state expects fragment 1. A connection returns to this value after a message
    // completes or is dropped.
    PlantU8(kConnection + kNextFragment, 1);
    PlantU32(kHandler, kHandlerTable);
    PlantU32(kHandlerTable + 4, kReceive);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReceive, [this](uint32_t, uint32_t, uint32_t buffer) {
          // The bytes are copied during the call, because the buffer's contents may change or be
          // released once delivery returns. A null buffer is recorded as empty bytes.
          delivered_.push_back(buffer == 0 ? Bytes{} : Contents(buffer));
          delivered_buffers_.push_back(buffer);
        });
  }
  void TearDown() override {
    vdk::cvar::Library().net_max_message_size.Set(saved_limit_);
    OnlineMessagesTest::TearDown();
  }

  // The payload goes straight into the pooled buffer behind the 4-byte header, so the header still
  // holds 0 until a message operation updates it. A failed ASSERT in here returns from this helper
  // only; the calling test carries on.
  void Build(uint32_t message, const Bytes& payload = {}) {
    ASSERT_EQ(ser::CallMessageInit(message), message);
    Append(BufferOf(message), payload);
  }
  // Packet `index`: sequenced or not, its fragment number and payload (none when `payload` is
  // null).
  uint32_t Packet(uint32_t index, uint8_t fragment, const Bytes* payload, bool sequenced = true) {
    // Index 1, for example, uses packet 0x82720100 and payload 0x82730040. Using an index again
    // rebuilds both in place, so no connection may still hold the earlier payload.
    const uint32_t packet = kPackets + index * 0x100, buffer = kPayloads + index * 0x40;
    if (payload != nullptr) MakeBuffer(buffer, *payload);
    // The two values differ in bit 0x10 alone, which is what marks a packet as sequenced.
    PlantU8(packet + kTypeFlags, sequenced ? 0x12 : 0x02);
    PlantU8(packet + kFragmentNumber, fragment);
    PlantU32(packet + kPayload, payload != nullptr ? buffer : 0);
    return packet;
  }

  std::vector<Bytes> delivered_;
  std::vector<uint32_t> delivered_buffers_;
  uint32_t saved_limit_ = 0;
};

TEST_F(OnlineMessagesReviewTest, HeaderLengthKeepsAPositionAtTheVeryEnd) {
  Build(kMessage, {1, 2, 3, 4, 5, 6, 7, 8});
  // The end is 4 header bytes plus 8 payload bytes. Reading the length means visiting offset 0, so
  // the call has to put the position back even when nothing is left to read. It reports 8 although
  // Build wrote no length, so it takes the value from the buffer's size.
  PlantU32(kMessage + kPosition, 12);  // everything read
  EXPECT_EQ(ser::CallMessageHeaderLength(kMessage), 8u);
  EXPECT_EQ(ReadU32(kMessage + kPosition), 12u);
  EXPECT_TRUE(ser::CallMessageLengthMatches(kMessage));
  EXPECT_EQ(ReadU32(kMessage + kPosition), 12u);
  EXPECT_EQ(ReadU8(kMessage + kError), 0u);
}

TEST_F(OnlineMessagesReviewTest, ABlockReadBringsTheMessagesOwnHeaderUpToDate) {
  struct Case {
    const char* name;
    Bytes payload;
    Bytes appended;
    uint32_t position;
    bool error;
  };
  // The count occupies offsets 4 to 7. A count of 2 takes offsets 8 and 9 and leaves the position
  // at 10. A count of 9 finds two bytes left, so nothing is appended and the position stays at 8,
  // just past the count.
  const std::vector<Case> cases = {
      {"whole block", {2, 0, 0, 0, 0x61, 0x62}, {0x61, 0x62}, 10, false},
      {"count past the bytes", {9, 0, 0, 0, 0x61, 0x62}, {}, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(kMessage, c.payload);
    // A stale header, as a peer's bytes may carry.
    PlantBytes(ReadU32(BufferOf(kMessage) + kData), Bytes{0xDE, 0xAD, 0xBE, 0xEF});
    Build(kOther);
    ser::ReadLengthPrefixedBlock(kMessage, kOther);
    // The expected length is the whole payload, 6 in both cases, and not the block's count. It is
    // also written when the read fails. One byte is enough because the payloads are shorter than
    // 256 bytes.
    const Bytes header = {static_cast<uint8_t>(c.payload.size()), 0, 0, 0};
    EXPECT_EQ(ReadBytes(ReadU32(BufferOf(kMessage) + kData), 4), header);
    Bytes expected = {0, 0, 0, 0};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(Contents(BufferOf(kOther)), expected);
    EXPECT_EQ(ReadU32(kMessage + kPosition), c.position);
    EXPECT_EQ(ReadU8(kMessage + kError), c.error ? 1u : 0u);
  }
}

TEST_F(OnlineMessagesReviewTest, BlockCountsAtEveryBoundStayInsideTheReceivedBytes) {
  struct Case {
    const char* name;
    Bytes bytes;           // the received buffer, header included
    uint32_t capacity;     // of the received buffer
    uint32_t stored_size;  // planted after construction (0 = as written)
    uint32_t position;     // planted before the read
    Bytes appended;
    uint32_t position_after;
    bool error;
  };
  // In the wrapping case the count is read from offsets 5 to 8 as 0xFFFFFFFC. Added to position 9
  // it gives 5 on 32 bits, which is below the size of 10, so a check by plain addition would
  // accept it. In the capacity cases the position is already at byte 8, the end of the real
  // storage, so a count of 4 fails whatever size is stored, while a count of 0 succeeds.
  const std::vector<Case> cases = {
      {"count to the last byte", {0, 0, 0, 0, 2, 0, 0, 0, 7, 8}, 16, 0, 4, {7, 8}, 10, false},
      {"count one past", {0, 0, 0, 0, 3, 0, 0, 0, 7, 8}, 16, 0, 4, {}, 8, true},
      {"count wrapping with the position", {0, 0, 0, 0, 9, 0xFC, 0xFF, 0xFF, 0xFF, 7}, 16, 0, 5,
       {}, 9, true},
      {"count read at the very end", {0, 0, 0, 0, 1, 0, 0, 0}, 16, 0, 8, {}, 8, true},
      {"count across the end", {0, 0, 0, 0, 1, 0}, 16, 0, 4, {}, 6, true},
      {"stored size above the capacity", {0, 0, 0, 0, 4, 0, 0, 0}, 8, 0x1000, 4, {}, 8, true},
      {"stored size above the capacity, empty block", {0, 0, 0, 0, 0, 0, 0, 0}, 8, 0xFFFFFFF0, 4,
       {}, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBuffer(kReceived, c.bytes, c.capacity);
    core::CallMessageFromBuffer(kMessage, kReceived);
    // The size is damaged after the message is constructed, so construction sees a consistent
    // buffer and only the block read meets the bad value.
    if (c.stored_size != 0) PlantU32(kReceived + kSize, c.stored_size);
    PlantU32(kMessage + kPosition, c.position);
    Build(kOther);
    EXPECT_EQ(ser::ReadLengthPrefixedBlock(kMessage, kOther), kMessage);
    Bytes expected = {0, 0, 0, 0};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(Contents(BufferOf(kOther)), expected);
    EXPECT_EQ(ReadU32(kMessage + kPosition), c.position_after);
    EXPECT_LE(ReadU32(kMessage + kPosition), ReadU32(kReceived + kSize));
    EXPECT_EQ(ReadU8(kMessage + kError), c.error ? 1u : 0u);
    fnd::GetCallMessageResult(kResultOut, kMessage);
    // The result query reflects the error flag that the read left behind: a failed read changes
    // the reported code even though the read itself returned the message as usual.
    EXPECT_EQ(ReadU32(kResultOut), c.error ? 0x8001000Fu : 0x00010001u);
    // Both messages are disposed of in each round, because the next case builds new ones at the
    // same addresses and would overwrite their buffer words.
    fnd::DetachAndReleaseHeld(kMessage);
    fnd::DetachAndReleaseHeld(kOther);
  }
}

TEST_F(OnlineMessagesReviewTest, BufferBytesAreAppendedOnlyFromWithinTheSourcesSize) {
  struct Case {
    const char* name;
    uint32_t offset;
    uint32_t count;
    bool appended;
  };
  // An offset equal to the size is accepted with a count of 0, but 7 is refused even then. The
  // wrapping pairs, 8 + 0xFFFFFFF8 and 0xFFFFFFFF + 1, both sum to 0 on 32 bits, so the offset and
  // the count must be checked without relying on their sum.
  const std::vector<Case> cases = {
      {"all", 0, 6, true},
      {"the tail", 4, 2, true},
      {"nothing at the end", 6, 0, true},
      {"one past", 4, 3, false},
      {"offset past", 7, 0, false},
      {"count wrapping with the offset", 8, 0xFFFFFFF8, false},
      {"offset wrapping with the count", 0xFFFFFFFF, 1, false},
      {"largest count", 0, 0xFFFFFFFF, false},
  };
  const Bytes source = {1, 2, 3, 4, 5, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBuffer(kReceived, source);
    // The single 0xEE byte shows that accepted bytes go after existing content and that a refused
    // append leaves the destination untouched.
    MakeBuffer(kOther, {0xEE});
    EXPECT_EQ(ser::AppendBufferBytes(kOther, kReceived, c.offset, c.count), c.appended);
    Bytes expected = {0xEE};
    // The iterators are formed only for accepted ranges; with an offset or count beyond the
    // source, the arithmetic itself would be undefined behaviour.
    if (c.appended) expected.insert(expected.end(), source.begin() + c.offset,
                                    source.begin() + c.offset + c.count);
    EXPECT_EQ(Contents(kOther), expected);
    EXPECT_EQ(Contents(kReceived), source);
  }
}

TEST_F(OnlineMessagesReviewTest, AMessagesPayloadAppendedToItselfIsDoubled) {
  Build(kMessage, {0x61, 0x62, 0x63});
  // Finishing first stores the length 3. The payload append then adds bytes 4 to 6 of the same
  // buffer to its end but does not refresh the header, so it still reads 3 over a payload of 6.
  ser::FinishMessage(kMessage);
  ser::AppendMessagePayload(kMessage, kMessage);
  EXPECT_EQ(Contents(BufferOf(kMessage)), (Bytes{3, 0, 0, 0, 0x61, 0x62, 0x63, 0x61, 0x62, 0x63}));
  EXPECT_EQ(ReadU32(kMessage + kPosition), 4u);
}

// --- Reassembly of hostile fragments -------------------------------------------------------

TEST_F(OnlineMessagesReviewTest, HostileFragmentsNeverCorruptTheReassembly) {
  const Bytes one = {1}, two = {2, 2}, none = {};
  struct Step {
    uint8_t number;
    const Bytes* payload;  // null: a packet without a payload
    bool complete;
    bool assembling;  // afterwards
    uint8_t next;     // afterwards
  };
  struct Case {
    const char* name;
    uint8_t next;  // planted before the first step
    std::vector<Step> steps;
    Bytes message;  // the message delivered (when one is)
  };
  // Fragments count up from 1, and 0 marks the last. In the middle-fragment case, fragment 1
  // leaves {1} held, the packet without a payload adds nothing yet moves the expected number to 3,
  // and fragment 0 appends {2, 2} and delivers {1, 2, 2}. Numbers that do not match the expected
  // one are ignored, but a 0 is accepted whatever number is expected, which is how a corrupt
  // expected number recovers to 1.
  const std::vector<Case> cases = {
      {"first fragment without a payload", 1, {{1, nullptr, false, false, 1}}, {}},
      {"last fragment without a payload", 1, {{0, nullptr, false, false, 1}}, {}},
      {"middle fragment without a payload",
       1,
       {{1, &one, false, true, 2}, {2, nullptr, false, true, 3}, {0, &two, true, false, 1}},
       {1, 2, 2}},
      {"empty payloads", 1, {{1, &none, false, true, 2}, {0, &none, true, false, 1}}, {}},
      {"corrupt next number 0", 0, {{1, &one, false, false, 0}, {0, &two, true, false, 1}},
       {2, 2}},
      {"corrupt next number 0, a fragment 0 after it",
       0,
       {{0, &one, true, false, 1}, {1, &two, false, true, 2}},
       {1}},
      {"a stray fragment 255", 1, {{255, &one, false, false, 1}, {1, &one, false, true, 2}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delivered_.clear();
    PlantU32(kConnection + kReassembly, 0);
    PlantU32(kConnection + kFragmentsHeld, 0);
    PlantU8(kConnection + kNextFragment, c.next);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE(i);
      ser::DeliverReceivedMessage(kConnection,
                                  Packet(static_cast<uint32_t>(i), s.number, s.payload));
      EXPECT_EQ(delivered_.size(), s.complete ? 1u : 0u);
      if (s.complete) {
        EXPECT_EQ(delivered_[0], c.message);
        delivered_.clear();
      }
      EXPECT_EQ(ReadU32(kConnection + kReassembly) != 0, s.assembling);
      EXPECT_EQ(ReadU8(kConnection + kNextFragment), s.next);
      if (s.payload != nullptr) {
        const uint32_t payload = kPayloads + static_cast<uint32_t>(i) * 0x40;
        // The first fragment's payload becomes the reassembly buffer by reference, not by copy.
        // Its count is 2 while the connection holds it (the test's reference and the connection's)
        // and 1 once the message is delivered or the fragment is ignored.
        EXPECT_EQ(ReadU32(payload + kCount),
                  ReadU32(kConnection + kReassembly) == payload ? 2u : 1u);
      }
    }
    // Some cases end with a message half assembled. The connection's reference is dropped by hand,
    // taking the count from 2 to 1, before the next case rebuilds that buffer.
    if (const uint32_t left = ReadU32(kConnection + kReassembly); left != 0) {
      PlantU32(kConnection + kReassembly, 0);
      PlantU32(left + kCount, ReadU32(left + kCount) - 1);
    }
  }
}

TEST_F(OnlineMessagesReviewTest, AFragmentWhosePayloadIsTheReassemblyBufferIsAppendedOnce) {
  const Bytes first = {0x11, 0x22};
  const uint32_t packet = Packet(0, 1, &first);
  ser::DeliverReceivedMessage(kConnection, packet);
  // After the first delivery the packet's payload is the connection's reassembly buffer, so this
  // second delivery appends a buffer to itself. Its length must be fixed before writing: two bytes
  // become four, and the reference count returns to 1.
  PlantU8(packet + kFragmentNumber, 0);  // the same packet again, now as the last fragment
  ser::DeliverReceivedMessage(kConnection, packet);
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0], (Bytes{0x11, 0x22, 0x11, 0x22}));
  EXPECT_EQ(ReadU32(kPayloads + kCount), 1u);
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
}

TEST_F(OnlineMessagesReviewTest, AFragmentPayloadStoredAboveItsCapacityAddsOnlyItsBytes) {
  const Bytes first = {1}, second = {2, 3};
  ser::DeliverReceivedMessage(kConnection, Packet(0, 1, &first));
  // These are the addresses of packet index 1, filled in by hand because Packet would give the
  // buffer a capacity of 1024. With a capacity of 2, the planted size is far above the storage and
  // only the two real bytes may be added.
  const uint32_t packet = kPackets + 0x100, buffer = kPayloads + 0x40;
  tavo::online::shared_objects::PooledBufferCreate(buffer, 2);
  Append(buffer, second);
  PlantU32(buffer + kSize, 0x7FFFFFF0);
  PlantU8(packet + kTypeFlags, 0x12);
  PlantU8(packet + kFragmentNumber, 0);
  PlantU32(packet + kPayload, buffer);
  ser::DeliverReceivedMessage(kConnection, packet);
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0], (Bytes{1, 2, 3}));
}

TEST_F(OnlineMessagesReviewTest, ACorruptFragmentCountDropsTheMessage) {
  const Bytes first = {1}, second = {2};
  ser::DeliverReceivedMessage(kConnection, Packet(0, 1, &first));
  ASSERT_NE(ReadU32(kConnection + kReassembly), 0u);
  PlantU32(kConnection + kFragmentsHeld, 0xFFFFFFFF);  // a count that would wrap to 0
  ser::DeliverReceivedMessage(kConnection, Packet(1, 0, &second));
  EXPECT_TRUE(delivered_.empty());
  // Dropping the message also resets the connection: the held buffer is released, its count falls
  // to the test's own 1, and fragment 1 is expected again, so a later message can start normally.
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 1u);
  EXPECT_EQ(ReadU32(kPayloads + kCount), 1u);
}

TEST_F(OnlineMessagesReviewTest, TheLargestMessageSizeIsABoundInclusive) {
  struct Case {
    uint32_t limit;
    Bytes payload;
    bool delivered;
  };
  // The limit counts payload bytes: with 3, three bytes pass and four do not. A limit of 0 does
  // not mean unlimited; it lets through only an empty message. The reference count is back at 1 in
  // both outcomes.
  const std::vector<Case> cases = {
      {0, {}, true}, {0, {1}, false}, {3, {1, 2, 3}, true}, {3, {1, 2, 3, 4}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    SCOPED_TRACE(c.payload.size());
    delivered_.clear();
    vdk::cvar::Library().net_max_message_size.Set(c.limit);
    ser::DeliverReceivedMessage(kConnection, Packet(0, 0, &c.payload));
    EXPECT_EQ(delivered_.size(), c.delivered ? 1u : 0u);
    EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
    EXPECT_EQ(ReadU32(kPayloads + kCount), 1u);
  }
}

// --- Owners with damaged lists -------------------------------------------------------------

TEST_F(OnlineMessagesReviewTest, AnOwnerWithANullOrForeignListLinkListsNothing) {
  int attached = 0;
  PlantU32(kQueued, kQueuedTable);
  PlantU32(kQueuedTable + 3 * 4, kAttach);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kAttach, [&](uint32_t, uint32_t, uint32_t) { ++attached; });
  // Both list nodes lie in the owner's region, clear of the queued object and its table. A node
  // holds its next link at 0 and its previous link at 4.
  const uint32_t node = kOwner + 0x100, foreign = kOwner + 0x200;
  struct Case {
    const char* name;
    uint32_t head;
    uint32_t head_next;
    uint32_t head_prev;
  };
  // The owner's second word is the list head and its third the count. Adding at the end goes
  // through the head's previous link, which must name a node whose next link is the head. Here
  // that link is null, or names a node that points elsewhere.
  const std::vector<Case> cases = {
      {"no list", 0, 0, 0},
      {"a null last link", node, node, 0},
      {"a foreign last link", node, node, foreign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kOwner + 4, c.head);
    PlantU32(kOwner + 8, 0);
    PlantU32(node, c.head_next);
    PlantU32(node + 4, c.head_prev);
    PlantU32(foreign, 0x82750000);  // its next link is not the head
    ser::QueueMessageToOwner(kOwner, kQueued);
    // The unchanged count and links show that nothing was inserted and that nothing was written
    // through the foreign node.
    EXPECT_EQ(ReadU32(kOwner + 8), 0u);
    EXPECT_EQ(ReadU32(node), c.head_next);
    EXPECT_EQ(ReadU32(node + 4), c.head_prev);
    EXPECT_EQ(ReadU32(foreign), 0x82750000u);
  }
  // The attach call is made in all three cases, so it does not depend on the message being listed.
  EXPECT_EQ(attached, 3);
}

}  // namespace
