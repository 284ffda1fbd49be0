// The source players: creation from a loaded wave and a template, messages, end notification and
// the cue queue.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/player/source_players_records.h"

namespace tavo::sound::playback {

using SourcePlayerPtr = vdk::GuestPtr<SourcePlayer>;
using CuedSourcePlayerPtr = vdk::GuestPtr<CuedSourcePlayer>;

// Builds the player in the block for the owner template on the back end: the voice made, its
// level and value sent; returns the block. Also: SoundApiPlayerConstruct.
inline constexpr vdk::guest::Entry<0x82149000,
                                   uint32_t(uint32_t block, uint32_t owner, uint32_t back_end)>
    kSourcePlayerConstruct;
// Slot 2 of the player part: the linked value into the wave buffer's start mode, then back-end
// slot 6. Also: SoundApiPlayerStartVoice.
inline constexpr vdk::guest::Entry<0x82149268, void(uint32_t part)> kSourcePlayerRestartWithValue;
// Slot 1 of the cued player's part. Also: SoundApiPlayerHandleMessage.
inline constexpr vdk::guest::Entry<0x821497A8,
                                   void(uint32_t part, uint32_t message, uint32_t block)>
    kCuedSourcePlayerHandleMessage;
// The periodic callback of the back end (context: the player or 0).
inline constexpr vdk::guest::Entry<0x821495E8, void(uint32_t context)>
    kCuedSourcePlayerTickCallback;

// Creation from a loaded wave (the label tree at +96, the back end at +100) and a template: the
// back end's loop bit and mode byte set, a player made; its message interface (the player part),
// or 0 when no block could be had.
uint32_t CreateSourcePlayer(uint32_t wave, uint32_t owner);
uint32_t CreateCuedSourcePlayer(uint32_t wave, uint32_t owner);
CuedSourcePlayerPtr CuedSourcePlayerConstruct(CuedSourcePlayerPtr block, uint32_t owner,
                                              uint32_t back_end, uint32_t cue_map);
void SourcePlayerDestruct(SourcePlayerPtr player);
void CuedSourcePlayerDestruct(CuedSourcePlayerPtr player);
// Destruct, then kSoundFree when bit 0 of the flags is set; the player.
uint32_t SourcePlayerDelete(uint32_t player, uint32_t flags);
uint32_t CuedSourcePlayerDelete(uint32_t player, uint32_t flags);
// The same, entered with the message interface (the player part).
uint32_t SourcePlayerDeleteFromPart(uint32_t part, uint32_t flags);
uint32_t CuedSourcePlayerDeleteFromPart(uint32_t part, uint32_t flags);

void SourcePlayerHandleMessage(uint32_t part, uint32_t message, uint32_t block);
// Tells the end receiver (slot 2 with the player and 0); nothing without one.
void SourcePlayerNotifyEnded(uint32_t player, uint32_t a, uint32_t b);
void CuedSourcePlayerNotifyEnded(uint32_t player, uint32_t a, uint32_t b);
// This player's linked value becomes the other's, then this player restarts (part slot 2).
void SourcePlayerTakeLinkedValue(SourcePlayerPtr player, SourcePlayerPtr other);

// Delivers at most the queue head, when playback is within kCueLookAhead of it.
void CuedSourcePlayerTick(CuedSourcePlayerPtr player);
void CuedSourcePlayerAppendCue(CuedSourcePlayerPtr player, uint32_t due, uint32_t cue_value,
                               uint32_t receiver);
void CuedSourcePlayerRemoveCue(CuedSourcePlayerPtr player, vdk::GuestPtr<CueQueueItem> item);
uint32_t CuedSourcePlayerHasCues(CuedSourcePlayerPtr player);
uint32_t CuedSourcePlayerFirstCue(CuedSourcePlayerPtr player);
void CueQueueItemInit(vdk::GuestPtr<CueQueueItem> item, uint32_t due, uint32_t cue_value,
                      uint32_t receiver);
uint32_t CueQueueItemDelete(uint32_t item, uint32_t flags);

}  // namespace tavo::sound::playback
