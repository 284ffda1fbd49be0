// The transform stage's life cycle and its in-place application of either transform.
#include "online/serialisation/codecs/transform_stage.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/statistics/registered_statistics.h"
#include "online/serialisation/codecs/serialisation_transform_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// Only the destructor is filled in. Rewrite calls slot 1 or 2 through the stage's table, so a
// derived constructor must install its own table before the stage is applied or reverted.
constexpr std::array<uint32_t, 3> kStageSlots{kTransformStageDeletingDestructorEntry.kAddress, 0,
                                              0};
constinit const foundation::FrameworkClass kStageClass{"TransformStage", kStageSlots};

// These names have static storage, so their addresses stay valid for as long as a statistic may
// refer to them.
constinit const foundation::FrameworkConstantText kBytesInName{"transform stage bytes in"};
constinit const foundation::FrameworkConstantText kBytesOutName{"transform stage bytes out"};

constexpr uint32_t kRevertScratchCapacity = 1024;

uint32_t LockOf(uint32_t stage) {
  return stage + static_cast<uint32_t>(offsetof(TransformStageRecord, lock));
}

// The first statistic starts at offset 32 and each takes 72 bytes of the 176-byte record, so index
// 1 gives stage + 104.
uint32_t StatisticOf(uint32_t stage, uint32_t index) {
  return stage + static_cast<uint32_t>(offsetof(TransformStageRecord, statistics)) +
         index * static_cast<uint32_t>(sizeof(RegisteredStatisticRecord));
}

// The transform in `slot` from the buffer into a temporary of `capacity`, then the buffer made
// a copy of the product; `count` adds both sizes to the stage's counters. Under the stage's lock.
uint32_t Rewrite(uint32_t stage, uint32_t buffer, uint32_t slot, uint32_t capacity, bool count) {
  // The lock is taken and released by hand, not by a scope object. An early return added before
  // the unlock below would leave the stage locked.
  core_runtime::FrameworkLock(LockOf(stage));
  vdk::guest::StackLocal<foundation::PooledBufferView> product;
  shared_objects::PooledBufferCreate(product.address(), capacity);
  const uint32_t result = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
      slot, stage, buffer, product.address());
  // Both sizes must be read before the assignment below, which gives the buffer the product's
  // size. When 1,000 bytes become 300, bytes_in grows by 1,000 and bytes_out by 300; read later,
  // both would grow by 300.
  const uint32_t given = foundation::PooledBufferSize(buffer);
  const uint32_t produced = foundation::PooledBufferSize(product.address());
  if (count) {
    TransformStageRecord& record = At<TransformStageRecord>(stage);
    // Unsigned addition wraps: 0xFFFFFFF0 plus 0x20 leaves 0x10. The stage's lock keeps two
    // concurrent rewrites from losing one of the updates.
    record.bytes_in = record.bytes_in + given;
    record.bytes_out = record.bytes_out + produced;
  }
  shared_objects::PooledBufferAssign(buffer, product.address());
  shared_objects::PooledBufferDestroy(product.address());
  core_runtime::FrameworkUnlock(LockOf(stage));
  return result;
}

}  // namespace

uint32_t TransformStageTable() {
  return kStageClass.Table();
}

// The table written here is the base's, so a derived constructor must store its own after this
// call and not before it.
uint32_t TransformStageInit(uint32_t stage) {
  vdk::guest::Enter<"TransformStageInit">();
  TransformStageRecord& record = At<TransformStageRecord>(stage);
  record.table = TransformStageTable();
  core_runtime::CriticalSectionObjectInit(LockOf(stage), kTransformStageLockTag);
  RegisteredStatisticInit(StatisticOf(stage, 0), kBytesInName.Address(), 0);
  RegisteredStatisticInit(StatisticOf(stage, 1), kBytesOutName.Address(), 0);
  record.bytes_in = 0;
  record.bytes_out = 0;
  return stage;
}

void TransformStageDestroy(uint32_t stage) {
  vdk::guest::Enter<"TransformStageDestroy">();
  // Restores the base table so that the derived transforms are out of reach while the statistics
  // and the lock go away.
  At<TransformStageRecord>(stage).table = TransformStageTable();
  RegisteredStatisticDestroy(StatisticOf(stage, 1));
  RegisteredStatisticDestroy(StatisticOf(stage, 0));
  core_runtime::CriticalSectionRelease(LockOf(stage));
}

uint32_t TransformStageDeletingDestructor(uint32_t stage, uint32_t flags) {
  vdk::guest::Enter(kTransformStageDeletingDestructorEntry);
  TransformStageDestroy(stage);
  // Without this flag the storage stays with its owner. With it, the returned address is only a
  // value and must not be read through.
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(stage, core_runtime::AllocationCategory::kObject);
  }
  return stage;
}
VDK_GUEST_FUNCTION(kTransformStageDeletingDestructorEntry, TransformStageDeletingDestructor);

uint32_t TransformStageApply(uint32_t stage, uint32_t buffer) {
  vdk::guest::Enter<"TransformStageApply">();
  return Rewrite(stage, buffer, kTransformStageForwardSlot,
                 foundation::PooledBufferCapacity(buffer), true);
}

// Passing false for the count keeps bytes_in and bytes_out a measure of forward work alone; a
// buffer applied and then reverted is counted once.
uint32_t TransformStageRevert(uint32_t stage, uint32_t buffer) {
  vdk::guest::Enter<"TransformStageRevert">();
  return Rewrite(stage, buffer, kTransformStageReverseSlot, kRevertScratchCapacity, false);
}

}  // namespace tavo::online::serialisation
