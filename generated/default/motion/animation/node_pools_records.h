// The animation node pool's globals, the per-frame vector scratch and copy queue, and the module's
// hook records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::motion::animation {

// ---- The node pool: kPoolNodes ordinary nodes and the spare node after them, node i with pool
// transform i as its local transform.
inline constexpr uint32_t kPoolNodes = 1024;
inline constexpr uint32_t kPoolEntries = kPoolNodes + 1;
inline constexpr uint32_t kPoolTransformBytes = kPoolEntries * sizeof(engine::transform::Transform);
static_assert(kPoolTransformBytes == 86100);
inline constexpr uint32_t kSpareNodeOffset = kPoolNodes * sizeof(engine::scene::SceneNode);
static_assert(kSpareNodeOffset == 0x20000);

inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationTransformPool{0x82885770};
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodeUseCount{0x82885774};
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodeSearchStart{0x82885778};
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodePool{0x8288577C};
// One mark per ordinary node: 0 free, 1 in use.
inline constexpr vdk::GuestPtr<vdk::be_u16> kAnimationNodeInUse{0x82885780};
// Cleared when the node pool is made (a statistics word).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationPoolStatistics{0x82BF7248};
// The highest use count seen (statistics only).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodePeakCount{placed::kAnimationNodePeak.first};

// ---- Per-frame scratch, emptied at the start of every frame

inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameCopyQueueCount{0x82885F90};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameVectorCount{0x82885F94};
// Vectors of three floats. The image reserves no bound for it; reservations stop at this many.
inline constexpr uint32_t kFrameVectorBase = 0x82BD6DA0;
inline constexpr uint32_t kFrameVectorSize = 12;
inline constexpr uint32_t kFrameVectorCapacity = 8192;

// A copy-queue entry (244 bytes; the queue's area ends where the pool globals begin, so it holds
// kFrameCopyQueueCapacity of them). An entry also serves as the record of CopyFrameVectors: its
// first two words are its reserved vectors.
struct FrameCopyEntry {
  vdk::be_u32 vectors;          // the first reserved vectors
  vdk::be_u32 second_vectors;   // the second reserved vectors
  vdk::Pad<184> unused_08;
  vdk::be_u32 target_cell;      // receives target_reference when the entry is applied
  vdk::be_u32 target_reference; // leads to the target record in three loads (ReferencedRecord)
  vdk::Pad<28> unused_c8;
  vdk::be_u32 source_reference; // the address of the source record's address
  vdk::Pad<12> unused_e8;
};
VDK_RECORD_SIZE(FrameCopyEntry, 244);
VDK_RECORD_OFFSET(FrameCopyEntry, second_vectors, 4);
VDK_RECORD_OFFSET(FrameCopyEntry, target_cell, 192);
VDK_RECORD_OFFSET(FrameCopyEntry, target_reference, 196);
VDK_RECORD_OFFSET(FrameCopyEntry, source_reference, 228);
inline constexpr vdk::GuestPtr<FrameCopyEntry> kFrameCopyQueue{0x82876340};
inline constexpr uint32_t kFrameCopyQueueCapacity = 256;
static_assert(0x82876340 + kFrameCopyQueueCapacity * sizeof(FrameCopyEntry) == 0x82885740);

// The fields a queued copy moves (and the vector sources of CopyFrameVectors at +0 and +4).
struct FrameCopyFields {
  vdk::be_u32 vector_source;
  vdk::be_u32 second_vector_source;
  vdk::Pad<52> unused_08;
  vdk::be_u32 word_60;
  vdk::be_u16 half_64;
  vdk::Pad<14> unused_42;
  vdk::be_u32 word_80;
};
VDK_RECORD_SIZE(FrameCopyFields, 84);
VDK_RECORD_OFFSET(FrameCopyFields, word_60, 60);
VDK_RECORD_OFFSET(FrameCopyFields, half_64, 64);
VDK_RECORD_OFFSET(FrameCopyFields, word_80, 80);

// ---- The module's two hook records: a done flag and a routine run while the flag is 0.
struct AnimationHook {
  vdk::be_u32 unused_00;
  vdk::be_u32 done;
  vdk::be_u32 unused_08;
  vdk::be_u32 routine;
};
VDK_RECORD_SIZE(AnimationHook, 16);
inline constexpr vdk::GuestPtr<AnimationHook> kAnimationStartHook{0x82837210};
inline constexpr vdk::GuestPtr<AnimationHook> kAnimationLevelHook{0x82837298};

}  // namespace tavo::motion::animation
