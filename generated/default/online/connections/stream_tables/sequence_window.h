// A connection's sequence window of outstanding packets (records: connections_window_records.h),
// which is also its reliable send window: each packet added gets the next 16-bit sequence number
// and the window holds a reference on it until it is removed; a send cursor hands the packets
// out so that at most the window size of numbers past the oldest outstanding one are in flight.
// Numbers compare in wrap-around order (core_runtime/numbers/sequence_order.h), consistent while
// fewer than 0x8000 numbers are outstanding. Packets are core_runtime::NetPacketRecord (their
// type is header byte 2 & 7, their references slots 1 and 2). Every operation holds the master
// lock for its whole run (MasterLockScope), except the walk, which holds it for its lifetime.
#pragma once

#include <cstdint>

#include "online/connections/core/framework_core.h"

namespace tavo::online::connections {

// An empty window of the given size; next number, send cursor and oldest 1, type-2 count 0.
// False when the map's storage cannot be had (the window then holds nothing).
bool ConstructSequenceWindow(uint32_t window, uint16_t window_size);
// Adds a reference to the packet, stores it under the next number, stamps that number on it and
// moves the next number on (wrapping). Also `EnqueueReliablePacket`. False, the packet untouched,
// when the map refuses the entry, the number is still taken, or the numbers from the oldest to
// this one would span 0x8000 or more (past that the wrap-around order no longer holds).
bool AddToWindow(uint32_t window, uint32_t packet);
// Removes the entry of the number (at the address of a u16): oldest moves to the next entry (the
// next number when it was the last) when the number was the oldest; the packet is released.
// Nothing changes for a number not in the window. Also `RemoveReliablePacket`.
void RemoveFromWindow(uint32_t window, uint32_t number);
// The packet under the send cursor, the cursor moved on, while the cursor is less than the window
// size past the oldest; 0 otherwise. Numbers without an entry (removed before they were handed
// out) are stepped over, up to the next number. No reference is added. Also
// `ReleaseNextReliablePacket`.
uint32_t TakeNextToSend(uint32_t window);
// The cursor is less than the window size past the oldest and differs from the next number.
bool CanSendFromWindow(uint32_t window);
// The packet of the number (at the address of a u16), or 0. Also `FindReliablePacket`.
uint32_t FindInWindow(uint32_t window, uint32_t number);
// Every packet released and the map emptied; send cursor and oldest become the next number (which
// stays), the type-2 count 0. Also `ReleaseReliableWindow` and `ResetSendWindow`.
void ReleaseWindow(uint32_t window);
// The type-2 (Data) count, and whether it is not 0. Also `SendWindowDataCount` and
// `SendWindowHasData`.
uint32_t GetWindowType2Count(uint32_t window);
bool HasWindowType2Entries(uint32_t window);
// Every packet ever added has been removed again: the next number equals the oldest (16-bit).
bool SendWindowAllAcknowledged(uint32_t window);

// One more user of a transport connection (connection_manager/transport_connection_records.h),
// counted under the master lock as OpenConnection counts one: a plain 32-bit count, no upper
// check. An operation of the connection's owner, which it does not read. Always true.
bool AddConnectionUser(uint32_t owner, uint32_t connection);
// The destructor (ReleaseWindow under the master lock, then every node and the map's head given
// back once the lock is left), then the window freed (category 3) with bit 0 of `flags`; returns
// the window. With flags 0 also `DestroySendWindow`.
uint32_t DeleteSequenceWindow(uint32_t window, uint32_t flags);

// A walk over the window's entries in number order with the master lock held for the walk's
// lifetime (LockWindowBegin / UnlockWindow): the teardown walks it to cancel each packet's timer.
// The walk stops after as many entries as the map counts and at a node outside guest memory.
class WindowWalk {
 public:
  explicit WindowWalk(uint32_t window);
  // The next entry's packet, 0 at the end.
  uint32_t Next();

 private:
  MasterLockScope lock_;
  uint32_t window_;
  uint32_t node_;
  uint32_t steps_ = 0;
};

}  // namespace tavo::online::connections
