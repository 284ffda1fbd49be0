// Event hand-off, listener notification and small adapters (strings_event_records.h): events
// with their sender and peer address handed to a sink, one pending datagram received for a
// connection owner, the listeners of an ordered set notified, bytes read out of a byte source at
// an offset, and a list of records tested for a raised flag.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// An event record holding a new counted reference to `sender` (its slot 1; none for 0) and a copy
// of the 32-byte block at `address` handed to the sink's slot 1 with the current time; then the
// record's reference is dropped (slot 2), so the sender's count ends where it began.
void PostToSink(uint32_t sink, uint32_t sender, uint32_t address);
// PostToSink(the owner's sink B, sender, the owner's peer address block).
void PostToSinkB(uint32_t owner, uint32_t sender);
// False for a null sender (no sink called); else PostToSink(the owner's sink A, sender, address)
// and the caller's reference to the sender released: true.
bool PostToSinkAAndRelease(uint32_t owner, uint32_t sender, uint32_t address);
// 0 for a closed owner or one without sink A (the sink not asked). Else an empty IPv4 address
// block (family 2) and a pending datagram asked of sink A (SinkReceive); when one is taken:
// DeliverDatagram's result (core_runtime/packets/datagram_delivery.h), after which sink A passes
// the datagram on (SinkPassOn); otherwise 0.
uint32_t ReceivePending(uint32_t owner);
// Moves the items due in the sink's intake (the sink's own queue) to its queue member, in the
// order they come due (at most kMaxSinkItemsPerReceive a call, the rest left due), then looks at
// the member's front: 1, with its object's reference (no reference handed over: the member keeps
// its own until SinkPassOn) at `datagram_out` and its 32 address bytes at `address_out`, each when
// not 0; 0, with nothing written, when the member has no item due, the sink is 0 or either queue
// has no readable method table. A record's word naming no object with a readable table is dropped
// without a release.
uint8_t SinkReceive(uint32_t sink, uint32_t datagram_out, uint32_t address_out);
// The record the sink's queue member gives for the current time (slot 3) handed back to it
// (slot 4), then the counted reference in the record's first word released (when not 0).
void SinkPassOn(uint32_t sink);
// Slot 1 of every listener of the owner's set, in the set's order, with `argument`. No lock:
// NotifyListenersLocked takes the owner's lock around it.
void NotifyListeners(uint32_t owner, uint32_t argument);
void NotifyListenersLocked(uint32_t owner, uint32_t argument);
// Copies min(available - offset, count) bytes from first + offset to `destination` and returns
// that number; 0 when the offset is past the available bytes (a source whose last is below its
// first holds none).
uint32_t ByteSourceReadAt(uint32_t source, uint32_t offset, uint32_t count, uint32_t destination);
// True when any record of the holder's list has its flag byte set, front to back; false for an
// empty list.
bool AnyRecordFlagged(uint32_t holder);

}  // namespace tavo::online::strings
