// The full-screen effect object: its creation with its quad geometry, its configuration by a
// settings record, the per-frame entry and its destruction.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>

#include "render/context/context_api.h"
#include "render/context/screen_effect_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;

// Each vertex is x, y, z, w, u, v, 24 bytes, the stride the draws bind. The order top left, bottom
// left, top right, bottom right makes a triangle strip cover the screen, with v = 0 at the top.
constexpr float kQuad[4][resources::kScreenQuadVertexFloats] = {
    {kEffectCornerLow, kUnitFloat, kEffectQuadDepth, kUnitFloat, kEffectU0, kEffectV0},
    {kEffectCornerLow, kEffectCornerLow, kEffectQuadDepth, kUnitFloat, kEffectU0, kEffectV1},
    {kUnitFloat, kUnitFloat, kEffectQuadDepth, kUnitFloat, kEffectU1, kEffectV0},
    {kUnitFloat, kEffectCornerLow, kEffectQuadDepth, kUnitFloat, kEffectU1, kEffectV1},
};

// Leaves kind alone, so it relies on the caller's zero fill for kind 0.
void BuildScreenEffectQuads(vdk::GuestPtr<ScreenEffect> effect) {
  effect->enabled = 0;
  effect->amount = kEffectInitialAmount;
  effect->spread = kUnitFloat;
  for (vdk::be_f32& c : effect->colour)
    c = kUnitFloat;
  // These three handles are nonzero only while a draw has the scratch buffers borrowed.
  effect->copy_texture = 0;
  effect->reduced_texture = 0;
  effect->reduced_surface = 0;
  effect->quad_buffer = resources::CreateScreenQuadBuffer(kQuad);
}

// The amount of kind 1 for a selector: exact equality, in the table's order.
float Kind1Amount(float selector) {
  // A selector of 0.25 gives 0.3, 0.75 gives 0.5, 1 gives 0.7 and 0.5 gives 0.9. Anything else,
  // such as 0.6, 0 or a NaN, gives 0.7, so kind 1 never gets a zero amount.
  if (selector == kEffectSelectorA) return kEffectAmountA;
  if (selector == kEffectSelectorB) return kHalfFloat;
  if (selector == kEffectSelectorC) return kEffectAmountC;
  if (selector == kHalfFloat) return kEffectAmountD;
  return kEffectAmountC;
}

vdk::GuestPtr<ScreenEffect> Current() {
  return vdk::GuestPtr<ScreenEffect>(*kCurrentScreenEffect);
}

}  // namespace

void CreateScreenEffect() {
  vdk::guest::Enter<"CreateScreenEffect">();
  const vdk::GuestPtr<ScreenEffect> effect(vdk::crt::OperatorNew(sizeof(ScreenEffect)));
  *kCurrentScreenEffect = effect.address();
  if (!effect) return;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&*effect);
  // Must run before the defaults are set, or it would wipe them.
  for (uint32_t i = 0; i < sizeof(ScreenEffect); ++i)
    bytes[i] = 0;
  BuildScreenEffectQuads(effect);
}

void DestroyScreenEffect() {
  vdk::guest::Enter<"DestroyScreenEffect">();
  const vdk::GuestPtr<ScreenEffect> effect(*kCurrentScreenEffect);
  if (effect) {
    // The handle is read from the object, so the release comes before the memory is freed.
    g::Release(effect->quad_buffer);
    vdk::crt::OperatorDelete(effect.address());
  }
  *kCurrentScreenEffect = 0;
}

void ApplyScreenEffectSettings(vdk::GuestPtr<ScreenEffect> effect,
                               vdk::GuestPtr<ScreenEffectSettings> settings) {
  vdk::guest::Enter<"ApplyScreenEffectSettings">();
  const int32_t kind = settings->kind;
  // Switching off clears only the enabled flag; kind, colour, amount and spread keep their last
  // values.
  if (kind == 0 || settings->enable == 0) {
    effect->enabled = 0;
    return;
  }
  // An unknown kind, such as 3, is stored too, and the draw dispatch then ignores it.
  effect->kind = kind;
  if (kind != kScreenEffectKind1 && kind != kScreenEffectKind2) return;
  effect->enabled = 1;
  // The colour words are moved as they are.
  for (int i = 0; i < 3; ++i)
    effect->colour[i] = settings->colour[i];
  if (kind == kScreenEffectKind1) {
    effect->amount = Kind1Amount(settings->amount);
    // A spread of 2 becomes -2; zero becomes -0, which still equals zero, so the effect stays
    // inactive.
    effect->spread = -float{settings->spread};
  } else {
    effect->amount = settings->amount;
    // Kind 2 uses no spread, but the active test needs a nonzero one.
    effect->spread = kUnitFloat;
  }
}

// Without an effect (its allocation failed, or before start-up) both entries do nothing.
void ConfigureScreenEffect(uint32_t settings) {
  vdk::guest::Enter(kConfigureScreenEffect);
  const vdk::GuestPtr<ScreenEffect> effect = Current();
  if (!effect || settings == 0) return;
  ApplyScreenEffectSettings(effect, vdk::GuestPtr<ScreenEffectSettings>(settings));
}
VDK_GUEST_FUNCTION(kConfigureScreenEffect, ConfigureScreenEffect);

void UpdateScreenEffect() {
  vdk::guest::Enter(kUpdateScreenEffect);
  // No enabled test here: each kind's draw checks the flag, amount, spread and quad buffer itself.
  if (const vdk::GuestPtr<ScreenEffect> effect = Current()) DrawScreenEffect(effect);
}
VDK_GUEST_FUNCTION(kUpdateScreenEffect, UpdateScreenEffect);

// A switched-off effect keeps its kind and is still dispatched, then stops at that kind's own
// check.
void DrawScreenEffect(vdk::GuestPtr<ScreenEffect> effect) {
  vdk::guest::Enter<"DrawScreenEffect">();
  const int32_t kind = effect->kind;
  if (kind == kScreenEffectKind1) {
    DrawScreenEffectKind1(effect);
  } else if (kind == kScreenEffectKind2) {
    DrawScreenEffectKind2(effect);
  }
}

}  // namespace tavo::render::context
