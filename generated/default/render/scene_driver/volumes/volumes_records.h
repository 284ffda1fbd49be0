// The volumes' globals: the active-volume list, the module number, the level-load flag, the weld
// distance of the seams (a constant), the fixed table and the two constants that mark an unset box.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"
#include "placed_globals.h"

namespace tavo::render::scene_driver {

// The active-volume list: first and last volume node (0 when empty) and the number listed.
inline constexpr vdk::GuestPtr<vdk::be_u32> kActiveVolumeHead{0x82B3CB88};
inline constexpr vdk::GuestPtr<vdk::be_u32> kActiveVolumeTail{0x82B3CB8C};
inline constexpr vdk::GuestPtr<vdk::be_u16> kActiveVolumeCount{placed::kActiveVolumeCount.first};
static_assert(sizeof(vdk::be_u16) <= placed::kActiveVolumeCount.size);

// The volumes' error-report module number (0xFF until start-up assigns it).
inline constexpr vdk::GuestPtr<vdk::be_u8> kVolumeModuleNumber{0x8283D624};
// Set to 1 by level load; nothing reads it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSurfaceLevelFlag{0x8283D628};

// Vertices of deep level-of-detail meshes closer than this (squared) are welded at the seams. A
// distance of 1/64: border vertices that should meet but differ by rounding are far closer (a
// float's step is below 1/10000 across a level's extent), authored vertices far apart; its square
// (1/4096) is exact, so a vertex exactly 1/64 away along an axis stays where it is.
inline constexpr float kSeamWeldDistanceSquared = 1.0f / 4096.0f;

// The table a volume accessor hands out, with its unsigned 16-bit count; nothing here fills them.
inline constexpr uint32_t kFixedTable = placed::kFixedTable.first;
inline constexpr vdk::GuestPtr<vdk::be_u16> kFixedTableCount{placed::kFixedTableCount.first};
static_assert(sizeof(vdk::be_u16) <= placed::kFixedTableCount.size);

// An unset box: every component of the minimum corner holds kUnsetMinimum (above every coordinate
// and distance of a level), every component of the maximum kUnsetMaximum (below every coordinate).
inline constexpr auto kUnsetMinimum = image::kFarDistance;
inline constexpr auto kUnsetMaximum = image::kImageFloat93B8;

}  // namespace tavo::render::scene_driver
