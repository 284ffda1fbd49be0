// Datagram packets: construction, the accessors through the classes' tables, the wire size and a
// payload buffer sent through a datagram socket object on loopback.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/packets/packets_methods.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/net_socket.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace net = vdk::net;

// The packet takes 240 bytes and the payload's buffer starts 256 bytes after it, so filling the
// whole packet does not touch the buffer.
constexpr uint32_t kPacket = 0x82600000;  // 240 bytes
constexpr uint32_t kPayload = 0x82600100;
constexpr uint32_t kOut = 0x82600140;
constexpr uint32_t kSender = 0x82600200;  // a datagram socket object (288 bytes)
constexpr uint32_t kSet = 0x82600400;
constexpr uint32_t kTo = 0x82600480;
constexpr uint32_t kFrom = 0x826004A0;
constexpr uint32_t kFromLength = 0x826004C0;
constexpr uint32_t kData = 0x82601000;
constexpr uint32_t kReceived = 0x82602000;

// Packet fields.
constexpr uint32_t kFlagByteA = 16, kFlagByteB = 17, kTypeFlags = 18, kSequence = 24,
                   kPayloadField = 36, kAddress = 40, kSentTime = 176, kTimeout = 192,
                   kConnection = 216;
// Datagram socket object fields after the 160-byte socket.
constexpr uint32_t kSendPosted = 164, kSendOperation = 168;
constexpr uint32_t kHandle = 144;
// The word of a socket operation that is expected to be zero once its send has completed and the
// buffer is let go.
constexpr uint32_t kOpSpareWord = 24;

// The getters return by value: the result's address first, the packet (whose table is read)
// after it.
void CallGetter(uint32_t slot, uint32_t out, uint32_t packet) {
  // CallMethod finds the table through its first argument, which for these getters is the result's
  // address. The method is therefore looked up from the packet and called with the two arguments
  // in their own order.
  vdk::guest::Call<void(uint32_t, uint32_t)>(vdk::guest::MethodAddress(packet, slot), out, packet);
}

class NetPacketTest : public OnlineNetTest {
 protected:
  void TearDown() override {
    // The protocol setting belongs to no object and outlives a case, so it is put back to 0 for
    // whichever test runs next.
    fn::SetUseVdp(0);
    OnlineNetTest::TearDown();
  }
  // Fills the memory with a value that is not zero, so that a zero read after construction was
  // written by the constructor and was not simply there before.
  void Scribble(uint32_t at, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i)
      PlantU8(at + i, 0xCD);
  }
};

TEST_F(NetPacketTest, TheExtendedConstructorClearsEveryFieldAndTakesAReferenceOnThePayload) {
  PlantPooledBuffer(kPayload, kData, 10, 16);
  Scribble(kPacket, 240);
  EXPECT_EQ(cr::NetPacketInit(kPacket, 0x12345678, 12, 0x21, kPayload), kPacket);
  EXPECT_EQ(ReadU32(kPacket), cr::ExtendedNetPacketTable());
  EXPECT_EQ(ReadU32(kPacket + 4), 1u);
  // The low three bits come from the type and the other five from the flags. Type 12 is binary
  // 1100, which leaves 4; flags 0x21 lose their lowest bit and leave 0x20; together they make
  // 0x24.
  EXPECT_EQ(ReadU8(kPacket + kTypeFlags), 0x24u);  // type bits from the type, the rest from flags
  EXPECT_EQ(ReadU32(kPacket + kPayloadField), kPayload);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
  EXPECT_EQ(ReadU32(kPacket + kConnection), 0x12345678u);
  EXPECT_EQ(ReadU16(kPacket + kAddress), 2u);  // the family
  // Starts after the table and the count and steps over the four fields known to be set: byte 18,
  // bytes 36 to 39, bytes 40 to 41 and bytes 216 to 219. A new field with a starting value other
  // than zero needs its own exception here.
  for (uint32_t at = 8; at < 240; ++at) {
    if (at == kTypeFlags || (at >= kPayloadField && at < kPayloadField + 4) ||
        (at >= kAddress && at < kAddress + 2) || (at >= kConnection && at < kConnection + 4)) {
      continue;
    }
    EXPECT_EQ(ReadU8(kPacket + at), 0u) << "byte " << at;
  }
  EXPECT_EQ(ReadU32(kPacket + kTimeout), 0u);
  EXPECT_FALSE(cr::NetPacketHasSentTime(kPacket));

  cr::NetPacketInit(kPacket, 0, 2, 0x08, 0);  // no payload
  // Flags 0x08 have no type bits to lose, so type 2 simply joins them: 0x08 + 2 = 0x0A.
  EXPECT_EQ(ReadU8(kPacket + kTypeFlags), 0x0Au);
  EXPECT_EQ(ReadU32(kPacket + kPayloadField), 0u);
}

TEST_F(NetPacketTest, ThePlainConstructorKeepsThePayloadItIsGiven) {
  PlantPooledBuffer(kPayload, kData, 10, 16);
  // Only 192 bytes are filled, against 240 for the extended packet, whose timeout at +192 and
  // connection word at +216 lie beyond them.
  Scribble(kPacket, 192);
  EXPECT_EQ(cr::NetPacketBaseInit(kPacket, kPayload), kPacket);
  EXPECT_EQ(ReadU32(kPacket), cr::NetPacketTable());
  EXPECT_NE(cr::NetPacketTable(), cr::ExtendedNetPacketTable());
  EXPECT_EQ(ReadU32(kPacket + 4), 1u);
  EXPECT_EQ(ReadU8(kPacket + kTypeFlags), 0u);
  EXPECT_EQ(ReadU32(kPacket + kPayloadField), kPayload);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);  // no reference of its own
  EXPECT_EQ(ReadU16(kPacket + kAddress), 2u);
  EXPECT_EQ(ReadU64(kPacket + kSentTime), 0u);
}

TEST_F(NetPacketTest, AccessorsThroughTheTable) {
  cr::NetPacketInit(kPacket, 0, 2, 0x20, 0);
  PlantU8(kPacket + kFlagByteA, 0x5A);
  CallGetter(cr::kNetPacketGetFlagByteASlot, kOut, kPacket);
  EXPECT_EQ(ReadU8(kOut), 0x5Au);
  // The argument is wider than the field: 0x1C3 is cut to its low byte 0xC3, which is both stored
  // and returned.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cr::kNetPacketSetFlagByteBSlot,
                                                                  kPacket, 0x1C3u)),
            0xC3u);
  EXPECT_EQ(ReadU8(kPacket + kFlagByteB), 0xC3u);
  CallGetter(cr::kNetPacketGetFlagByteBSlot, kOut, kPacket);
  EXPECT_EQ(ReadU8(kOut), 0xC3u);

  // The sequence number travels by address in both directions: the setter reads it from kOut and
  // the getter writes it to the address given.
  PlantU16(kOut, 0xFFFE);
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(cr::kNetPacketSetSequenceSlot, kPacket, kOut);
  EXPECT_EQ(ReadU16(kPacket + kSequence), 0xFFFEu);
  // Cleared beforehand, so a getter that wrote nothing would show as 0.
  PlantU16(kOut + 2, 0);
  CallGetter(cr::kNetPacketGetSequenceSlot, kOut + 2, kPacket);
  EXPECT_EQ(ReadU16(kOut + 2), 0xFFFEu);

  const auto has_sent_time = [] {
    return vdk::guest::CallMethod<uint32_t(uint32_t)>(cr::kNetPacketHasSentTimeSlot, kPacket);
  };
  EXPECT_EQ(has_sent_time(), 0u);
  // The low 32 bits of this time are zero, so a test of that half alone would take the packet for
  // one without a sent time.
  vdk::guest::CallMethod<void(uint32_t, uint64_t)>(cr::kNetPacketSetSentTimeSlot, kPacket,
                                                   uint64_t{0x100000000});
  EXPECT_EQ(ReadU64(kPacket + kSentTime), 0x100000000u);
  EXPECT_EQ(has_sent_time(), 1u);  // only the high half set
  // Zero itself means that no time is set, so storing it takes the mark away again.
  cr::NetPacketSetSentTime(kPacket, 0);
  EXPECT_FALSE(cr::NetPacketHasSentTime(kPacket));
}

TEST_F(NetPacketTest, WireSizeIsTheHeaderPlusThePayloadCutToItsCapacity) {
  struct Case {
    uint32_t type;
    uint8_t platform_protocol;
    bool payload;
    uint32_t size;
    uint32_t capacity;
    uint16_t expected;
  };
  // The header counts 0 bytes for type 7 and otherwise 29, or 31 with the platform protocol on.
  // Type 2 with 100 bytes thus gives 129 or 131. The payload is cut before the sum, and the sum is
  // kept in 16 bits: 29 + 65536 comes out as 29.
  const Case cases[] = {
      {7, 0, true, 0, 16, 0},
      {7, 1, false, 0, 0, 0},
      {2, 0, true, 100, 128, 129},
      {2, 1, true, 100, 128, 131},
      {0, 0, false, 0, 0, 29},
      {4, 1, false, 0, 0, 31},
      {7, 0, true, 100, 64, 64},              // cut to the capacity
      {2, 0, true, 0xFFFFFFFF, 0x10000, 29},  // (29 + 65536) in 16 bits
  };
  for (const Case& c : cases) {
    // Set before the size is asked for, since the setting decides between the 29 and the 31 byte
    // header.
    fn::SetUseVdp(c.platform_protocol);
    PlantPooledBuffer(kPayload, kData, c.size, c.capacity);
    cr::NetPacketInit(kPacket, 0, c.type, 0x20, c.payload ? kPayload : 0);
    EXPECT_EQ(cr::NetPacketWireSize(kPacket), c.expected) << c.type << " " << c.size;
    if (c.payload) {
      // The cut is written back into the buffer and is not just used for the sum: a size of 100
      // with a capacity of 64 reads 64 afterwards.
      EXPECT_EQ(ReadU32(kPayload + kPooledBufferSize), std::min(c.size, c.capacity));
    }
    cr::NetPacketDestroy(kPacket);
  }
}

TEST_F(NetPacketTest, TheDestructorReleasesThePayloadAndTheDeletingDestructorTheBlock) {
  PlantPooledBuffer(kPayload, kData, 10, 16);
  cr::NetPacketInit(kPacket, 0, 1, 0x20, kPayload);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
  cr::NetPacketDestroy(kPacket);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);
  // The destructor leaves the object as its base class, with that class's table and a count of 0.
  EXPECT_EQ(ReadU32(kPacket), fn::RefCountedTable());
  EXPECT_EQ(ReadU32(kPacket + 4), 0u);

  // A packet made from the framework's memory goes back to it through Release.
  const uint32_t block = cr::FrameworkNew(240, 0, 0);
  ASSERT_NE(block, 0u);
  cr::NetPacketInit(block, 0, 2, 0x20, kPayload);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
  // The new packet's count is 1, so this one release brings it to zero and ends the packet. The
  // block must not be read after that; the payload's count falling from 2 to 1 shows that the
  // destructor ran.
  fn::RefCountedReleaseCall(block);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);
}

TEST_F(NetPacketTest, NothingToSendTakesNoReferenceAndLeavesTheSendPostedByte) {
  // No socket is opened in this test, so the three calls below have to return before they try to
  // send.
  PlantU8(kSender + kSendPosted, 0);
  EXPECT_EQ(cr::SendBufferTo(kSender, 0, kTo), 0u);
  PlantPooledBuffer(kPayload, kData, 0, 16);
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 0u);
  // The cut comes before the test for an empty buffer: size 5 with capacity 0 becomes 0 and then
  // counts as nothing to send.
  PlantPooledBuffer(kPayload, kData, 5, 0);  // cut to an empty buffer
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 0u);
  EXPECT_EQ(ReadU32(kPayload + kPooledBufferSize), 0u);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);
  EXPECT_EQ(ReadU8(kSender + kSendPosted), 0u);
}

TEST_F(NetPacketTest, ABufferSentToALoopbackPeerArrivesAndItsCompletionDropsTheReference) {
  cr::NetSocketInit(kSender, 0);
  ASSERT_EQ(cr::NetSocketOpen(kSender, 1), 1u);
  cr::SocketOperationSetInit(kSet);
  const uint32_t operation = cr::AllocateSocketOperation(kSet);
  ASSERT_NE(operation, 0u);
  // The socket object is handed its send operation by the test, which keeps the address to look at
  // the operation after the send.
  PlantU32(kSender + kSendOperation, operation);
  PlantU8(kSender + kSendPosted, 0);

  // The peer: a plain UDP socket bound to a loopback port the layer picks.
  const uint32_t peer = net::NetDll_socket(1, 2, net::kSockDgram, 17);
  ASSERT_NE(peer, 0xFFFFFFFFu);
  // Port 0 lets the layer choose a free port. The getsockname call below writes the chosen one
  // back into kTo, which then serves as the destination.
  PlantAddress(kTo, kLoopback, 0);
  ASSERT_EQ(net::NetDll_bind(1, peer, vdk::GuestPtr<net::SockAddrIn>(kTo), 16), 0);
  // The length is read and written by the call, so it must hold the room available, 16 bytes,
  // beforehand.
  PlantU32(kFromLength, 16);
  ASSERT_EQ(net::NetDll_getsockname(1, peer, vdk::GuestPtr<net::SockAddrIn>(kTo),
                                    vdk::GuestPtr<vdk::be_s32>(kFromLength)),
            0);

  const std::string text = "a datagram's payload";
  PlantString(kData, text);
  // The size claims 28 bytes and the capacity allows 20, the length of the text, so exactly the
  // text should arrive.
  PlantPooledBuffer(kPayload, kData, static_cast<uint32_t>(text.size()) + 8,
                    static_cast<uint32_t>(text.size()));  // cut to the text
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 0u);
  // A result of 0 is also what an empty buffer gives; this byte is what tells a posted send from
  // one that was skipped.
  EXPECT_EQ(ReadU8(kSender + kSendPosted), 1u);
  // Sent at once: the completed send no longer holds the buffer.
  EXPECT_EQ(ReadU32(operation + kOpSpareWord), 0u);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);

  int32_t received = -1;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // A negative result is taken as nothing received yet and tried again after 5 ms, for at most 30
  // seconds. The length word is set anew for each try because the call may change it.
  while (received < 0 && std::chrono::steady_clock::now() < give_up) {
    PlantU32(kFromLength, 16);
    received =
        net::NetDll_recvfrom(1, peer, kReceived, 256, 0, vdk::GuestPtr<net::SockAddrIn>(kFrom),
                             vdk::GuestPtr<vdk::be_s32>(kFromLength));
    if (received < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(received, static_cast<int32_t>(text.size()));
  EXPECT_EQ(ReadString(kReceived, text.size()), text);
  EXPECT_EQ(ReadU32(kFrom + 4), kLoopback);

  // A send the platform refuses (the socket closed) reports 1 and still marks the send posted.
  fn::SocketClose(kSender);
  // Cleared after the successful send, so that the 1 read below comes from the refused one.
  PlantU8(kSender + kSendPosted, 0);
  // The buffer still holds its 20 bytes from the first send, so this call reaches the closed
  // socket and does not stop at the empty check.
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 1u);
  EXPECT_EQ(ReadU8(kSender + kSendPosted), 1u);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);  // the refused send's completion dropped its hold

  net::NetDll_closesocket(1, peer);
  // The operation goes back to its set before the set is destroyed, and the socket object that
  // still names it is destroyed last.
  cr::ReleaseSocketOperation(kSet, operation);
  cr::SocketOperationSetDestroy(kSet);
  cr::NetSocketDestroy(kSender);
}

}  // namespace
