// The focus quad (id 33; also the oriented quad): its object.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

inline constexpr uint32_t kFocusQuadVtable = 0x8200FC40;
inline constexpr auto kOrientedQuadVtable = kFocusQuadVtable;

// 100 bytes.
struct FocusQuadBehaviour {
  EffectBehaviour base;   // +0x00
  Vector3 target;         // +0x20 the start's second vector; the focus position at every draw
  vdk::be_f32 roll;       // +0x2C roll angle (the oriented quad's "size")
  vdk::be_f32 half_size;  // +0x30 the start's float
  Vector3 corners[4];     // +0x34 written by the draw
};
VDK_RECORD_SIZE(FocusQuadBehaviour, 0x64);
VDK_RECORD_OFFSET(FocusQuadBehaviour, target, 0x20);
VDK_RECORD_OFFSET(FocusQuadBehaviour, roll, 0x2C);
VDK_RECORD_OFFSET(FocusQuadBehaviour, half_size, 0x30);
VDK_RECORD_OFFSET(FocusQuadBehaviour, corners, 0x34);
using OrientedQuad = FocusQuadBehaviour;

// The transform kind the quad's matrix is built with.
inline constexpr uint32_t kFocusQuadTransformKind = 5;

}  // namespace tavo::effects::behaviours
