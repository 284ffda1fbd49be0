// GrowableBuffer storage: allocation, append, prepend and growth.
#include "online/strings/text/growable_buffer.h"

#include <algorithm>
#include <array>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/text/memory.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/memory/strings_memory_methods.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::strings {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// Keeps a byte block in guest memory whose positions live in the buffer record, so the functions
// take guest addresses and hold no state of their own between calls. Appends and prepends write
// into free room where it suffices and otherwise go through GrowStorage, which allocates a block,
// appends the old bytes to it and then releases the old one. Append and GrowStorage therefore call
// each other. GrowableBufferInit or GrowableBufferCopy has to run first, because the other
// operations read the positions and headroom that those two set.
constexpr uint32_t kDefaultCapacity = 1024;

constexpr std::array<uint32_t, 3> kGrowableBufferSlots{
    kGrowableBufferDeleteEntry.kAddress, foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kGrowableBufferClass{"GrowableBuffer",
                                                                kGrowableBufferSlots};

// The positions in their order: storage <= start <= end <= storage end. A buffer whose positions
// are not is damaged: it is neither written nor grown (its free room and its data would be
// computed from wrapped differences).
bool PositionsInOrder(uint32_t buffer) {
  const auto& b = At<GrowableBuffer>(buffer);
  const uint32_t storage = b.storage;
  const uint32_t start = b.data_start;
  const uint32_t end = b.data_end;
  return storage <= start && start <= end && end <= b.storage_end;
}

// A buffer's data as its positions give it: empty unless storage <= start <= end <= storage end.
struct DataRange {
  uint32_t start = 0;
  uint32_t count = 0;
};
// Each position is loaded once into a local, so the range returned is exactly the one that was
// checked.
DataRange DataOf(uint32_t buffer) {
  const auto& b = At<GrowableBuffer>(buffer);
  const uint32_t storage = b.storage;
  const uint32_t start = b.data_start;
  const uint32_t end = b.data_end;
  const uint32_t storage_end = b.storage_end;
  if (storage > start || start > end || end > storage_end) return {};
  return {start, end - start};
}

// New storage sized for `needed` bytes, holding the prefix and then the old data; false, with
// the buffer unchanged, when it cannot grow (a size beyond 32 bits, no block).
bool GrowStorage(uint32_t buffer, uint32_t needed, uint32_t prefix, uint32_t prefix_count) {
  if (!PositionsInOrder(buffer)) return false;
  auto& b = At<GrowableBuffer>(buffer);
  // Kept in locals because GrowableBufferAllocate overwrites these fields with the positions of
  // the new block.
  const uint32_t old_storage = b.storage;
  const uint32_t old_start = b.data_start;
  const uint32_t old_end = b.data_end;
  // Half the capacity, at least 1: a buffer without storage or of 1 byte still grows.
  const uint32_t half = std::max<uint32_t>((b.storage_end - old_storage) / 2, 1);
  // Strictly above `needed`: capacity 1024 gives steps of 512, so 1100 needed bytes give 512 * 3 =
  // 1536. The product is formed in 64 bits so that the next check can see an overflow.
  const uint64_t capacity = uint64_t{half} * (needed / half + 1);
  if (capacity > 0xFFFFFFFFu) return false;
  if (!GrowableBufferAllocate(buffer, static_cast<uint32_t>(capacity))) return false;
  // The new block is empty at this point, so appending the prefix first puts it in front of the
  // old data.
  if (prefix != 0) GrowableBufferAppend(buffer, prefix, prefix_count);
  GrowableBufferAppend(buffer, old_start, old_end - old_start);
  // Released last, because the appends above still read the old data from this block, and also the
  // prefix when it comes from the same buffer.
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
  // Zero positions are in order and describe an empty buffer. That is what remains if the
  // allocation below is refused, and a later append then grows from capacity 0.
  b.storage = 0;
  b.data_start = 0;
  b.data_end = 0;
  b.storage_end = 0;
  // Must be set before GrowableBufferAllocate, which reads it. Capacity 0 with headroom 2000 gives
  // 1024 for both, so the data starts at the end of the storage and the first append has to grow.
  b.headroom = headroom > size ? size : headroom;
  GrowableBufferAllocate(buffer, size);
  return buffer;
}

void GrowableBufferRelease(uint32_t buffer) {
  vdk::guest::Enter<"GrowableBufferRelease">();
  auto& b = At<GrowableBuffer>(buffer);
  if (b.storage != 0) core_runtime::FrameworkRelease(b.storage, AllocationCategory::kSized);
  // With the positions cleared a second call does nothing. The headroom is kept and applies to the
  // next block.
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
  // The cap keeps the start inside the block: headroom 16 with capacity 10 puts start and end at
  // offset 10, with no room behind them.
  const uint32_t start = storage + (headroom < capacity ? headroom : capacity);
  b.storage = storage;
  b.storage_end = storage + capacity;
  b.data_start = start;
  b.data_end = start;
  return true;
}

void GrowableBufferAppend(uint32_t buffer, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"GrowableBufferAppend">();
  if (count == 0 || !PositionsInOrder(buffer)) return;
  auto& b = At<GrowableBuffer>(buffer);
  std::vector<uint8_t> held;  // bytes of the buffer's own storage, which growth releases
  // One growth may not be enough, since the new block sets the headroom aside again. With capacity
  // 32, headroom 16 and data filling all 32 bytes, appending 8 needs 40 and gets 48; the data then
  // ends at 48, so a second round needs 56 and gets 72.
  while (b.storage_end - b.data_end < count) {
    const uint64_t needed = uint64_t{b.data_end - b.storage} + count;
    if (needed > 0xFFFFFFFFu) return;
    const uint32_t storage = b.storage;
    // One unsigned comparison covers both bounds: a source below the storage wraps to a large
    // difference. The copy is made once, before the first growth releases the block.
    if (held.empty() && source - storage < b.storage_end - storage) {
      held.resize(count);
      for (uint32_t i = 0; i < count; ++i)
        held[i] = foundation::text::LoadByte(source + i);
    }
    if (!GrowStorage(buffer, static_cast<uint32_t>(needed), 0, 0)) return;
  }
  // Read after the loop, because growth moves the data to another block.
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
  if (count == 0 || !PositionsInOrder(buffer)) return;
  auto& b = At<GrowableBuffer>(buffer);
  // The room in front includes whatever earlier prepends left of the headroom. Memmove allows the
  // source to overlap the destination.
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

uint32_t GrowableBufferTable() {
  return kGrowableBufferClass.Table();
}

uint32_t GrowableBufferCopy(uint32_t buffer, uint32_t other) {
  vdk::guest::Enter<"GrowableBufferCopy">();
  const auto& o = At<GrowableBuffer>(other);
  const uint32_t capacity = o.storage_end - o.storage;
  // Taken before the fields are reset below. For a self-copy the reset wipes the source's
  // positions too, hence the empty range.
  const DataRange data = buffer == other ? DataRange{} : DataOf(other);
  auto& b = At<GrowableBuffer>(buffer);
  b.table = kGrowableBufferClass.Table();
  b.reference_count = 1;
  b.storage = 0;
  b.data_start = 0;
  b.data_end = 0;
  b.storage_end = 0;
  b.headroom = 0;
  // With headroom 0 the data fits without growing: 48 bytes behind a headroom of 16 in a 64-byte
  // block become 48 bytes at the front with 16 free. If this block is refused, the append makes
  // its own attempt with count + 1 bytes.
  GrowableBufferAllocate(buffer, o.storage > o.storage_end ? 0 : capacity);
  if (data.count != 0) GrowableBufferAppend(buffer, data.start, data.count);
  return buffer;
}

uint32_t GrowableBufferAssign(uint32_t buffer, uint32_t other) {
  vdk::guest::Enter<"GrowableBufferAssign">();
  // Without this return the data would be emptied below before it could be read.
  if (buffer == other) return buffer;
  auto& b = At<GrowableBuffer>(buffer);
  const uint32_t capacity = b.storage_end - b.storage;
  const uint32_t start = b.storage + std::min<uint32_t>(b.headroom, capacity);
  // The old data is dropped before the append, so if growth is refused the buffer ends up empty.
  b.data_start = start;
  b.data_end = start;
  const DataRange data = DataOf(other);
  GrowableBufferAppend(buffer, data.start, data.count);
  return buffer;
}

void GrowableBufferAppendRange(uint32_t buffer, uint32_t first, uint32_t last) {
  vdk::guest::Enter<"GrowableBufferAppendRange">();
  const uint32_t begin = At<vdk::be_u32>(first);
  const uint32_t end = At<vdk::be_u32>(last);
  if (end > begin) GrowableBufferAppend(buffer, begin, end - begin);
}

void GrowableBufferDestruct(uint32_t buffer) {
  vdk::guest::Enter<"GrowableBufferDestruct">();
  // Comes before the base's destructor and the freeing of the object, since the storage address is
  // held in the object itself.
  GrowableBufferRelease(buffer);
  foundation::RefCountedDestroy(buffer);
}

uint32_t GrowableBufferDelete(uint32_t buffer, uint32_t flags) {
  vdk::guest::Enter(kGrowableBufferDeleteEntry);
  GrowableBufferDestruct(buffer);
  return DeletePlainObject(buffer, flags);
}
VDK_GUEST_FUNCTION(kGrowableBufferDeleteEntry, GrowableBufferDelete);

uint32_t GrowableBufferSize(uint32_t buffer) {
  const auto& b = At<GrowableBuffer>(buffer);
  return b.data_end - b.data_start;
}

// Counts the room in front as well: capacity 64 with headroom 16 takes 48 appended bytes before it
// grows.
uint32_t GrowableBufferCapacity(uint32_t buffer) {
  const auto& b = At<GrowableBuffer>(buffer);
  return b.storage_end - b.storage;
}

}  // namespace tavo::online::strings
