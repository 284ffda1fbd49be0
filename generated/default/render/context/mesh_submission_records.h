// The submission's own records and the fields and values it reads of the mesh records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/context/draw_list_records.h"

namespace tavo::render::context {

// The facing part record (FacingPart, kFacingRecordBytes, kFacingObjectPartWord) is the draw
// lists' (draw_list_records.h).

// Kinds of a mesh's parts, and of the items queued for them.
inline constexpr uint16_t kPartKindMesh = 1;
inline constexpr uint16_t kPartKindFacing = 3;
inline constexpr uint32_t kItemMeshPart = 1;
inline constexpr uint32_t kItemFacingPart = 3;

// An instance whose mesh's draw limit (its vertex count) is above this is not drawn.
inline constexpr int16_t kMaxDrawLimit = 5000;
// Bits of the mesh's list flags word: its parts go to draw list 1 or draw list 2.
inline constexpr uint32_t kListFlagFirst = 0x10;
inline constexpr uint32_t kListFlagSecond = 0x20;
// Draw flags: culling (cleared while facing parts are drawn) and the wave selection.
inline constexpr uint32_t kDrawFlagCulling = 0x400;
inline constexpr uint32_t kDrawFlagWaveSelect = 0x80000000u;
// The pixel shader of the default shader pair (with vertex shader 0).
inline constexpr uint32_t kDefaultPairPixelShader = 55;
// A mesh part's shader pair word when its mesh code chose none (as 0).
inline constexpr uint32_t kNoShaderPair = 0xFFFFFFFFu;

}  // namespace tavo::render::context
