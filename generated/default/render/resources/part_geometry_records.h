// The render words the part geometry build reads: the first render-mesh switch, the deferred
// fill word of resource phase 1 and the engine flag byte whose bit 0x02 is set while a static
// build creates and fills buffers.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::resources {

struct PartBuildGlobals {
  vdk::Pad<8> unused_0;
  vdk::be_u32 mesh_switch_1;         // a state whose selector_a equals it is a render-mesh part
  vdk::be_u32 defer_class_one_fill;  // 1: meshes in resource phase 1 keep unfilled buffers
  vdk::be_u8 engine_build_flags;     // kBuildInProgressBit
  vdk::Pad<3> unused_17;
};
VDK_RECORD_SIZE(PartBuildGlobals, 20);
inline constexpr vdk::GuestPtr<PartBuildGlobals> kPartBuildGlobals{placed::kPartBuildGlobals.first};
static_assert(sizeof(PartBuildGlobals) <= placed::kPartBuildGlobals.size);

inline constexpr uint8_t kBuildInProgressBit = 0x02;

// Bits the build ORs into the third word of the part material's stage 0.
inline constexpr uint32_t kStagePassObjectRegistered = 0x1000;
inline constexpr uint32_t kStageParameterObjectRegistered = 0x4000;
inline constexpr uint32_t kStageBlendFlagged = 0x8000;

}  // namespace tavo::render::resources
