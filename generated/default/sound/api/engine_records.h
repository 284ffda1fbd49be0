// The sound engine's API words: the engine lock's block, the update tick, the start-up player's
// stop name, and the remembered events.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::api {

// The words of kSoundEngineApiWords: lock block +0, update tick +4, the start-up player's query
// name +8, the instance registry +12, its guard +36.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEngineLockWord{
    placed::kSoundEngineApiWords.first};
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundUpdateTick{placed::kSoundEngineApiWords.first +
                                                             4};
// The program-data name a start-up object's player takes in slot 3 when a bank is removed (its
// owner fills the word).
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartupPlayerStopName{
    placed::kSoundEngineApiWords.first + 8};
static_assert(placed::kSoundEngineApiWords.size == 40);

// The event records the play path keeps: the tracked one and the pending one (0: none).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRememberedEvent{0x82886C14};
inline constexpr vdk::GuestPtr<vdk::be_u32> kPendingRememberedEvent{0x82886C18};

}  // namespace tavo::sound::api
