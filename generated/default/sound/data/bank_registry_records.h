// The bank registry: every loaded bank under its name; the deferred starts a bank removal cancels.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/data/sound_bank_records.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::data {

// The registry: a unique tree from bank name to bank, ordered by SoundStringLess.
using SoundBankRegistry = framework::SoundTree;

// One element of the registry (from +16 of its 24-byte node): the name, then the bank (0 when
// the bank could not be allocated).
struct SoundBankEntry {
  framework::SoundString name;
  vdk::be_u32 bank;
};
VDK_RECORD_SIZE(SoundBankEntry, 8);
VDK_RECORD_OFFSET(SoundBankEntry, bank, 4);

// The one registry of the engine and its construction guard (bit 0: built).
inline constexpr vdk::GuestPtr<SoundBankRegistry> kSoundBankRegistry{
    placed::kSoundBankGlobals.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundBankRegistryGuard{
    placed::kSoundBankGlobals.first + 12};
static_assert(placed::kSoundBankGlobals.size >= 16);

}  // namespace tavo::sound::data
