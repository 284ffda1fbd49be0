// The renderer's scene settings that script built-ins set: the scene flag bytes, the start and
// target triples of the per-frame scene blend, the scene vector, a renderer float and a triple of
// floats.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"

namespace tavo::render::geometry {
namespace {

// Scene flag byte A, and byte B that the mesh drawing reads.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSceneFlagA{0x82C3EE8C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSceneFlagB{0x82C3EE8D};
// The triple the per-frame scene blend moves towards, and the one it starts from.
inline constexpr vdk::GuestPtr<vdk::be_s32> kBlendTarget{0x82C3EE70};
inline constexpr vdk::GuestPtr<vdk::be_s32> kBlendStart{0x82C3EC30};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSceneVector{0x82C3EEA0};
inline constexpr vdk::GuestPtr<vdk::be_f32> kRendererFloat{0x82B13DD0};
inline constexpr vdk::GuestPtr<vdk::be_f32> kSceneFloatTriple{0x828382C0};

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
  StoreTriple(kBlendTarget, a, b, c);
}
VDK_GUEST_FUNCTION(kSetSceneTripleTarget, SetSceneTripleTarget);

void SetSceneTripleStart(int32_t a, int32_t b, int32_t c) {
  vdk::guest::Enter(kSetSceneTripleStart);
  StoreTriple(kBlendStart, a, b, c);
}
VDK_GUEST_FUNCTION(kSetSceneTripleStart, SetSceneTripleStart);

// Copied as words, so that any bit pattern arrives unchanged.
void SetSceneVector(uint32_t vector) {
  vdk::guest::Enter(kSetSceneVector);
  const vdk::GuestPtr<vdk::be_u32> source(vector);
  for (uint32_t i = 0; i < 3; ++i)
    kSceneVector[i] = uint32_t{source[i]};
}
VDK_GUEST_FUNCTION(kSetSceneVector, SetSceneVector);

void RendererFloatSetter(float value) {
  vdk::guest::Enter(kRendererFloatSetter);
  *kRendererFloat = value;
}
VDK_GUEST_FUNCTION(kRendererFloatSetter, RendererFloatSetter);

void StoreSceneFloatTriple(float x, float y, float z) {
  vdk::guest::Enter(kStoreSceneFloatTriple);
  kSceneFloatTriple[0] = x;
  kSceneFloatTriple[1] = y;
  kSceneFloatTriple[2] = z;
}
VDK_GUEST_FUNCTION(kStoreSceneFloatTriple, StoreSceneFloatTriple);

}  // namespace tavo::render::geometry
