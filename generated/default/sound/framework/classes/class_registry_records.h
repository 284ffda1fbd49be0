// The class registry: data objects created by class name. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::framework {

// The set of every class record, keyed by class name (unsigned bytes, a prefix first). It
// allocates nothing: its head node is embedded at +12 and its nodes are the records' own.
struct SoundClassRegistry {
  SoundTree tree;           // head = the address of head_node, flag 0, count of classes
  SoundTreeNode head_node;  // left = first, parent = root (nil when empty), right = last
  vdk::be_u32 head_key;     // 0
  vdk::be_u32 head_value;   // 0
};
VDK_RECORD_SIZE(SoundClassRegistry, 36);
VDK_RECORD_OFFSET(SoundClassRegistry, head_node, 12);
VDK_RECORD_OFFSET(SoundClassRegistry, head_key, 28);
VDK_RECORD_OFFSET(SoundClassRegistry, head_value, 32);

// The one registry, built on the first GetSoundClassRegistry behind bit 0 of the guard word.
inline constexpr vdk::GuestPtr<SoundClassRegistry> kSoundClassRegistry{0x82887D58};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundClassRegistryGuard{0x82887D80};

// A node of a set of class records (SoundClassCollectKindOf's output): the record's address is
// the key, ordered as an unsigned number, unique.
struct SoundClassSetNode {
  SoundTreeNode links;
  vdk::be_u32 record;
};
VDK_RECORD_SIZE(SoundClassSetNode, 20);
VDK_RECORD_OFFSET(SoundClassSetNode, record, 16);

// Image texts: the two legacy class names and the current names they stand for.
inline constexpr uint32_t kLegacyLoadedWaveName = 0x8200BFD4;
inline constexpr uint32_t kLoadedWaveClassName = 0x8200BFB8;
inline constexpr uint32_t kLegacyLoadedWaveAltName = 0x8200BF9C;
inline constexpr uint32_t kLoadedWaveAltClassName = 0x8200BF80;

}  // namespace tavo::sound::framework
