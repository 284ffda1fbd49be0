// The transform stage's record (guest memory, big-endian): the base every buffer-rewriting stage
// (the compression stage among them) starts with. A derived stage keeps its state after it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/serialisation/statistics/serialisation_statistics_records.h"

namespace tavo::online::serialisation {

struct TransformStageRecord {
  vdk::be_u32 table;
  vdk::be_u32 bytes_in;                      // given to the forward transform, wrapping at 2^32
  vdk::be_u32 bytes_out;                     // produced by it, wrapping at 2^32
  core_runtime::CriticalSectionObject lock;  // tag kTransformStageLockTag
  RegisteredStatisticRecord statistics[2];
};
VDK_RECORD_SIZE(TransformStageRecord, 176);
VDK_RECORD_OFFSET(TransformStageRecord, lock, 12);
VDK_RECORD_OFFSET(TransformStageRecord, statistics, 32);

inline constexpr uint32_t kTransformStageLockTag = 0x20000000;

// An object whose second word is the transform (a stage, cipher or hasher) it works through: a
// protected text value, and the owner a transformed text is stored for.
struct TransformUserRecord {
  vdk::be_u32 table;
  vdk::be_u32 transform;
};
VDK_RECORD_SIZE(TransformUserRecord, 8);

// Method slots of every stage.
inline constexpr uint32_t kTransformStageForwardSlot = 1;  // (stage, input, output) -> result
inline constexpr uint32_t kTransformStageReverseSlot = 2;  // (stage, input, output) -> result

}  // namespace tavo::online::serialisation
