// The animation node pool's words and bookkeeping, the per-frame vector scratch and copy queue
// with their bounds, and the module's hook records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::motion::animation {

inline constexpr uint32_t kAnimationPoolSize = 1025;
// The pool words: 1025 Transforms (84 bytes each) and 1025 SceneNodes (node i uses transform i).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationTransformPool{0x82885770};
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodePool{0x8288577C};
// Cleared when the node pool is allocated.
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodePoolMark{0x82BF7248};
// The node pool's bookkeeping: the use count, the search start and one in-use halfword per node
// of the 1024 that are handed out (the node after them is the spare one).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodesInUse{0x82885774};
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodeSearchStart{0x82885778};
inline constexpr vdk::GuestPtr<vdk::be_u16> kAnimationNodeInUseMarks{0x82885780};
inline constexpr uint32_t kAnimationPoolNodesHandedOut = 1024;
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameCopyQueueCount{0x82885F90};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameVectorCount{0x82885F94};
// The per-frame vector scratch (12-byte vectors).
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kFrameVectorScratch{0x82BD6DA0};

// An entry of the per-frame copy queue (244 bytes).
struct FrameCopyEntry {
  vdk::be_u32 vectors;         // the reserved vectors CopyFrameVectors fills
  vdk::be_u32 second_vectors;  // and the second ones
  vdk::Pad<184> unused_8;
  vdk::be_u32 result_cell;  // receives target_ref when the entry is applied
  vdk::be_u32 target_ref;
  vdk::Pad<28> unused_200;
  vdk::be_u32 source_ref;
  vdk::Pad<12> unused_232;
};
VDK_RECORD_SIZE(FrameCopyEntry, 244);
VDK_RECORD_OFFSET(FrameCopyEntry, second_vectors, 4);
VDK_RECORD_OFFSET(FrameCopyEntry, result_cell, 192);
VDK_RECORD_OFFSET(FrameCopyEntry, target_ref, 196);
VDK_RECORD_OFFSET(FrameCopyEntry, source_ref, 228);
inline constexpr vdk::GuestPtr<FrameCopyEntry> kFrameCopyQueue{0x82876340};

// The fields the copy queue moves between its records.
struct FrameCopyRecord {
  vdk::be_u32 vector_source;         // the vectors CopyFrameVectors copies
  vdk::be_u32 second_vector_source;  // and the second ones
  vdk::Pad<52> unused_8;
  vdk::be_u32 word_60;
  vdk::be_u16 half_64;
  vdk::Pad<14> unused_66;
  vdk::be_u32 word_80;
};
VDK_RECORD_OFFSET(FrameCopyRecord, second_vector_source, 4);
VDK_RECORD_OFFSET(FrameCopyRecord, word_60, 60);
VDK_RECORD_OFFSET(FrameCopyRecord, half_64, 64);
VDK_RECORD_OFFSET(FrameCopyRecord, word_80, 80);

// A hook record of the image (its done flag and the routine it runs).
struct AnimationHook {
  vdk::Pad<4> unused_0;
  vdk::be_u32 done;
  vdk::Pad<4> unused_8;
  vdk::be_u32 routine;
};
VDK_RECORD_OFFSET(AnimationHook, done, 4);
VDK_RECORD_OFFSET(AnimationHook, routine, 12);
inline constexpr vdk::GuestPtr<AnimationHook> kAnimationHookA{0x82837210};
inline constexpr vdk::GuestPtr<AnimationHook> kAnimationHookB{0x82837298};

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
