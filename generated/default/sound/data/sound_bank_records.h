// Sound banks: a named set of the ids of the objects a bank holds. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/strings/sound_string_records.h"
#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::data {

// A bank (taken with kSoundAlloc): the unique set of the ids of its objects (tree nodes of 24
// bytes: links and colour, then the id), a word nothing uses (cleared at construction) and the
// bank's name.
struct SoundBank {
  framework::SoundTree ids;
  vdk::be_u32 unused_12;
  framework::SoundString name;
};
VDK_RECORD_SIZE(SoundBank, 20);
VDK_RECORD_OFFSET(SoundBank, unused_12, 12);
VDK_RECORD_OFFSET(SoundBank, name, 16);

// Bytes of one node of a bank's id set.
inline constexpr uint32_t kSoundIdSetNodeSize = 24;

// Ids the bank's acquire loop asks the id registry for at once.
inline constexpr uint32_t kSoundBankBatchSize = 20;

}  // namespace tavo::sound::data
