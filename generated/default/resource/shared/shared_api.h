// The services the game's code shares: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "resource/shared/shared_records.h"

namespace tavo::resource::shared {

// ---- The table of random numbers ----------------------------------------------------------------

using Floats = vdk::GuestPtr<vdk::be_f32>;

// Module initialisation: registers the error module once and restarts channel numbering.
void InitRandomModule();
// A table of count entries from the engine allocator's first channel, filled at once.
void CreateRandomTable(uint32_t count);
// Seeds the C runtime's generator from the tick count and draws every entry anew.
void FillRandomTable();
// Shifts the entries so that the smallest is 0, sets the range and scale, and resets the cursors.
void NormaliseRandomTable();
// The next channel; a request past the last one is reported fatally and gets the last channel.
inline constexpr vdk::guest::Entry<0x8223AAB8, uint32_t()> kAllocRandomChannel;
uint32_t AllocRandomChannel();
void SetRandomCursor(uint32_t channel, int32_t position);
void ResetRandomCursors();
void AdvanceRandomCursor(uint32_t channel);
uint32_t PeekRandomEntry(uint32_t channel);
// An integer from lo to hi inclusive (also reached at a second entry by animation code).
inline constexpr vdk::guest::Entry<0x8223ADB0, int32_t(uint32_t channel, int32_t lo, int32_t hi)>
    kRandomInt;
inline constexpr vdk::guest::Entry<0x8223AC80, int32_t(uint32_t channel, int32_t lo, int32_t hi)>
    kRandomIntB;
int32_t RandomInt(uint32_t channel, int32_t lo, int32_t hi);
uint8_t RandomByte(uint32_t channel, uint8_t lo, uint8_t hi);
// A float from lo up to, not including, hi.
inline constexpr vdk::guest::Entry<0x8223AE40, float(uint32_t channel, float lo, float hi)>
    kRandomFloat;
float RandomFloat(uint32_t channel, float lo, float hi);
// One value per component between min[i] and max[i] (out must not share storage with min).
uint32_t RandomVector3(uint32_t channel, Floats min, Floats max, Floats out);
uint32_t RandomVector9(uint32_t channel, Floats min, Floats max, Floats out);
void EmptyRandomFunction();

}  // namespace tavo::resource::shared
