// The ordered maps, sets and lists built on the sound tree, and the one tree lock every erase
// takes. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::framework {

// A map or set as records embed it: the tree and a word the containers leave alone.
struct SoundOrderedContainer {
  SoundTree tree;
  vdk::be_u32 unused_12;
};
VDK_RECORD_SIZE(SoundOrderedContainer, 16);
VDK_RECORD_OFFSET(SoundOrderedContainer, unused_12, 12);

// A doubly linked list as records embed it: its sentinel node (pointing at itself both ways when
// the list is empty) and the element count.
struct SoundList {
  vdk::be_u32 unused_0;
  vdk::be_u32 sentinel;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(SoundList, 12);
VDK_RECORD_OFFSET(SoundList, sentinel, 4);
VDK_RECORD_OFFSET(SoundList, count, 8);

struct SoundListNode {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(SoundListNode, 12);
VDK_RECORD_OFFSET(SoundListNode, previous, 4);
VDK_RECORD_OFFSET(SoundListNode, value, 8);

// The word holding the tree lock's block (a sound lock), 0 until the first erase makes it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundTreeLockWord{placed::kSoundTreeLockWord.first};
static_assert(placed::kSoundTreeLockWord.size >= 4);

}  // namespace tavo::sound::framework
