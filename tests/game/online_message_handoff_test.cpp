// Message hand-off: received packets delivered to a connection's handler, fragments reassembled
// in order (across the 255 -> 1 fragment wrap and the 16-bit sequence wrap) and bounded per
// connection, framed payloads appended, and buffers rewritten by a filter.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/cvar/library_flags.h>

#include "game/online_messages_support.h"
#include "online/online_methods.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/messages/fragment_reassembly.h"
#include "online/serialisation/messages/message_handoff.h"
#include "online/serialisation/messages/serialisation_messages_records.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace shared = tavo::online::shared_objects;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Guest addresses picked by hand, spaced so that each planted record has its own range.
constexpr uint32_t kConnection = 0x82700000;  // {handler, reassembly, next fragment, held}
constexpr uint32_t kHandler = 0x82700040;
constexpr uint32_t kHandlerTable = 0x82700080;
constexpr uint32_t kPackets = 0x82710000;   // packets 0x100 apart
constexpr uint32_t kPayloads = 0x82720000;  // their payload buffers, 0x40 apart
constexpr uint32_t kTarget = 0x82730000;
constexpr uint32_t kSource = 0x82730100;
// A filter is handed the address kOwner + 4, where the bound state begins, and not a value loaded
// from there.
constexpr uint32_t kOwner = 0x82730200;  // {invoker, bound state}
constexpr uint32_t kFiltered = 0x82730300;
// The two callbacks take neighbouring slots, 60 and 61, of one method run, so their doubles can be
// registered side by side.
constexpr uint32_t kReceive = MethodRun(48, MethodGroup::kObjectsAndResults).Address(60);
constexpr uint32_t kFilter = MethodRun(48, MethodGroup::kObjectsAndResults).Address(61);

// Connection and packet offsets.
constexpr uint32_t kReassembly = 4, kNextFragment = 8, kFragmentsHeld = 12;
constexpr uint32_t kTypeFlags = 18, kSequence = 24, kFragmentNumber = 32, kPayload = 36;

class OnlineMessagesHandoffTest : public OnlineMessagesTest {
 protected:
  // The bytes are captured inside the handler call, because the buffer may be released or reused
  // once delivery returns. The address is kept as well, to tell a payload handed on in place from
  // a copy.
  struct Delivered {
    uint32_t buffer;
    Bytes bytes;
  };

  void SetUp() override {
    OnlineMessagesTest::SetUp();
    // The size limit is a library-wide setting that one test lowers to 8, so the value found here
    // is put back in TearDown.
    saved_limit_ = vdk::cvar::Library().net_max_message_size.Get();
    // Delivery finds its callback through guest memory: the connection's first word gives the
    // handler, the handler's first word gives its table, and the table's second entry, at +4, is
    // kReceive.
    PlantU32(kConnection, kHandler);
    // Fragment numbering starts at 1, because 0 is kept for the fragment that ends a message.
    PlantU8(kConnection + kNextFragment, 1);
    PlantU32(kHandler, kHandlerTable);
    PlantU32(kHandlerTable + 4, kReceive);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReceive, [this](uint32_t handler, uint32_t connection, uint32_t buffer) {
          EXPECT_EQ(handler, kHandler);
          EXPECT_EQ(connection, kConnection);
          delivered_.push_back({buffer, Contents(buffer)});
        });
  }
  void TearDown() override {
    vdk::cvar::Library().net_max_message_size.Set(saved_limit_);
    OnlineMessagesTest::TearDown();
  }

  // Packet `index` of the sequenced stream (or not), with its fragment number and own payload.
  uint32_t Packet(uint32_t index, uint8_t fragment, const Bytes& payload, bool sequenced = true,
                  uint16_t sequence = 0) {
    const uint32_t packet = kPackets + index * 0x100, buffer = kPayloads + index * 0x40;
    MakeBuffer(buffer, payload);
    // The two values differ only in bit 0x10, which is what puts a packet in the sequenced stream.
    PlantU8(packet + kTypeFlags, sequenced ? 0x12 : 0x02);
    PlantU16(packet + kSequence, sequence);
    // Number 0 means the last fragment, or a whole message if none is in progress. Numbers 1 to
    // 255 announce that more fragments follow.
    PlantU8(packet + kFragmentNumber, fragment);
    PlantU32(packet + kPayload, buffer);
    return packet;
  }
  uint32_t PayloadOf(uint32_t packet) const { return ReadU32(packet + kPayload); }

  std::vector<Delivered> delivered_;
  uint32_t saved_limit_ = 0;
};

// Fragment number 3 would be out of order on a connection expecting 1. Outside the sequenced
// stream the number is ignored, and the reassembly state stays as it was.
TEST_F(OnlineMessagesHandoffTest, APacketOutsideTheSequencedStreamIsHandedOnAtOnce) {
  const uint32_t packet = Packet(0, 3, {1, 2, 3}, false);
  ser::DeliverReceivedMessage(kConnection, packet);
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].buffer, PayloadOf(packet));
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 1u);
}

// With nothing in progress, fragment number 0 is a complete message, so the packet's own buffer
// goes to the handler and no reference stays behind on the connection.
TEST_F(OnlineMessagesHandoffTest, AWholeMessageIsItsOwnPayload) {
  const uint32_t packet = Packet(0, 0, {7, 8});
  ser::DeliverReceivedMessage(kConnection, packet);
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].buffer, PayloadOf(packet));  // no copy
  EXPECT_EQ(delivered_[0].bytes, (Bytes{7, 8}));
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  EXPECT_EQ(ReadU32(PayloadOf(packet) + kCount), 1u);  // the packet's reference only
}

// The sequence numbers run 0xFFFF, 0x0000, 0x0001 while the fragment numbers run 1, 2, 0. The
// 16-bit wrap must not look like a gap.
TEST_F(OnlineMessagesHandoffTest, FragmentsAcrossTheSequenceWrapMakeOneMessage) {
  const uint32_t first = Packet(0, 1, {0xA1, 0xA2}, true, 0xFFFF);
  const uint32_t second = Packet(1, 2, {0xB1}, true, 0x0000);
  const uint32_t last = Packet(2, 0, {0xC1, 0xC2, 0xC3}, true, 0x0001);
  ser::DeliverReceivedMessage(kConnection, first);
  // The first fragment's buffer itself becomes the reassembly buffer, and later payloads are
  // appended to it.
  EXPECT_EQ(ReadU32(kConnection + kReassembly), PayloadOf(first));
  // One reference belongs to the packet and one to the connection, so the buffer outlives the
  // packet while the message is incomplete.
  EXPECT_EQ(ReadU32(PayloadOf(first) + kCount), 2u);
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 2u);
  ser::DeliverReceivedMessage(kConnection, second);
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 3u);
  EXPECT_TRUE(delivered_.empty());
  ser::DeliverReceivedMessage(kConnection, last);
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].buffer, PayloadOf(first));
  EXPECT_EQ(delivered_[0].bytes, (Bytes{0xA1, 0xA2, 0xB1, 0xC1, 0xC2, 0xC3}));
  // Completion resets all three reassembly fields and gives back the connection's reference, so
  // the next message starts from fragment 1 again.
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 1u);
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  EXPECT_EQ(ReadU32(kConnection + kFragmentsHeld), 0u);
  EXPECT_EQ(ReadU32(PayloadOf(first) + kCount), 1u);
}

TEST_F(OnlineMessagesHandoffTest, AFragmentOutOfSequenceDropsTheMessage) {
  const uint32_t first = Packet(0, 1, {1});
  ser::DeliverReceivedMessage(kConnection, first);
  // The connection expects 2 and gets 3. Calling the reassembly step directly exposes its false
  // result, which the delivery call does not return.
  EXPECT_FALSE(ser::ReassembleFragment(kConnection, Packet(1, 3, {3})));
  EXPECT_TRUE(delivered_.empty());
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  // The expected number stays at 2 after a sequence break, unlike the size and fragment-count
  // drops further down, which set it back to 1.
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 2u);
  EXPECT_EQ(ReadU32(PayloadOf(first) + kCount), 1u);
  // A last fragment with no message in progress is delivered alone.
  ser::DeliverReceivedMessage(kConnection, Packet(2, 0, {9}));
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].bytes, (Bytes{9}));
}

TEST_F(OnlineMessagesHandoffTest, Fragment255IsFollowedByFragment1) {
  // Starting the connection at 255 reaches the wrap without sending 254 fragments first. Fragment
  // 255 opens the message because its number matches the expected one.
  PlantU8(kConnection + kNextFragment, 255);
  ser::DeliverReceivedMessage(kConnection, Packet(0, 255, {1}));
  // The successor of 255 is 1 and not 0, since a wrap to 0 would be mistaken for the end of the
  // message.
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 1u);
  ser::DeliverReceivedMessage(kConnection, Packet(1, 1, {2}));
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 2u);
  ser::DeliverReceivedMessage(kConnection, Packet(2, 0, {3}));
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].bytes, (Bytes{1, 2, 3}));
}

// Three packets complete two messages, one of two fragments and one outside the sequenced stream.
// With a zero handler neither is delivered, yet the reassembly state and the extra reference must
// still be cleaned up.
TEST_F(OnlineMessagesHandoffTest, WithoutAHandlerCompleteMessagesAreDropped) {
  PlantU32(kConnection, 0);
  ser::DeliverReceivedMessage(kConnection, Packet(0, 1, {1}));
  ser::DeliverReceivedMessage(kConnection, Packet(1, 0, {2}));
  ser::DeliverReceivedMessage(kConnection, Packet(2, 0, {3}, false));
  EXPECT_TRUE(delivered_.empty());
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 1u);
  // kPackets is the address of packet 0, whose payload served as the reassembly buffer.
  EXPECT_EQ(ReadU32(PayloadOf(kPackets) + kCount), 1u);
}

TEST_F(OnlineMessagesHandoffTest, AMessagePastTheLargestSizeIsDropped) {
  // The limit applies to the joined message: 5 bytes fit, but 5 + 4 = 9 exceeds 8, so the second
  // fragment drops everything held so far.
  vdk::cvar::Library().net_max_message_size.Set(8);
  const uint32_t first = Packet(0, 1, {1, 1, 1, 1, 1});
  ser::DeliverReceivedMessage(kConnection, first);
  ser::DeliverReceivedMessage(kConnection, Packet(1, 2, {2, 2, 2, 2}));  // 9 bytes
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 1u);
  EXPECT_EQ(ReadU32(PayloadOf(first) + kCount), 1u);
  // The rest of the dropped message never turns into a message of its own but its last fragment.
  ser::DeliverReceivedMessage(kConnection, Packet(2, 3, {3}));
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  // Exactly 8 bytes still pass, so the limit is inclusive. The 9-byte message below is the first
  // size refused.
  ser::DeliverReceivedMessage(kConnection, Packet(3, 0, {4, 4, 4, 4, 4, 4, 4, 4}));
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].bytes, Bytes(8, 4));
  // A whole message past the size is dropped too.
  ser::DeliverReceivedMessage(kConnection, Packet(4, 0, Bytes(9, 5)));
  EXPECT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
}

// The number of fragments is bounded separately from the byte count. The repeated fragments are
// empty, so the message stays at one byte and only the fragment bound can drop it.
TEST_F(OnlineMessagesHandoffTest, AMessageOfTooManyFragmentsIsDropped) {
  const uint32_t first = Packet(0, 1, {1});
  const uint32_t other = Packet(1, 2, {});
  ser::DeliverReceivedMessage(kConnection, first);
  // Starts at 1 because the first fragment is already held. The loop then sends
  // kMaxPendingFragments - 1 more, which fills the connection exactly to its bound.
  uint32_t held = 1;
  for (; held < ser::kMaxPendingFragments; ++held) {
    // One packet is reused by giving it whatever number the connection expects next, which stays
    // right across the 255 to 1 wrap.
    PlantU8(other + kFragmentNumber, ReadU8(kConnection + kNextFragment));
    ser::DeliverReceivedMessage(kConnection, other);
    ASSERT_EQ(ReadU32(kConnection + kReassembly), PayloadOf(first)) << held;
  }
  EXPECT_EQ(ReadU32(kConnection + kFragmentsHeld), ser::kMaxPendingFragments);
  // The next fragment is in sequence, so the full count is the only reason for it to be dropped
  // along with the message.
  PlantU8(other + kFragmentNumber, ReadU8(kConnection + kNextFragment));
  ser::DeliverReceivedMessage(kConnection, other);
  EXPECT_EQ(ReadU32(kConnection + kReassembly), 0u);
  EXPECT_EQ(ReadU8(kConnection + kNextFragment), 1u);
  EXPECT_EQ(ReadU32(PayloadOf(first) + kCount), 1u);
  EXPECT_TRUE(delivered_.empty());
}

TEST_F(OnlineMessagesHandoffTest, PayloadsAreAppendedWithoutTheirHeader) {
  // Each source starts with a four-byte header that must not be copied. A source of two bytes must
  // append nothing, rather than let 2 - 4 wrap to a huge unsigned length.
  struct Case {
    const char* name;
    Bytes source;
    uint32_t capacity;
    Bytes appended;
  };
  const std::vector<Case> cases = {
      {"three bytes", {3, 0, 0, 0, 0x61, 0x62, 0x63}, 1024, {0x61, 0x62, 0x63}},
      {"header only", {0, 0, 0, 0}, 1024, {}},
      {"shorter than the header", {1, 2}, 1024, {}},
      {"empty", {}, 1024, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ser::CallMessageInit(kTarget);
    Append(BufferOf(kTarget), {0xEE});
    // The target's read position is set to a nonzero value to show that appending does not move
    // it.
    PlantU32(kTarget + kPosition, 5);
    MakeBuffer(kSource + 0x40, c.source, c.capacity);
    PlantU32(kSource + kBuffer, kSource + 0x40);
    ser::AppendMessagePayload(kTarget, kSource);
    // Initialising the call message leaves four zero header bytes, followed here by the 0xEE added
    // above. The payload must land after both.
    Bytes expected = {0, 0, 0, 0, 0xEE};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(Contents(BufferOf(kTarget)), expected);
    EXPECT_EQ(ReadU32(kTarget + kPosition), 5u);
  }
}

TEST_F(OnlineMessagesHandoffTest, ASourceSizeAboveItsCapacityIsCutFirst) {
  ser::CallMessageInit(kTarget);
  MakeBuffer(kSource + 0x40, {2, 0, 0, 0, 0x61, 0x62}, 6);
  // The size claims 40 bytes where only 6 are allocated. It is cut to 6 and stored back, leaving 6
  // - 4 = 2 payload bytes to append.
  PlantU32(kSource + 0x40 + kSize, 40);
  PlantU32(kSource + kBuffer, kSource + 0x40);
  ser::AppendMessagePayload(kTarget, kSource);
  EXPECT_EQ(Contents(BufferOf(kTarget)), (Bytes{0, 0, 0, 0, 0x61, 0x62}));
  EXPECT_EQ(ReadU32(kSource + 0x40 + kSize), 6u);
}

TEST_F(OnlineMessagesHandoffTest, WithoutAFilterTheBufferIsKept) {
  MakeBuffer(kFiltered, {1, 2, 3});
  // A zero invoker means no filter is bound. That counts as success, so callers need not tell it
  // apart from a filter that accepted.
  PlantU32(kOwner, 0);
  EXPECT_TRUE(ser::ApplyBufferFilter(kOwner, kFiltered, 5));
  EXPECT_EQ(Contents(kFiltered), (Bytes{1, 2, 3}));
}

// The filter writes into a scratch buffer, never directly into the target here. The scratch
// contents replace the target only on a nonzero answer, so a refusal loses nothing even after
// bytes were written.
TEST_F(OnlineMessagesHandoffTest, AFilterRewritesTheBufferOnlyWhenItAgrees) {
  struct Case {
    const char* name;
    Bytes written;
    bool answer;
    Bytes after;
  };
  const std::vector<Case> cases = {
      {"accepted", {0x78, 0x79, 0x7A}, true, {0x78, 0x79, 0x7A}},
      {"refused", {0x78, 0x79, 0x7A}, false, {1, 2, 3}},
      {"accepted, grown past one block", Bytes(2000, 0x33), true, Bytes(2000, 0x33)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBuffer(kFiltered, {1, 2, 3});
    PlantU32(kOwner, kFilter);
    // Registered again for each case, because the lambda captures the loop's current case by
    // reference.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kFilter, [&](uint32_t state, uint32_t buffer, uint32_t scratch, uint32_t argument) {
          EXPECT_EQ(state, kOwner + 4);
          EXPECT_EQ(buffer, kFiltered);
          EXPECT_EQ(argument, 0x1234u);
          EXPECT_EQ(ReadU32(scratch + kCapacity), 1024u);
          EXPECT_EQ(ReadU32(scratch + kSize), 0u);
          Append(scratch, c.written);
          return c.answer ? 1u : 0u;
        });
    EXPECT_EQ(ser::ApplyBufferFilter(kOwner, kFiltered, 0x1234), c.answer);
    EXPECT_EQ(Contents(kFiltered), c.after);
  }
}

}  // namespace
