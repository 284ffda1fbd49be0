// The framework's datagram packets and the overlapped send of a payload buffer.
#include "online/core_runtime/packets/net_packet.h"

#include <array>
#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/packets/packets_methods.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/operation.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// Builds, tears down and exposes the fields of datagram packets in guest memory, and starts the
// overlapped send of a payload buffer. Both constructors zero the block and install a class table,
// through whose slots guest code reaches the accessors; the order here must therefore match the
// slot constants. A packet holds one payload reference, which its destructor drops. Sending does
// not touch packet records: it works on the socket object's send operation, whose spare word names
// the buffer until the send ends.
constexpr std::array<uint32_t, 10> kNetPacketSlots{
    kNetPacketDeletingDestructorEntry.kAddress,   foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress, kNetPacketGetFlagByteAEntry.kAddress,
    kNetPacketGetFlagByteBEntry.kAddress,         kNetPacketSetFlagByteBEntry.kAddress,
    kNetPacketGetSequenceEntry.kAddress,          kNetPacketSetSequenceEntry.kAddress,
    kNetPacketSetSentTimeEntry.kAddress,          kNetPacketHasSentTimeEntry.kAddress};
constinit const foundation::FrameworkClass kNetPacketClass{"NetPacket", kNetPacketSlots};
// Shares the plain class's slots, so an extended packet is destroyed by the same destructor as a
// plain one.
constinit const foundation::FrameworkClass kExtendedNetPacketClass{"ExtendedNetPacket",
                                                                   kNetPacketSlots};

NetPacketRecord& Packet(uint32_t packet) {
  return At<NetPacketRecord>(packet);
}

// Every field 0 over `size` bytes, then the class, a count of 1 and the address family.
void ClearPacket(uint32_t packet, uint32_t size, uint32_t table) {
  std::memset(&At<uint8_t>(packet), 0, size);
  NetPacketRecord& record = Packet(packet);
  record.base.table = table;
  // The creator owns this first reference.
  record.base.count = 1;
  record.address.address.family = foundation::kAddressFamilyInet;
}

}  // namespace

uint32_t NetPacketTable() {
  return kNetPacketClass.Table();
}

uint32_t ExtendedNetPacketTable() {
  return kExtendedNetPacketClass.Table();
}

uint32_t NetPacketInit(uint32_t packet, uint32_t connection, uint32_t type, uint32_t flags,
                       uint32_t payload) {
  vdk::guest::Enter<"NetPacketInit">();
  // Clears all 240 bytes, so the extended fields that are not set below start at 0 too.
  ClearPacket(packet, sizeof(ExtendedNetPacketRecord), ExtendedNetPacketTable());
  ExtendedNetPacketRecord& record = At<ExtendedNetPacketRecord>(packet);
  record.connection = connection;
  // The type replaces the low three bits of the flags: flags 0x2D with type 4 give 0x28 | 4 =
  // 0x2C.
  record.plain.type_flags =
      static_cast<uint8_t>((flags & ~uint32_t{kPacketTypeMask}) | (type & kPacketTypeMask));
  record.plain.payload = payload != 0 ? foundation::RefCountedAddRefCall(payload) : 0;
  return packet;
}

uint32_t NetPacketBaseInit(uint32_t packet, uint32_t payload) {
  vdk::guest::Enter<"NetPacketBaseInit">();
  ClearPacket(packet, sizeof(NetPacketRecord), NetPacketTable());
  // The caller's reference passes to the packet, since the destructor releases the payload
  // whichever constructor stored it.
  Packet(packet).payload = payload;
  return packet;
}

void NetPacketDestroy(uint32_t packet) {
  vdk::guest::Enter<"NetPacketDestroy">();
  // Both classes end here: an extended packet becomes a plain one before its payload goes. Its
  // connection word is not released, as the constructor took no reference for it.
  Packet(packet).base.table = NetPacketTable();
  if (const uint32_t payload = Packet(packet).payload; payload != 0) {
    foundation::RefCountedReleaseCall(payload);
  }
  foundation::RefCountedDestroy(packet);
}

uint32_t NetPacketDeletingDestructor(uint32_t packet, uint32_t flags) {
  vdk::guest::Enter<"NetPacketDeletingDestructor">();
  NetPacketDestroy(packet);
  // The block may be freed by this call, so the fields have to be torn down before it.
  return strings::DeletePlainObject(packet, flags);
}
VDK_GUEST_FUNCTION(kNetPacketDeletingDestructorEntry, NetPacketDeletingDestructor);

void NetPacketGetFlagByteA(uint32_t out, uint32_t packet) {
  At<vdk::be_u8>(out) = static_cast<uint8_t>(Packet(packet).flag_byte_a);
}
VDK_GUEST_FUNCTION(kNetPacketGetFlagByteAEntry, NetPacketGetFlagByteA);

void NetPacketGetFlagByteB(uint32_t out, uint32_t packet) {
  At<vdk::be_u8>(out) = static_cast<uint8_t>(Packet(packet).flag_byte_b);
}
VDK_GUEST_FUNCTION(kNetPacketGetFlagByteBEntry, NetPacketGetFlagByteB);

uint32_t NetPacketSetFlagByteB(uint32_t packet, uint32_t value) {
  Packet(packet).flag_byte_b = static_cast<uint8_t>(value);
  // Answers the byte as stored: a value of 0x1FF stores and returns 0xFF.
  return value & 0xFF;
}
VDK_GUEST_FUNCTION(kNetPacketSetFlagByteBEntry, NetPacketSetFlagByteB);

void NetPacketGetSequence(uint32_t out, uint32_t packet) {
  At<vdk::be_u16>(out) = static_cast<uint16_t>(Packet(packet).sequence);
}
VDK_GUEST_FUNCTION(kNetPacketGetSequenceEntry, NetPacketGetSequence);

void NetPacketSetSequence(uint32_t packet, uint32_t value) {
  // The argument is the guest address of the number, not the number itself.
  Packet(packet).sequence = static_cast<uint16_t>(At<vdk::be_u16>(value));
}
VDK_GUEST_FUNCTION(kNetPacketSetSequenceEntry, NetPacketSetSequence);

void NetPacketSetSentTime(uint32_t packet, uint64_t time) {
  Packet(packet).sent_time = time;
}
VDK_GUEST_FUNCTION(kNetPacketSetSentTimeEntry, NetPacketSetSentTime);

bool NetPacketHasSentTime(uint32_t packet) {
  // Zero stands for "not sent", so a packet stamped with time 0 counts as having no sent time.
  return Packet(packet).sent_time != 0;
}

namespace {
// Gives guest callers the answer as a full 32-bit word, the result type the method entry declares.
uint32_t NetPacketHasSentTimeMethod(uint32_t packet) {
  return NetPacketHasSentTime(packet) ? 1 : 0;
}
}  // namespace
VDK_GUEST_FUNCTION(kNetPacketHasSentTimeEntry, NetPacketHasSentTimeMethod);

uint16_t NetPacketWireSize(uint32_t packet) {
  vdk::guest::Enter<"NetPacketWireSize">();
  const NetPacketRecord& record = Packet(packet);
  uint32_t header = 0;
  // Only the three type bits decide, whatever the other flags are. A 100-byte payload counts as
  // 100 for type 7, otherwise as 129 or 131.
  if ((record.type_flags & kPacketTypeMask) != kPacketTypeNoHeader) {
    header = foundation::GetUseVdp() != 0 ? kPacketHeaderPlatformProtocol : kPacketHeader;
  }
  if (record.payload == 0) return static_cast<uint16_t>(header);
  return static_cast<uint16_t>(header + foundation::PooledBufferSize(record.payload));
}

namespace {

// Lives in guest stack memory because the poll writes both results through guest addresses.
struct PollAnswer {
  vdk::be_u8 pending;
  vdk::Pad<3> pad;
  vdk::be_u32 error;
};

// Whether the send operation's earlier send is still in flight. One the platform has ended since
// is completed here (its buffer released); a provider's pending send waits for its pump.
bool EarlierSendInFlight(uint32_t operation) {
  const foundation::SocketOperation& op = At<foundation::SocketOperation>(operation);
  // An operation that is not pending, or is pending for something other than a send, does not hold
  // up a new send.
  if (op.status != foundation::kOperationPending || op.kind != foundation::kOperationSend) {
    return false;
  }
  // A record no socket started has no transfer to wait for.
  if (op.socket != 0 && At<foundation::NetSocket>(op.socket).hook_context != 0) return true;
  vdk::guest::StackLocal<PollAnswer> answer;
  if (op.socket != 0 &&
      foundation::SocketOperationPoll(operation, answer.address() + offsetof(PollAnswer, pending),
                                      answer.address() + offsetof(PollAnswer, error)) == 0 &&
      answer->pending != 0) {
    // Only a successful poll that still reports pending blocks the new send; a failed poll falls
    // through and completes the operation.
    return true;
  }
  // The error is stored before the operation is marked completed, so the completed record already
  // carries its result.
  At<foundation::SocketOperation>(operation).error = static_cast<int32_t>(answer->error);
  foundation::SocketOperationSetCompleted(operation);
  return false;
}

}  // namespace

uint32_t SendBufferTo(uint32_t sender, uint32_t buffer, uint32_t address) {
  vdk::guest::Enter<"SendBufferTo">();
  if (buffer == 0) return 0;
  // Reading the size also cuts it to the capacity, so the size sent below cannot run past the
  // buffer's storage.
  if (foundation::PooledBufferSize(buffer) == 0) return 0;
  const uint32_t operation = At<ConnectionSocketRecord>(sender).send_operation;
  // The operation holds a reference while the overlapped send is in flight (its completion drops
  // it). An earlier send still in flight (the socket's send queue was full) still reads its
  // buffer and owns the operation's block: this datagram is not sent, as a full queue drops it.
  if (EarlierSendInFlight(operation)) return 1;
  // One an earlier send that never completed left in the word goes first.
  foundation::SocketOperationReleaseSendBuffer(operation);
  // The word is set and the reference taken before the send starts, because the send can complete
  // within the call and completion drops the buffer named here.
  At<foundation::SocketOperation>(operation).flags = buffer;
  foundation::RefCountedAddRefCall(buffer);
  const uint32_t size = foundation::PooledBufferSize(buffer);
  const int32_t result = NetSocketSendTo(sender, At<foundation::PooledBufferView>(buffer).data,
                                         size, address, operation);
  // Set whether or not the send started; the early returns above leave it unchanged.
  At<ConnectionSocketRecord>(sender).send_posted = 1;
  // A failed start does not take the reference back here: a buffer still named in the operation is
  // released by the next call that gets past the in-flight test.
  return result != 0 ? 1 : 0;
}

}  // namespace tavo::online::core_runtime
