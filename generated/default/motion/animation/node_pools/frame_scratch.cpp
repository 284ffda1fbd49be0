// The per-frame vector scratch and copy queue: emptied at the start of every frame, filled during
// it, and the queue applied by the scene walk. Both are bounded by the areas the image gives them.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "motion/animation/node_pools/node_pools_api.h"
#include "motion/animation/node_pools/node_pools_records.h"

namespace tavo::motion::animation {

namespace {

using vdk::be_u32;
using vdk::guest::At;

// The word at address, 0 for address 0.
uint32_t WordAt(uint32_t address) {
  return address == 0 ? 0 : uint32_t{At<be_u32>(address)};
}

// The record a reference leads to: the word at (the word at ((the word at it) + 12)); 0 when a
// link on the way is 0.
uint32_t ReferencedRecord(uint32_t reference) {
  const uint32_t first = WordAt(reference);
  if (first == 0) return 0;
  return WordAt(WordAt(first + 12));
}

// True when count vectors from address lie inside the scratch.
bool InScratch(uint32_t address, uint32_t count) {
  const uint32_t offset = address - kFrameVectorScratch.address();
  return address >= kFrameVectorScratch.address() && count <= kFrameVectorCapacity &&
         offset % kFrameVectorSize == 0 &&
         offset / kFrameVectorSize <= kFrameVectorCapacity - count;
}

void CopyVectors(uint32_t destination, uint32_t source, uint32_t count) {
  if (source == 0 || !InScratch(destination, count)) return;
  vdk::crt::Memcpy(destination, source, count * kFrameVectorSize);
}

void ApplyQueue(bool with_word_80) {
  const uint32_t queued = *kFrameCopyQueueCount;
  const uint32_t count = queued < kFrameCopyQueueCapacity ? queued : kFrameCopyQueueCapacity;
  for (uint32_t i = 0; i < count; ++i) {
    const FrameCopyEntry& entry = kFrameCopyQueue[i];
    const uint32_t target = ReferencedRecord(entry.target_ref);
    const uint32_t source = WordAt(entry.source_ref);
    if (target != 0 && source != 0) {
      FrameCopyRecord& d = At<FrameCopyRecord>(target);
      const FrameCopyRecord& s = At<FrameCopyRecord>(source);
      d.word_60 = s.word_60;
      d.half_64 = s.half_64;
      if (with_word_80) d.word_80 = s.word_80;
    }
    const uint32_t cell = entry.result_cell;
    if (cell != 0) At<be_u32>(cell) = uint32_t{entry.target_ref};
  }
}

}  // namespace

void ResetAnimationFrameScratch() {
  vdk::guest::Enter(kResetAnimationFrameScratch);
  *kFrameVectorCount = 0;
  *kFrameCopyQueueCount = 0;
}
VDK_GUEST_FUNCTION(kResetAnimationFrameScratch, ResetAnimationFrameScratch);

void ReserveFrameVectors(uint32_t count, uint32_t out1, uint32_t out2, uint32_t second) {
  vdk::guest::Enter(kReserveFrameVectors);
  const uint32_t old = *kFrameVectorCount;
  const uint64_t wanted = second != 0 ? 2ull * count : count;
  if (old > kFrameVectorCapacity || wanted > kFrameVectorCapacity - old) {
    At<be_u32>(out1) = 0;
    if (second != 0) At<be_u32>(out2) = 0;
    return;
  }
  *kFrameVectorCount = old + static_cast<uint32_t>(wanted);
  At<be_u32>(out1) = kFrameVectorScratch.address() + kFrameVectorSize * old;
  if (second != 0) At<be_u32>(out2) = kFrameVectorScratch.address() + kFrameVectorSize * (old + count);
}
VDK_GUEST_FUNCTION(kReserveFrameVectors, ReserveFrameVectors);

void CopyFrameVectors(uint32_t record, uint32_t count, uint32_t second) {
  vdk::guest::Enter(kCopyFrameVectors);
  const FrameCopyEntry& r = At<FrameCopyEntry>(record);
  const uint32_t source = ReferencedRecord(r.target_ref);
  if (source == 0) return;
  const FrameCopyRecord& z = At<FrameCopyRecord>(source);
  CopyVectors(r.vectors, z.vector_source, count);
  if (second != 0) CopyVectors(r.second_vectors, z.second_vector_source, count);
}
VDK_GUEST_FUNCTION(kCopyFrameVectors, CopyFrameVectors);

void ApplyFrameCopyQueue() {
  vdk::guest::Enter(kApplyFrameCopyQueue);
  ApplyQueue(true);
}
VDK_GUEST_FUNCTION(kApplyFrameCopyQueue, ApplyFrameCopyQueue);

void ApplyFrameCopyQueueShort() {
  vdk::guest::Enter(kApplyFrameCopyQueueShort);
  ApplyQueue(false);
}
VDK_GUEST_FUNCTION(kApplyFrameCopyQueueShort, ApplyFrameCopyQueueShort);

}  // namespace tavo::motion::animation
