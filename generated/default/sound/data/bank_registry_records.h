// The bank registry: every loaded bank under its name; the deferred starts a bank removal cancels.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/data/sound_bank_records.h"
#include "sound/framework/sound_string_records.h"
#include "sound/framework/sound_tree_records.h"

namespace tavo::sound::data {

// The registry: a unique tree from bank name to bank, ordered by SoundStringLess.
using SoundBankRegistry = framework::SoundTree;

// One element of the registry (from +16 of its 24-byte node): the name, then the bank (0 when
// the bank could not be allocated).
struct SoundBankEntry {
  framework::SoundString name;
  vdk::be_ptr<SoundBank> bank;
};
VDK_RECORD_SIZE(SoundBankEntry, 8);
VDK_RECORD_OFFSET(SoundBankEntry, bank, 4);

// The one registry of the engine and its construction guard (bit 0: built).
inline constexpr vdk::GuestPtr<SoundBankRegistry> kSoundBankRegistry{placed::kSoundBankGlobals.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundBankRegistryGuard{
    placed::kSoundBankGlobals.first + 12};
static_assert(placed::kSoundBankGlobals.size >= 16);

// A deferred start of the engine's start queue: the next older start (in the free list: the next
// free node), the next newer start, the event object to start (its SoundId follows its method
// table pointer), then words only the queue's runner reads.
struct PendingSoundStart {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 event;
  vdk::Pad<20> unused_12;
};
VDK_RECORD_SIZE(PendingSoundStart, 32);
VDK_RECORD_OFFSET(PendingSoundStart, previous, 4);
VDK_RECORD_OFFSET(PendingSoundStart, event, 8);

// The queue's three words: the newest start (its head), the free-node list, the oldest start
// (its tail); 0 for none.
struct PendingSoundStartQueue {
  vdk::be_u32 head;
  vdk::be_u32 free_nodes;
  vdk::be_u32 tail;
};
VDK_RECORD_SIZE(PendingSoundStartQueue, 12);
VDK_RECORD_OFFSET(PendingSoundStartQueue, free_nodes, 4);
VDK_RECORD_OFFSET(PendingSoundStartQueue, tail, 8);
inline constexpr vdk::GuestPtr<PendingSoundStartQueue> kPendingSoundStartQueue{0x82887A7C};

}  // namespace tavo::sound::data
