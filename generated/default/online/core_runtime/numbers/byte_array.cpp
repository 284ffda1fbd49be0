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

// The order is the guest's virtual call order: deleting destructor, AddRef, Release. Callers reach
// these by slot number, so the entries must not be rearranged.
constexpr std::array<uint32_t, 3> kByteArraySlots{kByteArrayDeletingDestroyEntry.kAddress,
                                                  foundation::kRefCountedAddRefEntry.kAddress,
                                                  foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kByteArrayClass{"ByteArray", kByteArraySlots};

// Whether the storage words can be trusted: no storage, or a block [first, end) in guest memory.
bool StorageSound(const ByteArrayRecord& record) {
  // A first of 0 passes whatever the end word holds. Otherwise the block must not be empty: first
  // 0x1000 with end 0x1000 is refused, with end 0x1010 it needs 16 bytes of guest memory.
  const uint32_t first = record.first;
  const uint32_t end = record.storage_end;
  return first == 0 || (end > first && vdk::guest::HoldsBytes(first, end - first));
}

// Wipes and releases the array's storage; the three words are left to the caller. Storage words
// that cannot be trusted name no block of ours: forgotten, not given back.
void ReleaseStorage(const ByteArrayRecord& record) {
  const uint32_t first = record.first;
  if (first == 0) return;
  // This check has to come before the wipe, which would otherwise write zeros over whatever range
  // the damaged words describe.
  if (!StorageSound(record)) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "byte array storage {:#010x}..{:#010x} forgotten",
                  first, static_cast<uint32_t>(record.storage_end));
    return;
  }
  // The wipe runs to the storage end, not to last, so spare bytes behind a shortened array are
  // cleared too.
  vdk::crt::Memset(first, 0, record.storage_end - first);
  FrameworkRelease(first, AllocationCategory::kContainer);
}

// Hexadecimal texts are read no further than this many characters.
constexpr uint32_t kLongestHexText = 1u << 24;

// The characters of the C text at `text` before its terminator, counted no further than guest
// memory holds them.
uint32_t BoundedTextLength(uint32_t text) {
  uint32_t length = 0;
  // Memory is tested one byte ahead of each read, so a text without a terminator stops at the edge
  // of guest memory. The cap of 16777216 characters limits a hex text to 8388608 bytes.
  while (length < kLongestHexText && vdk::guest::HoldsBytes(text + length, 1) &&
         At<vdk::be_u8>(text + length) != 0) {
    ++length;
  }
  return length;
}

uint32_t HexNibble(uint8_t c) {
  // '7' is 55 and gives 55 - 48 = 7; 'f' is 102 and gives 102 - 87 = 15. Letters must be lower
  // case to give their hexadecimal value.
  return c >= '0' && c <= '9' ? c - 48u : c - 87u;
}

}  // namespace

uint32_t ByteArrayTable() {
  return kByteArrayClass.Table();
}

uint32_t ByteArrayData(uint32_t array) {
  vdk::guest::Enter<"ByteArrayData">();
  const ByteArrayRecord& record = At<ByteArrayRecord>(array);
  // Comparing first with last, not with 0, also covers an array resized to 0 bytes: it still owns
  // storage, but 0 is returned.
  return record.first == record.last ? 0u : static_cast<uint32_t>(record.first);
}

// The words are overwritten without a look at their old values, so this is for raw memory or a
// destroyed array. On a live array it would lose the storage unwiped.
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
  // The result can be ignored because the array was made empty first: a refused assignment leaves
  // it that way.
  ByteArrayAssign(out, bytes, count);
  return out;
}

bool ByteArrayAssign(uint32_t array, uint32_t bytes, uint32_t count) {
  vdk::guest::Enter<"ByteArrayAssign">();
  // Everything that can fail is done before the record is touched, which is what keeps the array
  // unchanged on a false return. A count of 0 skips the test, so `bytes` may then be null.
  if (count != 0 && !vdk::guest::HoldsBytes(bytes, count)) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "byte array {:#010x}: {} bytes at {:#010x} lie outside guest memory", array,
                  count, bytes);
    return false;
  }
  // With a count of 0 this stays 0, so all three words become 0 and the array ends up without
  // storage.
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
  // The old block goes back only after the copy above, because `bytes` may point into it.
  ReleaseStorage(record);
  record.first = storage;
  record.last = storage + count;
  record.storage_end = storage + count;
  return true;
}

uint32_t ByteArrayAssign(uint32_t array, uint32_t other) {
  vdk::guest::Enter<"ByteArrayAssignArray">();
  if (array == other) return array;
  const ByteArrayRecord& source = At<ByteArrayRecord>(other);
  // This calls the overload for a byte range. The length comes from ByteArrayLength, so a source
  // whose last lies below its first is copied as empty.
  ByteArrayAssign(array, source.first, ByteArrayLength(source));
  return array;
}

uint32_t ByteArrayCopyInit(uint32_t array, uint32_t source) {
  vdk::guest::Enter<"ByteArrayCopyInit">();
  // The test must precede ByteArrayInit, which would clear the storage words of the very array to
  // be copied.
  if (array == source) return array;
  ByteArrayInit(array);
  return ByteArrayAssign(array, source);
}

uint32_t ByteArrayFromHexText(uint32_t array, uint32_t text) {
  vdk::guest::Enter<"ByteArrayFromHexText">();
  ByteArrayInit(array);
  // A null string, or one that does not lie in guest memory, is the empty text.
  const uint32_t characters = vdk::guest::Holds<vdk::be_u32>(text) ? At<vdk::be_u32>(text) : 0u;
  // Seven characters give 7 / 2 = 3 bytes, so the loop below reads characters 0 to 5, all within
  // the counted length.
  const uint32_t count = characters == 0 ? 0 : BoundedTextLength(characters) / 2;
  if (count == 0) return array;
  // The array is still empty here, so the resize allocates exactly `count` bytes; on failure it
  // returns 0 and the array stays empty.
  const uint32_t bytes = ByteArrayResize(array, count);
  if (bytes == 0) return array;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t high = HexNibble(At<vdk::be_u8>(characters + 2 * i));
    const uint32_t low = HexNibble(At<vdk::be_u8>(characters + 2 * i + 1));
    // For "3f" the high half is 3 and the low half 15: 3 << 4 | 15 = 0x3F. The cast keeps the low
    // eight bits.
    At<vdk::be_u8>(bytes + i) = static_cast<uint8_t>((high << 4) | low);
  }
  return array;
}

uint32_t ByteArrayResize(uint32_t array, uint32_t count) {
  vdk::guest::Enter<"ByteArrayResize">();
  ByteArrayRecord& record = At<ByteArrayRecord>(array);
  const uint32_t first = record.first;
  const uint32_t length = ByteArrayLength(record);
  const uint32_t end = record.storage_end;
  const uint32_t capacity = first != 0 && end >= first ? end - first : 0;
  if (!StorageSound(record)) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "byte array {:#010x}: its storage lies outside guest memory", array);
    return 0;
  }
  // The kept bytes are limited to the capacity, so a last word beyond the storage end can't make
  // the copy or the wipe run outside the block.
  const uint32_t kept = length < capacity ? length : capacity;
  // Shrinking from 10 to 4 bytes zeroes bytes 4 to 9 and keeps the block. Growing back to 8 then
  // fits in place, with bytes 4 to 7 zero.
  if (count <= capacity) {
    // In place: the dropped tail is wiped, added bytes are zero.
    if (count < kept) vdk::crt::Memset(first + count, 0, kept - count);
    if (count > kept) vdk::crt::Memset(first + kept, 0, count - kept);
    record.last = first + count;
    // An array without storage gets here only with a count of 0, so the 0 returned then is not a
    // failure.
    return first;
  }
  const uint32_t storage = FrameworkAllocate(count, AllocationCategory::kContainer);
  if (storage == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "byte array {:#010x}: no storage for {} bytes", array,
                  count);
    return 0;
  }
  // An array that had no storage keeps nothing, so there is no source address to copy from.
  if (kept != 0) vdk::crt::Memcpy(storage, first, kept);
  vdk::crt::Memset(storage + kept, 0, count - kept);
  // The record still holds the old words at this point, and the release reads them. It must
  // therefore come after the copy and before the new words are stored.
  ReleaseStorage(record);
  record.first = storage;
  record.last = storage + count;
  record.storage_end = storage + count;
  return storage;
}

void ByteArrayDestroy(uint32_t array) {
  vdk::guest::Enter<"ByteArrayDestroy">();
  ByteArrayRecord& record = At<ByteArrayRecord>(array);
  ReleaseStorage(record);
  // Cleared words make a second destroy find no storage, so the block is not released twice.
  record.first = 0;
  record.last = 0;
  record.storage_end = 0;
  foundation::RefCountedDestroy(array);
}

uint32_t ByteArrayDeletingDestroy(uint32_t array, uint32_t flags) {
  vdk::guest::Enter<"ByteArrayDeletingDestroy">();
  ByteArrayDestroy(array);
  if ((flags & foundation::kDeleteStorage) != 0) {
    // The object and its bytes are separate blocks with separate categories: kObject here,
    // kContainer for the storage. Each release must name the category its block was allocated
    // with.
    FrameworkRelease(array, AllocationCategory::kObject);
  }
  // With the delete bit set this is only the old address; the object must not be read through it.
  return array;
}
VDK_GUEST_FUNCTION(kByteArrayDeletingDestroyEntry, ByteArrayDeletingDestroy);

}  // namespace tavo::online::core_runtime
