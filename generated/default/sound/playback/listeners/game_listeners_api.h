// Game-driven listeners: the registry built on first use, the game's callback table, creating,
// finding, destroying and updating the listeners the game places.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/listeners/game_listeners_records.h"

namespace tavo::sound::playback {

using GameListenerRegistryPtr = vdk::GuestPtr<SoundGameListenerRegistry>;
using GameListenerPtr = vdk::GuestPtr<SoundGameListener>;
using PositionCallbacksPtr = vdk::GuestPtr<SoundPositionCallbacks>;

// The registry at 0x82887C3C, built on the first call (which also clears the callback table);
// its exit routine is registered with the C runtime then.
inline constexpr vdk::guest::Entry<0x82159E70, GameListenerRegistryPtr()>
    kGetSoundGameListenerRegistry;
inline constexpr vdk::guest::Entry<0x82159DB8, void(GameListenerRegistryPtr registry)>
    kSoundGameListenerRegistryConstruct;
// Erases every node and frees the head; neither records nor listeners are released.
inline constexpr vdk::guest::Entry<0x828097C8, void()> kSoundGameListenerRegistryAtExit;
// 0 for a null table (nothing changes); else copies words 0..11 and 13..16 and returns 1.
inline constexpr vdk::guest::Entry<0x82159178,
                                   uint32_t(GameListenerRegistryPtr registry, uint32_t table)>
    kSetSoundGameListenerCallbacks;
// A listener in the listener manager, a record, one update, then the new id; -1 when the
// listener or the record cannot be made. An id still in use is never handed out again.
inline constexpr vdk::guest::Entry<0x82159B20, int32_t(GameListenerRegistryPtr registry)>
    kSoundGameListenerCreate;
// 1 when the id existed (node, listener and record released), else 0.
inline constexpr vdk::guest::Entry<0x82159C70,
                                   uint32_t(GameListenerRegistryPtr registry, int32_t id)>
    kSoundGameListenerDestroy;
// The record, or 0.
inline constexpr vdk::guest::Entry<0x82159C08,
                                   uint32_t(GameListenerRegistryPtr registry, int32_t id)>
    kSoundGameListenerFind;
// Updates every listener in ascending id order; 1 when every update's low byte was nonzero.
inline constexpr vdk::guest::Entry<0x82159600, uint32_t(GameListenerRegistryPtr registry)>
    kSoundGameListenerUpdateAll;
// Stores table, id and listener, updates once; the record.
inline constexpr vdk::guest::Entry<0x821590F0, uint32_t(GameListenerPtr record, uint32_t table,
                                                        int32_t id, uint32_t listener)>
    kSoundGameListenerInit;
inline constexpr vdk::guest::Entry<0x82159008, void(PositionCallbacksPtr table)>
    kSoundGameListenerCallbacksClear;
// Words 0..11 and 13..16 (not 12).
inline constexpr vdk::guest::Entry<0x82159058, void(PositionCallbacksPtr destination,
                                                    PositionCallbacksPtr source)>
    kSoundGameListenerCallbacksCopy;
inline constexpr vdk::guest::Entry<0x821590E0, uint32_t(uint32_t size)> kSoundGameListenerAlloc;
inline constexpr vdk::guest::Entry<0x821590E8, void(uint32_t block)> kSoundGameListenerFree;
// The record's unwind step, an empty step and the record's deleting destructor.
inline constexpr vdk::guest::Entry<0x82159BE0, void(uint32_t record)>
    kSoundGameListenerCreateUnwind;
inline constexpr vdk::guest::Entry<0x82159130, void()> kSoundGameListenerEmptyStep;
inline constexpr vdk::guest::Entry<0x82159138, uint32_t(uint32_t record, uint32_t flags)>
    kSoundGameListenerDeleting;

}  // namespace tavo::sound::playback
