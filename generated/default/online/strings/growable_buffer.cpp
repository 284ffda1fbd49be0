// GrowableBuffer storage: allocation, append, prepend and growth.
#include "online/strings/growable_buffer.h"

#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/text/memory.h"
#include "online/strings/strings_text_records.h"

namespace tavo::online::strings {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// Keeps a buffer's bytes in one block of guest memory laid out as front room, data and free room,
// with four pointers marking the borders. Appending writes at data_end and prepending moves
// data_start down; when the room is short, both go through GrowStorage, which takes a larger
// block, re-appends the bytes there and releases the old block. Growth moves the data, so an
// address into the storage holds only until the next call that may grow it. Append and prepend
// return nothing, so a caller can notice dropped bytes only through GrowableBufferSize.
constexpr uint32_t kDefaultCapacity = 1024;

// New storage sized for `needed` bytes, holding the prefix and then the old data; false, with
// the buffer unchanged, when it cannot grow (capacity below 2, a size beyond 32 bits, no block).
bool GrowStorage(uint32_t buffer, uint32_t needed, uint32_t prefix, uint32_t prefix_count) {
  auto& b = At<GrowableBuffer>(buffer);
  // The old pointers are copied out first because GrowableBufferAllocate overwrites these fields.
  const uint32_t old_storage = b.storage;
  const uint32_t old_start = b.data_start;
  const uint32_t old_end = b.data_end;
  const uint32_t half = (b.storage_end - old_storage) / 2;
  // Also keeps the division below from dividing by zero. A released buffer has capacity 0 and so
  // cannot grow again.
  if (half == 0) return false;
  // The result is strictly above `needed`: with capacity 1024 and needed 1100, half is 512 and 512
  // * (2 + 1) gives 1536.
  const uint64_t capacity = uint64_t{half} * (needed / half + 1);
  if (capacity > 0xFFFFFFFFu) return false;
  if (!GrowableBufferAllocate(buffer, static_cast<uint32_t>(capacity))) return false;
  if (prefix != 0) GrowableBufferAppend(buffer, prefix, prefix_count);
  GrowableBufferAppend(buffer, old_start, old_end - old_start);
  // Released last, because the old data, and possibly the prefix, are read from this block.
  core_runtime::FrameworkRelease(old_storage, AllocationCategory::kSized);
  return true;
}

}  // namespace

uint32_t GrowableBufferInit(uint32_t buffer, uint32_t table, uint32_t capacity, uint32_t headroom) {
  vdk::guest::Enter<"GrowableBufferInit">();
  auto& b = At<GrowableBuffer>(buffer);
  const uint32_t size = capacity == 0 ? kDefaultCapacity : capacity;
  b.table = table;
  b.reference_count = 1;
  // Cleared before the allocation, so a refused block leaves an empty buffer of capacity 0.
  b.storage = 0;
  b.data_start = 0;
  b.data_end = 0;
  b.storage_end = 0;
  b.headroom = headroom > size ? size : headroom;
  GrowableBufferAllocate(buffer, size);
  return buffer;
}

void GrowableBufferRelease(uint32_t buffer) {
  vdk::guest::Enter<"GrowableBufferRelease">();
  auto& b = At<GrowableBuffer>(buffer);
  if (b.storage != 0) core_runtime::FrameworkRelease(b.storage, AllocationCategory::kSized);
  b.storage = 0;
  b.data_start = 0;
  b.data_end = 0;
  b.storage_end = 0;
}

bool GrowableBufferAllocate(uint32_t buffer, uint32_t capacity) {
  vdk::guest::Enter<"GrowableBufferAllocate">();
  const uint32_t storage = core_runtime::FrameworkAllocate(capacity, AllocationCategory::kSized);
  if (storage == 0) return false;
  auto& b = At<GrowableBuffer>(buffer);
  const uint32_t headroom = b.headroom;
  // Clamped again because a direct caller may pass a capacity smaller than the headroom; the data
  // then starts at storage_end.
  const uint32_t start = storage + (headroom < capacity ? headroom : capacity);
  b.storage = storage;
  b.storage_end = storage + capacity;
  b.data_start = start;
  b.data_end = start;
  return true;
}

void GrowableBufferAppend(uint32_t buffer, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"GrowableBufferAppend">();
  if (count == 0) return;
  auto& b = At<GrowableBuffer>(buffer);
  std::vector<uint8_t> held;  // bytes of the buffer's own storage, which growth releases
  // One growth may not be enough, since the data is put back behind the full headroom. With
  // capacity 100, headroom 50 and data filling all 100 bytes, appending 1 grows to 150, which the
  // moved data fills exactly; the second pass grows to 225.
  while (b.storage_end - b.data_end < count) {
    const uint64_t needed = uint64_t{b.data_end - b.storage} + count;
    if (needed > 0xFFFFFFFFu) return;
    const uint32_t storage = b.storage;
    // The unsigned difference wraps for a source below the storage, so one comparison tests both
    // ends of the range.
    if (held.empty() && source - storage < b.storage_end - storage) {
      held.resize(count);
      for (uint32_t i = 0; i < count; ++i)
        held[i] = foundation::text::LoadByte(source + i);
    }
    if (!GrowStorage(buffer, static_cast<uint32_t>(needed), 0, 0)) return;
  }
  const uint32_t end = b.data_end;
  if (held.empty()) {
    vdk::crt::Memmove(end, source, count);
  } else {
    for (uint32_t i = 0; i < count; ++i)
      foundation::text::StoreByte(end + i, held[i]);
  }
  b.data_end = end + count;
}

void GrowableBufferPrepend(uint32_t buffer, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"GrowableBufferPrepend">();
  if (count == 0) return;
  auto& b = At<GrowableBuffer>(buffer);
  // With 16 bytes of front room, prepending 4 leaves the data starting at offset 12; the existing
  // data does not move.
  if (count <= b.data_start - b.storage) {
    b.data_start = b.data_start - count;
    vdk::crt::Memmove(b.data_start, source, count);
    return;
  }
  const uint64_t needed = uint64_t{b.data_end - b.storage} + count;
  if (needed > 0xFFFFFFFFu) return;
  GrowStorage(buffer, static_cast<uint32_t>(needed), source, count);
}

void GrowableBufferGrow(uint32_t buffer, uint32_t needed, uint32_t prefix, uint32_t prefix_count) {
  vdk::guest::Enter<"GrowableBufferGrow">();
  GrowStorage(buffer, needed, prefix, prefix_count);
}

uint32_t GrowableBufferSize(uint32_t buffer) {
  const auto& b = At<GrowableBuffer>(buffer);
  return b.data_end - b.data_start;
}

uint32_t GrowableBufferCapacity(uint32_t buffer) {
  const auto& b = At<GrowableBuffer>(buffer);
  return b.storage_end - b.storage;
}

}  // namespace tavo::online::strings
