// A packet channel's bookkeeping tables (record: connections_window_records.h): the packet timer
// index (also a stream's resend list), the two registration multimaps (the second with its keys in
// insertion order) and the list of attached objects drained at shutdown. The table operations
// hold the master lock for their run; the timer index's destruction takes none.
//
// A packet's timer block is the extended packet's resend timer (core_runtime::
// ExtendedNetPacketRecord: a signed 32-bit interval in ms at +192, the u64 fire time at +200);
// only packets with header bit 0x20 carry one.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// The attached object's slot told at the drain, with the argument 1.
inline constexpr uint32_t kAttachedDrainSlot = 26;
// The channel's slots at detaching (before and after its listeners are told) and the listener's
// slot told then, with the argument 4.
inline constexpr uint32_t kChannelDetachSlot = 19;
inline constexpr uint32_t kChannelDetachedSlot = 20;
inline constexpr uint32_t kListenerNoticeSlot = 19;
inline constexpr uint32_t kListenerDetachNotice = 4;

// Arms the packet's timer (fire time = now + interval), takes out an earlier entry of the same
// packet (its reference released, after the new one is taken), enters it in both containers and
// holds one reference. A packet
// without a timer block is not added. Also `AddToResendList`.
void AddPacketTimer(uint32_t index, uint32_t packet);
// Takes the packet out of both containers and releases the index's reference; nothing when it is
// not found under its current fire time or has no timer block. Also `RemoveFromResendList`.
void RemovePacketTimer(uint32_t index, uint32_t packet);
// The packet of the earliest entry by fire time, its fire time at `fire` (a u64), and 0 when the
// index is empty. The number of packets the index holds. Under the master lock.
uint32_t EarliestPacketTimer(uint32_t index, uint32_t fire);
uint32_t CountPacketTimers(uint32_t index);
// Every node of both containers and their heads given back; no packet is released.
void DestroyPacketTimerIndex(uint32_t index);

// Registrations A and B of a channel: (key, value) added (equal keys repeat, B's key appended to
// its key list), the value of the first entry of a key (0 when none), the first entry equal to
// (key, value) removed (B's first equal key taken out of its key list too).
// The same over a registration pair (RegistrationPair: the service host client's registries
// too): primary = A, ordered = B. Also `RemovePrimaryRegistration`, `AddOrderedRegistration` and
// `FindOrderedRegistration` of the service host client, whose pair the caller passes.
void AddPrimaryRegistration(uint32_t pair, uint32_t key, uint32_t value);
uint32_t FindPrimaryRegistration(uint32_t pair, uint32_t key);
bool RemovePrimaryRegistration(uint32_t pair, uint32_t key, uint32_t value);
void AddOrderedRegistration(uint32_t pair, uint32_t key, uint32_t value);
uint32_t FindOrderedRegistration(uint32_t pair, uint32_t key);
bool RemoveOrderedRegistration(uint32_t pair, uint32_t key, uint32_t value);
void AddRegistrationA(uint32_t channel, uint32_t key, uint32_t value);
uint32_t FindRegistrationA(uint32_t channel, uint32_t key);
bool RemoveRegistrationA(uint32_t channel, uint32_t key, uint32_t value);
void AddRegistrationB(uint32_t channel, uint32_t key, uint32_t value);
uint32_t FindRegistrationB(uint32_t channel, uint32_t key);
bool RemoveRegistrationB(uint32_t channel, uint32_t key, uint32_t value);
// The pair torn down: its key list's storage given back (the three words 0), then both maps'
// nodes and head nodes. The pair is empty and usable afterwards.
void DestroyRegistrationPair(uint32_t pair);
// A new vector of the B keys built in the caller's out record (a Vector {first, last, end}).
void CopyRegistrationBKeys(uint32_t out, uint32_t channel);

// While the attached list holds an element: the first element's object (when not 0) told slot 26
// with 1, then the first node (read again after the call) unlinked and given back. At most 2^20
// rounds, so objects that keep attaching others end the drain (logged).
void DrainAttachedObjects(uint32_t channel);

// The channel's teardown step: its entry taken out of its host's port table (the handler number
// 0 when one went), then the channel's slot 19, slot 19 of each listener with 4, the channel's
// slot 20. No lock of its own (the removal takes the master lock). True.
bool DetachPacketChannel(uint32_t channel);

}  // namespace tavo::online::connections
