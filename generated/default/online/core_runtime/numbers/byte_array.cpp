// The byte array's life cycle and data address.
#include "online/core_runtime/numbers/byte_array.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 3> kByteArraySlots{kByteArrayDeletingDestroyEntry.kAddress,
                                                  foundation::kRefCountedAddRefEntry.kAddress,
                                                  foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kByteArrayClass{"ByteArray", kByteArraySlots};

// Wipes and releases the array's storage; the three words are left to the caller.
void ReleaseStorage(const ByteArrayRecord& record) {
  const uint32_t first = record.first;
  if (first == 0) return;
  const uint32_t end = record.storage_end;
  if (end > first && vdk::guest::HoldsBytes(first, end - first)) {
    vdk::crt::Memset(first, 0, end - first);
  }
  FrameworkRelease(first, AllocationCategory::kContainer);
}

}  // namespace

uint32_t ByteArrayTable() {
  return kByteArrayClass.Table();
}

uint32_t ByteArrayData(uint32_t array) {
  vdk::guest::Enter<"ByteArrayData">();
  const ByteArrayRecord& record = At<ByteArrayRecord>(array);
  return record.first == record.last ? 0u : static_cast<uint32_t>(record.first);
}

uint32_t ByteArrayInit(uint32_t array) {
  vdk::guest::Enter<"ByteArrayInit">();
  ByteArrayRecord& record = At<ByteArrayRecord>(array);
  record.table = ByteArrayTable();
  record.count = 1;
  record.first = 0;
  record.last = 0;
  record.storage_end = 0;
  return array;
}

uint32_t ByteArrayFromBytes(uint32_t out, uint32_t bytes, uint32_t count) {
  vdk::guest::Enter<"ByteArrayFromBytes">();
  ByteArrayInit(out);
  ByteArrayAssign(out, bytes, count);
  return out;
}

bool ByteArrayAssign(uint32_t array, uint32_t bytes, uint32_t count) {
  vdk::guest::Enter<"ByteArrayAssign">();
  if (count != 0 && !vdk::guest::HoldsBytes(bytes, count)) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "byte array {:#010x}: {} bytes at {:#010x} lie outside guest memory", array,
                  count, bytes);
    return false;
  }
  uint32_t storage = 0;
  if (count != 0) {
    storage = FrameworkAllocate(count, AllocationCategory::kContainer);
    if (storage == 0) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "byte array {:#010x}: no storage for {} bytes", array,
                    count);
      return false;
    }
    vdk::crt::Memcpy(storage, bytes, count);
  }
  ByteArrayRecord& record = At<ByteArrayRecord>(array);
  ReleaseStorage(record);
  record.first = storage;
  record.last = storage + count;
  record.storage_end = storage + count;
  return true;
}

void ByteArrayDestroy(uint32_t array) {
  vdk::guest::Enter<"ByteArrayDestroy">();
  ByteArrayRecord& record = At<ByteArrayRecord>(array);
  ReleaseStorage(record);
  record.first = 0;
  record.last = 0;
  record.storage_end = 0;
  foundation::RefCountedDestroy(array);
}

uint32_t ByteArrayDeletingDestroy(uint32_t array, uint32_t flags) {
  vdk::guest::Enter<"ByteArrayDeletingDestroy">();
  ByteArrayDestroy(array);
  if ((flags & foundation::kDeleteStorage) != 0) {
    FrameworkRelease(array, AllocationCategory::kObject);
  }
  return array;
}
VDK_GUEST_FUNCTION(kByteArrayDeletingDestroyEntry, ByteArrayDeletingDestroy);

}  // namespace tavo::online::core_runtime
