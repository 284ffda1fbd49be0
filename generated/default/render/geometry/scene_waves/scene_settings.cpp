// The scene settings that script built-ins and the event-track player set: the scene flag bytes,
// the wave rates (the scene blend's target and start triples), the wave amplitude (the scene
// vector), the alternative wave index offset (the noise bias override) and the wave frequencies
// (the noise coordinate weights).
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/scene_waves/scene_wave_records.h"

namespace tavo::render::geometry {
namespace {

void StoreTriple(vdk::GuestPtr<vdk::be_s32> triple, int32_t a, int32_t b, int32_t c) {
  triple[0] = a;
  triple[1] = b;
  triple[2] = c;
}

}  // namespace

void SetSceneFlagA(uint8_t flags) {
  vdk::guest::Enter(kSetSceneFlagA);
  *kSceneFlagA = flags;
}
VDK_GUEST_FUNCTION(kSetSceneFlagA, SetSceneFlagA);

void SetSceneFlagB(uint8_t flags) {
  vdk::guest::Enter(kSetSceneFlagB);
  *kSceneFlagB = flags;
}
VDK_GUEST_FUNCTION(kSetSceneFlagB, SetSceneFlagB);

uint8_t GetSceneFlagB() {
  vdk::guest::Enter(kGetSceneFlagB);
  return *kSceneFlagB;
}
VDK_GUEST_FUNCTION(kGetSceneFlagB, GetSceneFlagB);

uint8_t GetSceneFlagA() {
  vdk::guest::Enter(kGetSceneFlagA);
  return *kSceneFlagA;
}
VDK_GUEST_FUNCTION(kGetSceneFlagA, GetSceneFlagA);

void SetSceneTripleTarget(int32_t a, int32_t b, int32_t c) {
  vdk::guest::Enter(kSetSceneTripleTarget);
  StoreTriple(kWaveRateA, a, b, c);
}
VDK_GUEST_FUNCTION(kSetSceneTripleTarget, SetSceneTripleTarget);

void SetSceneTripleStart(int32_t a, int32_t b, int32_t c) {
  vdk::guest::Enter(kSetSceneTripleStart);
  StoreTriple(kWaveRateB, a, b, c);
}
VDK_GUEST_FUNCTION(kSetSceneTripleStart, SetSceneTripleStart);

// Copied as words, so that any bit pattern arrives unchanged.
void SetSceneVector(uint32_t vector) {
  vdk::guest::Enter(kSetSceneVector);
  const vdk::GuestPtr<vdk::be_u32> source(vector);
  const vdk::GuestPtr<vdk::be_u32> amplitude = kWaveAmplitude.As<vdk::be_u32>();
  for (uint32_t i = 0; i < 3; ++i)
    amplitude[i] = uint32_t{source[i]};
}
VDK_GUEST_FUNCTION(kSetSceneVector, SetSceneVector);

// Also SetSceneNoiseBiasOverride and SetWaveIndexOffsetAlt.
void RendererFloatSetter(float value) {
  vdk::guest::Enter(kRendererFloatSetter);
  *kWaveIndexOffsetAlt = value;
}
VDK_GUEST_FUNCTION(kRendererFloatSetter, RendererFloatSetter);

// Also SetNoiseCoordinateWeights and SetWaveFrequency: x, y and z of the wave frequencies.
void StoreSceneFloatTriple(float x, float y, float z) {
  vdk::guest::Enter(kStoreSceneFloatTriple);
  kWaveFrequency[0] = x;
  kWaveFrequency[1] = y;
  kWaveFrequency[2] = z;
}
VDK_GUEST_FUNCTION(kStoreSceneFloatTriple, StoreSceneFloatTriple);

}  // namespace tavo::render::geometry
