// The framework's datagram packets (packets_records.h): the plain and the extended
// class, their constructors, destructor and accessors (also reached through the classes' tables,
// packets_methods.h), the wire size the traffic meters count, and the overlapped send of a payload
// buffer through a datagram socket object. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The classes' method tables (slot 0 the deleting destructor, 1 AddRef, 2 Release, 3 to 9 the
// accessors in the order below).
uint32_t NetPacketTable();
uint32_t ExtendedNetPacketTable();

// The extended packet's constructor: count 1, every field 0, the address family 2, `connection`
// stored, type flags = (flags without bits 0..2) | (type & 7), the payload with a reference taken
// (or 0). Returns the packet.
uint32_t NetPacketInit(uint32_t packet, uint32_t connection, uint32_t type, uint32_t flags,
                       uint32_t payload);
// The plain packet's constructor: as NetPacketInit with the plain class, type flags 0 and the
// payload stored without a reference of its own. Returns the packet.
uint32_t NetPacketBaseInit(uint32_t packet, uint32_t payload);
// The destructor: the plain table back, the payload released, then the reference-counted base's.
void NetPacketDestroy(uint32_t packet);
// Slot 0: NetPacketDestroy, then with bit 0 of `flags` the block released (category 3).
uint32_t NetPacketDeletingDestructor(uint32_t packet, uint32_t flags);

void NetPacketGetFlagByteA(uint32_t out, uint32_t packet);
void NetPacketGetFlagByteB(uint32_t out, uint32_t packet);
uint32_t NetPacketSetFlagByteB(uint32_t packet, uint32_t value);
void NetPacketGetSequence(uint32_t out, uint32_t packet);
void NetPacketSetSequence(uint32_t packet, uint32_t value);  // value: address of a u16
void NetPacketSetSentTime(uint32_t packet, uint64_t time);
bool NetPacketHasSentTime(uint32_t packet);

// Header bytes (0 for type 7, else 31 with the platform-protocol setting on, 29 with it off) plus
// the payload's size cut to its capacity (the cut size stored), in 16 bits.
uint16_t NetPacketWireSize(uint32_t packet);

// Sends `buffer` (a PooledBuffer) to the socket address `address` through the datagram socket
// object `sender`'s send operation, which keeps a reference to the buffer in its spare word while
// the send is in flight (dropped when the send completes: foundation/sockets/operation.h). 0 when
// the send started or completed or there was nothing to send (a null or empty buffer: no reference
// taken, the send-posted byte left alone), 1 when it did not start.
uint32_t SendBufferTo(uint32_t sender, uint32_t buffer, uint32_t address);

}  // namespace tavo::online::core_runtime
