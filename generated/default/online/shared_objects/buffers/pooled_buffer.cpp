// The pooled byte buffer: construction (from hexadecimal text too), copy, storage replacement,
// destruction and the storage rule's give-back.
#include "online/shared_objects/buffers/pooled_buffer.h"

#include <algorithm>
#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/logging.h>

#include "online/collections/fixed_block_pools.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/text/hex_base64.h"
#include "online/shared_objects/buffers/hex_dump.h"
#include "online/shared_objects/buffers/pooled_allocation.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"
#include "online/strings/text/strings_text_records.h"
#include "online/foundation/text/c_string.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 3> kPooledBufferSlots{kPooledBufferDeletingDestroyEntry.kAddress,
                                                     foundation::kRefCountedAddRefEntry.kAddress,
                                                     foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kPooledBufferClass{"PooledBuffer", kPooledBufferSlots};

// The five fields of a new buffer; storage by the rule for `capacity`, a sound empty buffer
// (logged) when none can be had. True when the buffer holds the capacity asked for.
bool Build(uint32_t buffer, uint32_t capacity) {
  const uint32_t data = PooledBufferAllocStorage(capacity);
  const bool held = capacity == 0 || data != 0;
  if (!held) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "pooled buffer {:#010x}: no storage for a capacity of {}", buffer, capacity);
  }
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  record.base.table = PooledBufferTable();
  record.base.count = 1;
  record.data = data;
  record.size = 0;
  record.capacity = held ? capacity : 0;
  return held;
}

// True when `data` may be storage the rule made for `capacity`: none for capacity 0, a whole
// 1,024-byte block in guest memory up to 1,024 (the pool itself refuses a give-back of anything
// but one of its blocks that is out), else `capacity` bytes in guest memory behind an allocator
// header that names the release hook in force or the C runtime's free, and for the latter a live
// heap block that holds them (a block made under an earlier hook is forgotten, never misfreed).
// Null data with a capacity is a damaged record that holds nothing and gives nothing back.
bool StorageMayBe(uint32_t data, uint32_t capacity) {
  if (data == 0) return true;
  if (capacity == 0) return false;
  if (capacity <= kLargestPooledStorage) return vdk::guest::HoldsBytes(data, kLargestPooledStorage);
  const uint32_t header = core_runtime::GetAllocationHeaderSize();
  if (data < header || !vdk::guest::HoldsBytes(data - header, uint64_t{header} + capacity))
    return false;
  const uint32_t block = data - header;
  const uint32_t release = At<vdk::be_u32>(block);
  if (release != 0) return release == core_runtime::FrameworkReleaseHook();
  const vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  return heap == nullptr || uint64_t{heap->Size(block)} >= uint64_t{header} + capacity;
}

}  // namespace

uint32_t PooledBufferTable() {
  return kPooledBufferClass.Table();
}

uint32_t PooledBufferObjectAlloc() {
  vdk::guest::Enter<"PooledBufferObjectAlloc">();
  return collections::BlockPoolAlloc20(collections::PooledBufferObjectPool());
}

void PooledBufferObjectFree(uint32_t block) {
  vdk::guest::Enter<"PooledBufferObjectFree">();
  if (block == 0) return;
  collections::BlockPoolFree20(collections::PooledBufferObjectPool(), block);
}

void PooledBufferStorageRelease(uint32_t data, uint32_t capacity) {
  vdk::guest::Enter<"PooledBufferStorageRelease">();
  if (data == 0) return;
  if (capacity > kLargestPooledStorage) {
    core_runtime::FrameworkRelease(data, core_runtime::AllocationCategory::kSized);
    return;
  }
  collections::BlockPoolFree1024(collections::PooledBufferStoragePool(), data);
}

uint32_t DumpHeldBuffer(uint32_t holder, uint32_t destination) {
  vdk::guest::Enter<"DumpHeldBuffer">();
  const uint32_t buffer = At<vdk::be_u32>(holder + 4);
  if (!vdk::guest::Holds<PooledBufferRecord>(buffer)) return HexDumpBytes(destination, 0, 0);
  const uint32_t size = foundation::PooledBufferSize(buffer);
  return HexDumpBytes(destination, At<PooledBufferRecord>(buffer).data, size);
}

uint32_t PooledBufferCreate(uint32_t buffer, uint32_t capacity) {
  vdk::guest::Enter<"PooledBufferCreate">();
  Build(buffer, capacity);
  return buffer;
}

uint32_t PooledBufferFromHexText(uint32_t buffer, uint32_t text) {
  vdk::guest::Enter<"PooledBufferFromHexText">();
  const uint32_t chars = At<strings::FrameworkString>(text).chars;
  const uint32_t length = chars == 0 ? 0 : foundation::HeldTextLength(chars);
  const uint32_t count = length / 2;  // an odd last character is ignored
  if (Build(buffer, count) && count != 0) {
    foundation::HexToBytesN(chars, At<PooledBufferRecord>(buffer).data, count);
    At<PooledBufferRecord>(buffer).size = count;
  }
  return buffer;
}

bool PooledBufferCopy(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"PooledBufferCopy">();
  if (target == source) return true;
  // The source's fields are read before the target is written (the two never overlap in sound
  // use, and a faulty caller's overlap must not change what is copied).
  const PooledBufferRecord& from = At<PooledBufferRecord>(source);
  const uint32_t capacity = from.capacity;
  const uint32_t data = from.data;
  // The valid bytes are the first min(size, capacity); a null source has none.
  const uint32_t count = data == 0 ? 0 : std::min<uint32_t>(from.size, capacity);
  if (count != 0 && !vdk::guest::HoldsBytes(data, count)) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "pooled buffer {:#010x}: {} bytes at {:#010x} lie outside guest memory", source,
                  count, data);
    Build(target, 0);
    return false;
  }
  if (!Build(target, capacity)) return false;
  PooledBufferRecord& to = At<PooledBufferRecord>(target);
  if (count != 0) vdk::crt::Memcpy(to.data, data, count);
  to.size = count;
  return true;
}

void PooledBufferDestroy(uint32_t buffer) {
  vdk::guest::Enter<"PooledBufferDestroy">();
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  record.base.table = PooledBufferTable();
  PooledBufferStorageRelease(record.data, record.capacity);
  record.data = 0;
  record.capacity = 0;
  foundation::RefCountedDestroy(buffer);
}

bool PooledBufferSetCapacity(uint32_t buffer, uint32_t capacity) {
  vdk::guest::Enter<"PooledBufferSetCapacity">();
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  const uint32_t old_capacity = record.capacity;
  if (capacity == old_capacity) return true;
  uint32_t old_data = record.data;
  // A data word the rule could not have made for the capacity is neither read nor given back.
  if (!StorageMayBe(old_data, old_capacity)) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "pooled buffer {:#010x}: data {:#010x} is no storage of a capacity of {}; "
                  "forgotten", buffer, old_data, old_capacity);
    old_data = 0;
  }
  const uint32_t data = PooledBufferAllocStorage(capacity);
  if (capacity != 0 && data == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "pooled buffer {:#010x}: no storage for a capacity of {}", buffer, capacity);
    return false;
  }
  // The leading bytes of the old storage move, whatever the size says; storage that does not lie
  // in guest memory has nothing to give.
  const uint32_t kept = std::min(old_capacity, capacity);
  if (data != 0 && kept != 0 && vdk::guest::HoldsBytes(old_data, kept)) {
    vdk::crt::Memcpy(data, old_data, kept);
  }
  PooledBufferStorageRelease(old_data, old_capacity);
  record.data = data;
  record.capacity = capacity;
  return true;
}

uint32_t PooledBufferDeletingDestroy(uint32_t buffer, uint32_t flags) {
  vdk::guest::Enter<"PooledBufferDeletingDestroy">();
  PooledBufferDestroy(buffer);
  if ((flags & foundation::kDeleteStorage) != 0) PooledBufferObjectFree(buffer);
  return buffer;
}
VDK_GUEST_FUNCTION(kPooledBufferDeletingDestroyEntry, PooledBufferDeletingDestroy);

}  // namespace tavo::online::shared_objects
