// Packet delay lines (core_runtime/packets/packets_records.h): a delay stage whose entries
// become due when its settings say, and a ready queue they move to in the order they became due.
// Both are packet queues reached through their tables (slots 1 to 4); every time here is a fresh
// GetCurrentTime reading. A consumer takes the ready entry, uses it, then pops it. No lock: one
// thread drives a line at a time. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Most entries one take moves from the delay stage: a stage that never stops reporting a due
// entry ends the move there (logged) instead of looping forever.
inline constexpr uint32_t kMaxDueEntriesPerTake = 65536;

// Moves every due entry of the delay stage to the ready queue, then hands out the ready queue's
// front: its buffer pointer at `out_buffer` (u32, no reference handed over: the entry keeps it
// until DelayLinePopReady) and its 32 address bytes at `out_address`, each when not 0. false,
// with nothing written, when no entry is ready.
bool DelayLineTakeReady(uint32_t line, uint32_t out_buffer, uint32_t out_address);
// Pushes an entry of `buffer` (a reference taken) and the 32 address bytes at `address` into the
// delay stage.
void DelayLinePush(uint32_t line, uint32_t buffer, uint32_t address);
// Removes the ready queue's front entry (the caller has seen one ready).
void DelayLinePopReady(uint32_t line);

// The datagram socket object's receive line: DelayLineTakeReady and DelayLinePopReady on it.
bool TakeReadyReceived(uint32_t socket, uint32_t out_buffer, uint32_t out_address);
void PopReadyReceived(uint32_t socket);

}  // namespace tavo::online::strings
