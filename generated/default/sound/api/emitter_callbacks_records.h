// The emitter callbacks an instance asks the game through, their range record, and the engine's
// defaults. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/api/engine_records.h"

namespace tavo::sound::api {

// Fifteen callback addresses a sound instance asks its game emitter through (the instance keeps
// a copy). The voices call the entries named below; the others travel with the instance.
inline constexpr uint32_t kEmitterCallbackCount = 15;
struct EmitterCallbackTable {
  vdk::be_u32 entries[kEmitterCallbackCount];
};
VDK_RECORD_SIZE(EmitterCallbackTable, 60);

// (object id) -> the switch value of the object.
inline constexpr uint32_t kEmitterSwitchValueEntry = 8;
// (object id, sub id, three-float output) -> nonzero when the position was given.
inline constexpr uint32_t kEmitterPositionEntry = 10;
// (object id, sub id, three-float output) -> nonzero when the velocity was given.
inline constexpr uint32_t kEmitterVelocityEntry = 11;
// (object id, sub id, listener id) -> nonzero when the emitter is relevant to the listener.
inline constexpr uint32_t kEmitterRelevanceEntry = 12;
// (object id, sub id, EmitterRangeRecord output) -> nonzero when the range was given.
inline constexpr uint32_t kEmitterRangeEntry = 13;

// An emitter's range: two 16.16 fixed-point values and a level (an index of the sound level
// table), 12 bytes.
struct EmitterRangeRecord {
  vdk::be_s32 first;
  vdk::be_s32 second;
  vdk::be_u8 level;
  vdk::Pad<3> unused;
};
VDK_RECORD_SIZE(EmitterRangeRecord, 12);
VDK_RECORD_OFFSET(EmitterRangeRecord, second, 4);
VDK_RECORD_OFFSET(EmitterRangeRecord, level, 8);

// 16.16 fixed point.
inline constexpr int32_t kFixedOne = 0x10000;
// The engine start's default range: 8.0 and 64.0.
inline constexpr int32_t kEngineDefaultRangeFirst = 8 * kFixedOne;
inline constexpr int32_t kEngineDefaultRangeSecond = 64 * kFixedOne;
// The three values the default triple callback stores: 1.0, 64.0, 64.0.
inline constexpr int32_t kDefaultTripleValues[3] = {kFixedOne, 64 * kFixedOne, 64 * kFixedOne};

// The engine's one default range (voices without a game object copy it).
inline constexpr vdk::GuestPtr<EmitterRangeRecord> kEmitterRangeDefault{
    kEmitterRangeDefaultAddress};
// The table of default callbacks instances take when the game gives none or an incomplete one
// (program data: GetDefaultEmitterCallbackTable fills it with this program's callbacks).
inline constexpr vdk::GuestPtr<EmitterCallbackTable> kDefaultEmitterCallbackTable{0x8200A31C};
static_assert(kEmitterRangeDefaultAddress + sizeof(EmitterRangeRecord) <=
              kDefaultEmitterNameAddress);

}  // namespace tavo::sound::api
