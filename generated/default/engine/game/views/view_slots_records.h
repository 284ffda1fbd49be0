// The view block of the engine state block as the view slots use it: the main view group, each
// slot's primary and secondary view (id, the game's copy of its record, its data pair) and the
// slot's camera.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"

namespace tavo::engine::game {

// The block's copy of the main view group number (the display's kMainViewGroup, copied every
// frame), the first argument of every view operation.
inline constexpr auto kBlockViewGroup =
    EngineStateField<vdk::be_u16>(offsetof(EngineStateBlock, view_group));
// Per slot: the view ids, the record copies (kViewRecordCopyBytes each), the data pairs and the
// cameras.
inline constexpr auto kPrimaryViewIds =
    EngineStateField<vdk::be_u16>(offsetof(EngineStateBlock, primary_view_ids));
inline constexpr auto kSecondaryViewIds =
    EngineStateField<vdk::be_u16>(offsetof(EngineStateBlock, secondary_view_ids));
inline constexpr uint32_t kPrimaryViewRecords =
    EngineStateFieldAddress(offsetof(EngineStateBlock, primary_views));
inline constexpr uint32_t kSecondaryViewRecords =
    EngineStateFieldAddress(offsetof(EngineStateBlock, secondary_views));
inline constexpr auto kPrimaryViewCells =
    EngineStateField<ViewCameraCell>(offsetof(EngineStateBlock, primary_camera_cells));
inline constexpr auto kSecondaryViewCells =
    EngineStateField<ViewCameraCell>(offsetof(EngineStateBlock, secondary_camera_cells));
// The cameras the animation layer stores for the primary views, applied to the players' views.
inline constexpr auto kPrimaryViewCameras =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, applied_primary_cameras));
// The slot's camera, shared by its two views; 0 until created.
inline constexpr auto kSlotCameras =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, slot_cameras));

// A new view record: size 100 % by 100 %, the inner rectangle 0..1000 by 0..1000 in thousandths,
// position 0, 0.
inline constexpr uint32_t kNewViewPercent = 100;
inline constexpr uint32_t kNewViewThousandths = 1000;
// The lens kind of the slot cameras.
inline constexpr uint32_t kSlotCameraLensKind = 103;
// The engine error a view the renderer cannot create or bind raises (fatal).
inline constexpr uint16_t kViewSlotError = 40;

}  // namespace tavo::engine::game
