// The receive reorder buffer (serialisation_reorder_records.h): the receive path stores each
// sequenced packet under its 16-bit number; packets older than the next expected number and
// duplicates are ignored. Numbers compare in wrap-around order (core_runtime/numbers/
// sequence_order.h): a packet up to 0x7FFF ahead of the next expected one is kept. The buffer
// takes no lock; its connection serialises its use. Packets are reached through the slots of
// their reference-counted base (1 AddRef, 2 Release); their sequence number is the packet
// record's (core_runtime/packets/packets_records.h).
#pragma once

#include <cstdint>

#include "online/serialisation/messages/serialisation_reorder_records.h"

namespace tavo::online::serialisation {

// The buffer made empty: an empty map, next expected 1, nothing refused. False when the map's
// head node could not be had (the buffer then holds nothing and stores nothing).
bool ReceiveReorderBufferInit(uint32_t buffer);

// d = the packet's number - next expected in wrap-around order. Negative: ignored. Otherwise,
// when the number is not mapped yet, the packet gets a reference (slot 1) and is mapped, unless
// the buffer already holds kReorderBufferMaxPackets and the packet is not the next expected one:
// then it is refused (counted in `refused`, logged once per buffer). A null packet, or one whose
// record is not in guest memory, is ignored. Also `ReliableWindowInsert` (the connection's
// reliable receive window).
void StoreSequencedPacket(uint32_t buffer, uint32_t packet);

// The packet mapped under the next expected number, taken out of the map with the buffer's
// reference (the caller releases it), the next expected number advanced by 1 (wrapping); 0, and
// nothing changed, when that number is not mapped.
uint32_t TakeSequencedPacket(uint32_t buffer);

// Every mapped packet released (slot 2), in map order, and the map emptied. Of a damaged map only
// the nodes the tree's clear reaches give up their packets (each once); the rest are dropped.
void ReleaseMappedPackets(uint32_t buffer);

// ReleaseMappedPackets, the map's head node freed (category 7), and with bit 0 of `flags` the
// record itself (category 3).
void DeleteReceiveReorderBuffer(uint32_t buffer, uint32_t flags);

}  // namespace tavo::online::serialisation
