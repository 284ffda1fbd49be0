// Records of the framework's datagram packets, packet delay lines and the datagram socket object
// fields they use, bit cursors and the payload limit fields of a connection, as they lie in guest
// memory (big-endian, 32-bit guest pointers, laid out as the console's compiler aligns them).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/objects/objects_records.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::core_runtime {

// --- Packets --------------------------------------------------------------------------------

// A datagram of the framework's protocol: header values, the payload (a PooledBuffer, one
// reference held) and the peer's socket-address block (only its first 32 bytes are copied).
struct NetPacketRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 word0;
  vdk::be_u32 word1;
  vdk::be_u8 flag_byte_a;
  vdk::be_u8 flag_byte_b;
  vdk::be_u8 type_flags;  // bits 0..2 the type, 0x08 an answer, 0x10, 0x20 an extended packet
  vdk::be_u8 epoch;
  vdk::be_u32 destination_id;
  vdk::be_u16 sequence;
  vdk::Pad<2> pad0;
  vdk::be_u32 source_id;
  vdk::be_u8 tag_byte;
  vdk::Pad<3> pad1;
  vdk::be_u32 payload;
  foundation::SocketAddressBlock address;
  vdk::Pad<96> address_rest;  // the socket-address block is 128 bytes
  vdk::be_u64 time0;
  vdk::be_u64 sent_time;
  vdk::be_u32 word2;
  vdk::be_u16 half0;
  vdk::be_u8 queued;  // non-zero while the packet is in an outgoing packet group
  vdk::Pad<1> pad2;
};
VDK_RECORD_SIZE(NetPacketRecord, 192);
VDK_RECORD_OFFSET(NetPacketRecord, queued, 190);
VDK_RECORD_OFFSET(NetPacketRecord, type_flags, 18);
VDK_RECORD_OFFSET(NetPacketRecord, sequence, 24);
VDK_RECORD_OFFSET(NetPacketRecord, payload, 36);
VDK_RECORD_OFFSET(NetPacketRecord, address, 40);
VDK_RECORD_OFFSET(NetPacketRecord, time0, 168);
VDK_RECORD_OFFSET(NetPacketRecord, sent_time, 176);

// The extended packet: the plain fields, then its own. 240 bytes, the packet pool's block size.
struct ExtendedNetPacketRecord {
  NetPacketRecord plain;
  vdk::be_u32 timeout_ms;  // 1000 for the packets of type 4
  vdk::Pad<4> pad0;
  vdk::be_u64 time1;
  vdk::be_u64 time2;
  vdk::be_u32 connection;
  vdk::be_u16 half1;
  vdk::Pad<2> pad1;
  vdk::be_u64 time3;
  vdk::be_u8 flag_byte_c;
  vdk::Pad<7> pad2;
};
VDK_RECORD_SIZE(ExtendedNetPacketRecord, 240);
VDK_RECORD_OFFSET(ExtendedNetPacketRecord, timeout_ms, 192);
VDK_RECORD_OFFSET(ExtendedNetPacketRecord, connection, 216);
VDK_RECORD_OFFSET(ExtendedNetPacketRecord, flag_byte_c, 232);

inline constexpr uint8_t kPacketTypeMask = 0x07;
inline constexpr uint8_t kPacketTypeNoHeader = 7;
inline constexpr uint8_t kPacketExtended = 0x20;
// Wire header bytes with and without the console's own datagram protocol.
inline constexpr uint32_t kPacketHeaderPlatformProtocol = 31;
inline constexpr uint32_t kPacketHeader = 29;

// --- Packet queues and delay lines ----------------------------------------------------------

// One datagram waiting in a queue: its buffer (every copy holds one reference) and the first 32
// bytes of its peer's socket-address block.
struct PacketEntry {
  vdk::be_u32 buffer;
  foundation::SocketAddressBlock address;
};
VDK_RECORD_SIZE(PacketEntry, 36);

// Slots of the packet queue interface both stages of a delay line implement.
inline constexpr uint32_t kPacketQueuePushSlot = 1;      // (queue, entry, u64 now)
inline constexpr uint32_t kPacketQueueHasReadySlot = 2;  // (queue, u64 now) -> bool
inline constexpr uint32_t kPacketQueueFrontSlot = 3;     // (result entry, queue, u64 now)
inline constexpr uint32_t kPacketQueuePopSlot = 4;       // (queue, entry)

// A delay line: the delay stage (a packet queue whose entries become due when its settings say:
// its table, time-ordered container, settings and creation time) with the ready queue, a FIFO
// packet queue, as a member.
struct PacketDelayLineRecord {
  vdk::be_u32 stage_table;
  vdk::be_u32 stage_container[2];
  vdk::be_u32 stage_settings;
  vdk::be_u64 created;
  vdk::be_u32 ready_table;
  vdk::be_u32 ready_container[2];
  vdk::be_u32 ready_settings;
};
VDK_RECORD_SIZE(PacketDelayLineRecord, 40);
VDK_RECORD_OFFSET(PacketDelayLineRecord, ready_table, 24);

// The datagram socket object of the connection layer: the socket, then the fields packet sending
// and the delay lines use (the connection layer's fields beyond them are its own).
struct ConnectionSocketRecord {
  foundation::NetSocket socket;
  vdk::be_u32 operation_set;
  vdk::be_u8 send_posted;  // set once a send has been handed to the socket
  vdk::be_u8 receiving;  // set once the receive buffer exists and a receive is posted
  vdk::Pad<2> pad0;
  vdk::be_u32 send_operation;     // SocketOperation
  vdk::be_u32 receive_operation;  // SocketOperation
  foundation::SocketAddressBlock address;
  PacketDelayLineRecord send_line;
  PacketDelayLineRecord receive_line;
};
VDK_RECORD_SIZE(ConnectionSocketRecord, 288);
VDK_RECORD_OFFSET(ConnectionSocketRecord, operation_set, 160);
VDK_RECORD_OFFSET(ConnectionSocketRecord, send_operation, 168);
VDK_RECORD_OFFSET(ConnectionSocketRecord, address, 176);
VDK_RECORD_OFFSET(ConnectionSocketRecord, send_line, 208);
VDK_RECORD_OFFSET(ConnectionSocketRecord, receive_line, 248);

// --- Bit cursors and payload limits ---------------------------------------------------------

// A cursor over a byte buffer: a bit position, then the buffer's byte pointer.
struct BitCursor {
  vdk::be_u32 bit_position;
  vdk::be_u32 bytes;
};
VDK_RECORD_SIZE(BitCursor, 8);

// The fields of a connection that bound its payload: its transport settings record (whose third
// word is the datagram size limit) and whether each datagram's header counts against it. The
// connection layer keeps them side by side in its connection objects.
struct PayloadLimitFields {
  vdk::be_u32 settings;
  vdk::be_u8 counts_header;
};
VDK_RECORD_SIZE(PayloadLimitFields, 5);
inline constexpr uint32_t kTransportSettingsDatagramLimit = 8;

}  // namespace tavo::online::core_runtime
