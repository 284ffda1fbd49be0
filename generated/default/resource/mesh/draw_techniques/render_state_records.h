// The render state the mesh code chooses for a mesh part: nine words, interned and shared by
// the parts that draw alike.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::resource::mesh {

// A part's render state (nine words, interned and shared by the mesh code); also called the
// part's draw technique (draw_techniques_api.h). The renderer reads the
// two selectors, the input flags and the two colour mixes.
struct PartRenderState {
  vdk::be_u32 selector_a;  // equal to the first render-mesh switch: a render-mesh part
  vdk::be_u32 selector_b;
  vdk::be_u32 selections[3];
  vdk::be_u32 input_flags;   // kInput... : the elements of each GPU vertex
  vdk::be_u32 colour_mix_b;  // four selection bytes: red (low byte), green, blue, alpha
  vdk::be_u32 shade_mix_a;   // its low byte selects colour A's alpha
  vdk::be_u32 draw_routine;
};
VDK_RECORD_SIZE(PartRenderState, 36);
VDK_RECORD_OFFSET(PartRenderState, input_flags, 20);

// Bits of PartRenderState::input_flags.
inline constexpr uint32_t kInputLeadSlot = 0x10000000;  // 8 leading bytes, left unwritten
inline constexpr uint32_t kInputNormal = 0x2;
inline constexpr uint32_t kInputVertexColour = 0x4;  // colour A from the mesh's colour table
inline constexpr uint32_t kInputColourB = 0x8;
inline constexpr uint32_t kInputShadeAlpha = 0x10;      // colour A's alpha from the shade channels
inline constexpr uint32_t kInputStageTexCoords = 0x20;  // one slot per material stage
inline constexpr uint32_t kInputColourA = 0x40;

}  // namespace tavo::resource::mesh
