// Game-driven listeners: the game's callback table, the id-keyed registry and the id counter.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/sound_tree_records.h"
#include "sound/playback/listeners/position_binding_records.h"

namespace tavo::sound::playback {

// A game-driven listener (12 bytes from kSoundAlloc) is a position binding: the callbacks
// table (always kSoundGameListenerCallbacks), its id as the context, its listener as target.
using SoundGameListener = SoundPositionBinding;

inline constexpr vdk::GuestPtr<SoundPositionCallbacks> kSoundGameListenerCallbacks{0x82887BF8};

// The registry: a tree keyed by the signed id, 24-byte nodes (id, record), each id once.
struct SoundGameListenerRegistry {
  framework::SoundTree tree;
  vdk::Pad<4> unused_12;
};
VDK_RECORD_SIZE(SoundGameListenerRegistry, 16);

inline constexpr vdk::GuestPtr<SoundGameListenerRegistry> kSoundGameListenerRegistry{0x82887C3C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundGameListenerRegistryGuard{0x82887C4C};
// The last id handed out (its start value comes with the image).
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundGameListenerLastId{0x828377C0};

// Creation's failure result.
inline constexpr int32_t kNoSoundGameListener = -1;

}  // namespace tavo::sound::playback
