// The full-screen effect object: its parameters, the scratch targets it holds while it draws and
// its quad geometry; the settings record that configures it; the constants of its two drawing
// algorithms.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::context {

// The drawing algorithms; every other kind draws nothing.
inline constexpr int32_t kScreenEffectKind1 = 1;
inline constexpr int32_t kScreenEffectKind2 = 2;

struct ScreenEffect {
  vdk::be_s32 kind;     // 1 and 2 draw; any other value draws nothing
  vdk::be_f32 amount;
  vdk::be_u8 enabled;
  vdk::Pad<3> unused_9;
  vdk::be_f32 spread;
  vdk::be_f32 colour[3];
  vdk::be_u32 copy_texture;     // scratch texture A while drawing
  vdk::be_u32 reduced_texture;  // scratch texture B while drawing
  vdk::be_u32 reduced_surface;  // scratch surface B while drawing
  vdk::be_u32 saved_render_target;
  vdk::be_u32 saved_depth_surface;
  vdk::be_u32 quad_buffer;      // 8 vertices of 24 bytes: two screen strips
  vdk::Pad<24> unused_52;
};
VDK_RECORD_SIZE(ScreenEffect, 76);
VDK_RECORD_OFFSET(ScreenEffect, amount, 4);
VDK_RECORD_OFFSET(ScreenEffect, enabled, 8);
VDK_RECORD_OFFSET(ScreenEffect, spread, 12);
VDK_RECORD_OFFSET(ScreenEffect, colour, 16);
VDK_RECORD_OFFSET(ScreenEffect, copy_texture, 28);
VDK_RECORD_OFFSET(ScreenEffect, quad_buffer, 48);

// What the level loader and the effect commands pass to configure the effect (seven words).
struct ScreenEffectSettings {
  vdk::be_s32 kind;    // 0: off; 1 or 2: the algorithm
  vdk::be_u32 enable;  // 0: off
  vdk::be_f32 colour[3];
  vdk::be_f32 amount;  // kind 1: a selector of the amount table; kind 2: the strength
  vdk::be_f32 spread;  // kind 1: negated into the effect; kind 2: not read
};
VDK_RECORD_SIZE(ScreenEffectSettings, 28);
VDK_RECORD_OFFSET(ScreenEffectSettings, colour, 8);
VDK_RECORD_OFFSET(ScreenEffectSettings, amount, 20);
VDK_RECORD_OFFSET(ScreenEffectSettings, spread, 24);

// The one effect, 0 before creation and after destruction.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentScreenEffect{0x82B27F90};

// ---- The effect's constants (the game's data, at addresses not known)

// The quad: the corner coordinate other than one, the depth, the texture coordinates.
inline constexpr float kEffectCornerLow = -1.0f;                                        // K1
inline constexpr float kEffectQuadDepth = 0.0f;                                         // K2
inline constexpr float kEffectU0 = 0.0f, kEffectU1 = 1.0f;                              // K3, K4
inline constexpr float kEffectV0 = 0.0f, kEffectV1 = 1.0f;                              // K5, K6
// The initial amount, and the colour bias of kind 2.
inline constexpr float kEffectInitialAmount = 0.0f;                                     // K7

// The amount table of kind 1: the selectors in the order compared (the fourth is the half) and
// the amount each gives; a selector that matches none gives kEffectAmountC.
inline constexpr float kEffectSelectorA = 0.25f;                                        // K8
inline constexpr float kEffectSelectorB = 0.75f;                                        // K9
inline constexpr float kEffectSelectorC = 1.0f;                                         // K10
inline constexpr float kEffectAmountA = 0.3f;                                           // K12
inline constexpr float kEffectAmountC = 0.7f;                                           // K13
inline constexpr float kEffectAmountD = 0.9f;                                           // K14

// Kind 2: the floor of the colour maximum, the tap offsets of the first pass and quad A and of
// quad B, the scale and bias of the amount in the composite's pixel constant (the bias is also
// kind 1's first-pass colour bias).
inline constexpr float kEffectColourFloor = 0.001f;                                     // K16
inline constexpr float kEffectTapA = -0.0015625f, kEffectTapB = 0.0015625f;             // K17, K18
inline constexpr float kEffectTapC = -0.0027778f, kEffectTapD = 0.0027778f;             // K19, K20
inline constexpr float kEffectTapE = -0.003125f, kEffectTapF = -0.0055556f;             // K21, K22
inline constexpr float kEffectTapG = 0.0055556f, kEffectTapH = 0.003125f;               // K23, K24
inline constexpr float kEffectAmountScale = 0.5f, kEffectAmountBias = 0.25f;            // K25, K26
// Kind 1: the first pass's scales of the amount and of the spread and its tap offsets; the
// composite's repeat factor (start and step), its tap offsets and vertex constant c4 w.
inline constexpr float kEffectColourScale = 0.5f, kEffectTintScale = 2.0f;              // K27, K28
inline constexpr float kEffectSpreadScale = 0.5f;                                       // K29
inline constexpr float kEffectFirstTapA = 0.001f, kEffectFirstTapB = 0.002f;            // K30, K31
inline constexpr float kEffectRepeatStart = 0.5f, kEffectRepeatStep = 0.25f;            // K32, K33
inline constexpr float kEffectRepeatTap = 0.125f;                                       // K34
inline constexpr float kEffectSideTapA = -0.001f, kEffectSideTapB = 0.001f;             // K35, K36
inline constexpr float kEffectCompositeC4W = 0.75f;                                     // K37

}  // namespace tavo::render::context
