// ContainerAllocator's storage: category-7 framework blocks and the vector growth rule.
#include "online/containers/container_allocator.h"

#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::containers {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

constexpr uint32_t kWordSize = 4;

// The elements a vector has room for: none without an array (a damaged vector whose end words
// are set while its first is 0 holds nothing and is written nowhere).
uint32_t CapacityOf(const strings::Vector& v, uint32_t element_size) {
  // A first word of 0 means no room, whatever storage_end says. Reserve and push then treat the
  // vector as empty and take fresh storage.
  const uint32_t first = v.first;
  return first == 0 ? 0 : strings::VectorElementCount(first, v.storage_end, element_size);
}

}  // namespace

uint32_t ContainerMaxCount(uint32_t element_size) {
  // For 8-byte elements the answer is 536,870,911. An element size of 0 is counted as 1, which
  // also keeps the division defined.
  return std::max<uint32_t>(0xFFFFFFFFu / std::max<uint32_t>(element_size, 1), 1);
}

uint32_t ContainerAllocate(uint32_t /*allocator*/, uint32_t count, uint32_t element_size) {
  vdk::guest::Enter<"ContainerAllocate">();
  if (count == 0) return 0;
  // Within this bound count times element size fits in 32 bits, so the multiplication below cannot
  // wrap into a block that is too small.
  if (count > ContainerMaxCount(element_size)) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "container storage of {} elements of {} bytes refused: above the largest count",
                  count, element_size);
    return 0;
  }
  return core_runtime::FrameworkAllocOrEnd(
      core_runtime::CurrentFrameworkAllocator(), count * std::max<uint32_t>(element_size, 1),
      core_runtime::kNoSourceFile, 0, static_cast<uint32_t>(AllocationCategory::kContainer));
}

uint32_t ContainerGrownCapacity(uint32_t capacity, uint32_t needed, uint32_t max_count) {
  // Computed in 64 bits because one and a half times a large capacity passes 32 bits. Capacity 10
  // with 11 needed gives 15; capacity 1 grows by 0, so the needed 2 decides.
  const uint64_t grown = uint64_t{capacity} + capacity / 2;
  return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(grown, needed), max_count));
}

bool ContainerVectorReserve(uint32_t vector, uint32_t count, uint32_t element_size) {
  vdk::guest::Enter<"ContainerVectorReserve">();
  if (element_size == 0 || count > ContainerMaxCount(element_size)) return false;
  auto& v = At<strings::Vector>(vector);
  const uint32_t first = v.first;
  const uint32_t capacity = CapacityOf(v, element_size);
  if (count <= capacity) return true;
  // The size is held to the capacity, so a last word beyond the storage's end does not make the
  // copy read past the old array.
  const uint32_t size =
      std::min(strings::VectorElementCount(first, v.last, element_size), capacity);
  // The new storage is taken before the old is given up; on a refusal the vector still has its
  // three words and its elements.
  const uint32_t storage = ContainerAllocate(0, count, element_size);
  if (storage == 0) return false;
  // Must come before the old array is released. An empty vector may have no array at all, so
  // nothing is copied then.
  if (size != 0) vdk::crt::Memmove(storage, first, size * element_size);
  strings::ContainerDeallocate(0, first);
  v.first = storage;
  v.last = storage + size * element_size;
  v.storage_end = storage + count * element_size;
  return true;
}

bool ContainerVectorPushBack32(uint32_t vector, uint32_t value) {
  vdk::guest::Enter<"ContainerVectorPushBack32">();
  auto& v = At<strings::Vector>(vector);
  const uint32_t max_count = ContainerMaxCount(kWordSize);
  const uint32_t capacity = CapacityOf(v, kWordSize);
  const uint32_t size = std::min(strings::VectorElementCount(v.first, v.last, kWordSize), capacity);
  // Tested before growing: below the limit, size + 1 does not exceed max_count, and the grown
  // capacity always has room for the new value.
  if (size >= max_count) return false;
  if (size == capacity &&
      !ContainerVectorReserve(vector, ContainerGrownCapacity(capacity, size + 1, max_count),
                              kWordSize))
    return false;
  // The first word is read again here because the reserve may have moved the array. The place
  // comes from the size held to the capacity, not from the old last word.
  const uint32_t last = v.first + size * kWordSize;
  At<vdk::be_u32>(last) = value;
  v.last = last + kWordSize;
  return true;
}

void ContainerVectorRelease(uint32_t vector) {
  vdk::guest::Enter<"ContainerVectorRelease">();
  auto& v = At<strings::Vector>(vector);
  if (v.first != 0) strings::ContainerDeallocate(0, v.first);
  // With first at 0 a second release finds no array to give back, and a later push starts again
  // from an empty vector.
  v.first = 0;
  v.last = 0;
  v.storage_end = 0;
}

}  // namespace tavo::online::containers
