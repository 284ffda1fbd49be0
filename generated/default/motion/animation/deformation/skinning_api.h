// Animation: the skinning matrices of a channel's mesh, the lookup of a channel's keyed
// (deformation) entries, and the keyed transform table, under the names the mesh drawing and the
// scripts use for them.
#pragma once

#include <cstdint>

#include "motion/animation/animation_api.h"
#include "motion/animation/deformation/deformation_api.h"
#include "motion/animation/deformation/skinning_records.h"

namespace tavo::motion::animation {

// The current player of the skinning: the animation state whose frame entries are searched.
inline constexpr auto& kCurrentSkinPlayer = kDeformState;

// BuildSkinMatrices(mesh, spare, root record, bone map, skeleton, apply) is the deformation of a
// channel's mesh; FindKeyedEntries(key, out) the lookup of a channel's deformation entries.
inline constexpr auto& kBuildSkinMatrices = kDeformChannelMesh;
inline constexpr auto& kFindKeyedEntries = kGetChannelDeformEntries;

// The skinning buffer: kSkinSlots slots of 256 bytes, allocated on first use from the persistent
// memory (phase 0) and kept; 0 when the allocation failed.
uint32_t AcquireSkinBuffer();
// The word that holds the skinning buffer's address.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSkinBuffer{0x82CDDE00};

// The keyed transform table is the node group: FindKeyedTransform(table, key) is the 1-based
// position of the item, AddKeyedTransform(table, key, value, transform, mode) adds one.
inline constexpr auto& kFindKeyedTransform = kFindNodeGroupItem;
inline constexpr auto& kAddKeyedTransform = kAddNodeGroupItem;

}  // namespace tavo::motion::animation
