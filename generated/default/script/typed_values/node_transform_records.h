// Records, globals and table indices of the node transform, placement and orientation
// procedures.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"

namespace tavo::script::typed_values {

// A model's sub-element entries are 140 bytes apart; word 0 is the sub-element's scene node.
inline constexpr uint32_t kSubElementEntrySize = 140;
// The element number that names the target itself.
inline constexpr uint8_t kNoSubElement = 255;

// Cleared by the move-with-references procedure after a sweep.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSweepDoneWord{0x82B3CAA0};

// The engine's view records: view v at kViewRecords + kViewRecordSize * v.
inline constexpr uint32_t kViewRecords =
    engine::game::EngineStateField<vdk::be_u8>(
        offsetof(engine::game::EngineStateBlock, secondary_views))
        .address();
inline constexpr uint32_t kViewRecordSize = 112;

// The flag bit of the motion record's state_flags that says its scale is stored.
inline constexpr uint32_t kMotionScaleStored = 0x00001000;

// Bits of a scene node's flag word that the scale operations obey.
inline constexpr uint32_t kNodeNoScaling = 0x4;
inline constexpr uint32_t kNodeUniformScaling = 0x8;

// Engine state block fields the placement and turning procedures read (the block is at
// 0x82C06220): the display mapping words +0x50C, +0x510, +0x514, +0x51C and the scale word
// +0x350 (unsigned integers), and the frame-rate float +0xBC.
inline constexpr auto kDisplayMapX = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, secondary_views[4][8]));
inline constexpr auto kDisplayMapY = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, secondary_views[4][12]));
inline constexpr auto kDisplayOffsetX = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, secondary_views[4][16]));
inline constexpr auto kDisplayOffsetY = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, secondary_views[4][24]));
inline constexpr auto kScreenScaleWord = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, secondary_views[0][12]));

// The placement record (a motion cell's word +4): +16 the position a move went to.
struct PlacementRecord {
  vdk::Pad<16> unused_00;
  vdk::be_u32 position[3];
};
VDK_RECORD_OFFSET(PlacementRecord, position, 16);

// The longest sibling list a procedure walks (a sibling chain that loops ends there).
inline constexpr uint32_t kMaxChildWalk = 65536;

// ---- Procedure table indices the handlers compare with their own index
namespace node_index {
inline constexpr uint32_t kPlace = 172;
inline constexpr uint32_t kAttach = 173;
inline constexpr uint32_t kMove = 175;
inline constexpr uint32_t kOrient = 176;
inline constexpr uint32_t kOrientUp = 177;
inline constexpr uint32_t kRotateX = 178;
inline constexpr uint32_t kRotateZ = 180;
inline constexpr uint32_t kRotateAxis = 181;
inline constexpr uint32_t kRotateAxisPivot = 182;
inline constexpr uint32_t kRotateXPivot = 183;
inline constexpr uint32_t kRotateZPivot = 185;
inline constexpr uint32_t kScale = 188;
inline constexpr uint32_t kElementOrient = 240;
inline constexpr uint32_t kElementPlace = 241;
inline constexpr uint32_t kElementMove = 242;
inline constexpr uint32_t kElementOrientUp = 243;
inline constexpr uint32_t kElementRotateX = 244;
inline constexpr uint32_t kElementRotateZ = 246;
inline constexpr uint32_t kElementRotateAxis = 247;
inline constexpr uint32_t kElementRotateAxisPivot = 248;
inline constexpr uint32_t kElementRotateXPivot = 249;
inline constexpr uint32_t kElementRotateZPivot = 251;
inline constexpr uint32_t kElementScale = 254;
inline constexpr uint32_t kLast = 254;

inline constexpr uint32_t kMoveWithReferences = 468;  // 468..477: two groups of five
inline constexpr uint32_t kMoveWithReferencesCount = 10;
inline constexpr uint32_t kRotateWithReferences = 495;  // 495..514: four axes, five each
inline constexpr uint32_t kRotateWithReferencesCount = 20;
inline constexpr uint32_t kRotateAboutGivenAxis = 510;

inline constexpr uint32_t kScreenPlace = 460;
inline constexpr uint32_t kScreenPlaceInView = 461;
inline constexpr uint32_t kWorldPlace = 462;
inline constexpr uint32_t kDefaultOwner = 463;
inline constexpr uint32_t kScreenRect = 464;
inline constexpr uint32_t kClearFlag40000 = 465;
inline constexpr uint32_t kProcessMarked = 494;

inline constexpr uint32_t kPositionIntoReference = 442;
inline constexpr uint32_t kPositionAsGiven = 443;
inline constexpr uint32_t kTurnTowardScaled = 528;
}  // namespace node_index

}  // namespace tavo::script::typed_values
