// The animation node pool's bookkeeping words and the bounds of the per-frame scratch (the pool
// words, the scratch, the copy queue and the hook records are in animation_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/animation_records.h"
#include "placed_globals.h"

namespace tavo::motion::animation {

// kPoolNodes ordinary nodes and the spare node after them.
inline constexpr uint32_t kPoolNodes = kAnimationPoolSize - 1;
inline constexpr uint32_t kPoolTransformBytes =
    kAnimationPoolSize * sizeof(engine::transform::Transform);
static_assert(kPoolTransformBytes == 86100);
inline constexpr uint32_t kSpareNodeOffset = kPoolNodes * sizeof(engine::scene::SceneNode);
static_assert(kSpareNodeOffset == 0x20000);

// Nodes handed out and not freed (spare hand-outs included), and where the next search starts.
inline constexpr auto& kAnimationNodeUseCount = kAnimationNodesInUse;
// One mark per ordinary node: 0 free, 1 in use.
inline constexpr auto& kAnimationNodeInUse = kAnimationNodeInUseMarks;
// The highest use count seen (statistics only).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodePeakCount{
    placed::kAnimationNodePeak.first};

// The image reserves no bound for the vector scratch; reservations stop at this many vectors.
inline constexpr uint32_t kFrameVectorCapacity = 8192;
inline constexpr uint32_t kFrameVectorSize = 12;
// The copy queue's area ends where the pool words begin.
inline constexpr uint32_t kFrameCopyQueueCapacity = 256;
static_assert(0x82876340 + kFrameCopyQueueCapacity * sizeof(FrameCopyEntry) == 0x82885740);

}  // namespace tavo::motion::animation
