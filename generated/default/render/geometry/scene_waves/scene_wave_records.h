// The scene wave field: a sampled cosine table, two phase vectors that advance at integer rates
// every frame, the per-axis frequencies, amplitudes and index offsets that the point, normal and
// vertex-colour evaluations read, the two scene flag bytes, and the copy of the whole state that
// scripts save and restore. The same words are the scene noise settings (the table, the amplitude
// vector, the coordinate weights, the bias and its override, the phase).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::geometry {

// The table holds 128 floats; entries 0..63 (one period of the wave) are built and read, every
// index being masked to them.
inline constexpr uint32_t kWaveTableCapacity = 128;
inline constexpr uint32_t kWaveTableEntries = 64;
inline constexpr uint32_t kWaveIndexMask = kWaveTableEntries - 1;

// Advance of WavePhaseB per time unit (the scene blend's start triple) and of WavePhaseA (its
// target triple).
inline constexpr vdk::GuestPtr<vdk::be_s32> kWaveRateB{0x82C3EC30};
inline constexpr vdk::GuestPtr<vdk::be_f32> kWaveTable{0x82C3EC60};
inline constexpr vdk::GuestPtr<vdk::be_s32> kWaveRateA{0x82C3EE70};
// Scene flag byte A (bit 0: a marked scene walk keeps flag B), and byte B, which selects the
// queued mesh instances that get the wave processing (0 none, 1 those queued with draw flag bit 31
// clear, 2 those with it set, 3 all).
inline constexpr vdk::GuestPtr<vdk::be_u8> kSceneFlagA{0x82C3EE8C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSceneFlagB{0x82C3EE8D};
// Per-axis displacement amplitude (three floats): the scene vector.
inline constexpr vdk::GuestPtr<vdk::be_f32> kWaveAmplitude{0x82C3EEA0};
// Per-axis coordinate multipliers x, y, z (the noise coordinate weights; their start values come
// with the image) and w, which multiplies the whole sum of the point displacement.
inline constexpr vdk::GuestPtr<vdk::be_f32> kWaveFrequency{0x828382C0};
// The index offset used instead of the state's index_offset while the render context's noise
// override word is set (the scene noise bias override).
inline constexpr vdk::GuestPtr<vdk::be_f32> kWaveIndexOffsetAlt{0x82B13DD0};

// The members of the wave state without a known image address (placed). The image starts a
// "table pending" byte non-zero; here the byte is held the other way round, 0 until the table is
// built.
struct SceneWaveState {
  vdk::be_u8 table_built;
  vdk::Pad<3> unused_1;
  vdk::be_f32 index_offset;       // added to every phase sum: the scene noise bias
  vdk::be_f32 colour_frequency;   // multiplier of the vertex-colour phase
  vdk::be_f32 phase_a[3];         // displacement and normal phase (component k for axis k)
  vdk::be_f32 phase_b[3];         // vertex-colour phase (only x is read)
  vdk::be_f32 colour_amplitude[3];  // red, green, blue
  vdk::be_f32 colour_base[3];       // red, green, blue
  vdk::be_f32 scalar;             // saved and restored with the state; nothing else reads it
  vdk::be_u32 triple[3];          // likewise
};
VDK_RECORD_SIZE(SceneWaveState, 76);
inline constexpr vdk::GuestPtr<SceneWaveState> kSceneWaveState{placed::kSceneWaveState.first};
static_assert(sizeof(SceneWaveState) <= placed::kSceneWaveState.size);

// The copy that SaveSceneBlendState fills and RestoreSceneBlendState reads back, one member for
// each member of the live state.
struct SavedSceneWaveState {
  vdk::be_f32 amplitude[3];
  vdk::be_f32 scalar;
  vdk::be_u32 triple[3];
  vdk::be_s32 rate_b[3];
  vdk::be_f32 phase_b[3];
  vdk::be_s32 rate_a[3];
  vdk::be_f32 phase_a[3];
  vdk::be_u8 flag_b;
  vdk::be_u8 flag_a;
  vdk::Pad<2> unused_78;
};
VDK_RECORD_SIZE(SavedSceneWaveState, 80);
inline constexpr vdk::GuestPtr<SavedSceneWaveState> kSavedSceneWaveState{
    placed::kSavedSceneWaveState.first};
static_assert(sizeof(SavedSceneWaveState) <= placed::kSavedSceneWaveState.size);

// Constants of the wave field, this port's values. The table is one period of a unit cosine; the
// index offset is 2^23, so that adding it to a phase sum below 2^22 leaves the sum's rounded
// integer part in the low bits of the float's pattern (the bit index then walks the table one
// entry per unit); a time unit is a millisecond, and at rate 1 the phase moves 60 entries a
// second.
inline constexpr double kWaveTableStep = 6.283185307179586 / kWaveTableEntries;
inline constexpr float kWaveTableScale = 1.0f;
inline constexpr double kWavePowBase = 2.0;
inline constexpr double kWavePowExponent = 23.0;
inline constexpr double kWavePowFactor = 1.0;
inline constexpr float kWaveTimeScale = 0.06f;
inline constexpr float kSceneWaveScalarDefault = 1.0f;
// Index scales of the two truncating noise displacements.
inline constexpr float kNoiseIndexScaleA = 1.0f;
inline constexpr float kNoiseIndexScaleB = 1.0f;

}  // namespace tavo::render::geometry
