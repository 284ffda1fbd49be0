// Small lock- and container-holding classes: the locked push, the byte vector write, the name
// trace and the number text.
#include "online/shared_objects/classes/small_locked_classes.h"

#include <algorithm>
#include <cstddef>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/text_records.h"
#include "online/shared_objects/classes/shared_objects_small_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// Kept as a framework constant because the builder takes the text by guest address, which a host
// string literal does not have.
constinit const foundation::FrameworkConstantText kLiteral{kNumberTextLiteral};

}  // namespace

// The list is a ring closed by its head node, and insertion goes before a given position. Pushing
// 7 onto 5, 6 gives 7, 5, 6 before head.next and 5, 6, 7 before the head; on an empty ring both
// positions are the head.
void LockedWordListPush(uint32_t list, uint32_t value, uint8_t at_front) {
  vdk::guest::Enter<"LockedWordListPush">();
  core_runtime::FrameworkScopedLock lock(list +
                                         static_cast<uint32_t>(offsetof(LockedWordList, lock)));
  const uint32_t words = list + static_cast<uint32_t>(offsetof(LockedWordList, list));
  const uint32_t head = At<strings::LinkedList>(words).head;
  if (head == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "locked word list {:#x}: no head node", list);
    return;
  }
  const uint32_t position = at_front != 0 ? static_cast<uint32_t>(At<strings::ListNode>(head).next)
                                          : head;
  // The insert copies 4 bytes from a guest address, so the value first needs a big-endian home in
  // guest memory.
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = value;
  if (collections::ContainerListInsert(words, position, element.address(), 4) == 0)
    VDK_LOG_ERROR(foundation::OnlineLog(), "locked word list {:#x}: value not inserted", list);
}

// A count of 0 can still lengthen the vector: offset 10 on a 4-byte vector makes it 10 bytes long
// and returns 0, the same result as a refusal.
uint32_t ByteVectorWrite(uint32_t object, uint32_t offset, uint32_t count, uint32_t source) {
  vdk::guest::Enter<"ByteVectorWrite">();
  // Summed in 64 bits so that it cannot wrap: offset 0xFFFFFFFF with count 2 would come out as 1
  // in 32 bits and pass the limit.
  const uint64_t needed = uint64_t{offset} + count;
  if (needed > kMaxByteVectorSize || (count != 0 && !vdk::guest::HoldsBytes(source, count))) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "byte vector {:#x}: write of {} bytes at {} refused", object, count, offset);
    return 0;
  }
  const uint32_t vector = object + static_cast<uint32_t>(offsetof(ByteVectorObject, bytes));
  strings::Vector& bytes = At<strings::Vector>(vector);
  const uint32_t old_first = bytes.first;
  const uint32_t capacity =
      old_first == 0 ? 0 : strings::VectorElementCount(old_first, bytes.storage_end, 1);
  // Capped at the capacity so that a recorded end beyond the storage is not taken as usable
  // length.
  const uint32_t size = std::min(strings::VectorElementCount(old_first, bytes.last, 1), capacity);
  if (size < needed) {
    const auto target = static_cast<uint32_t>(needed);
    // Within the capacity the storage stays put, so an overlapping source needs no adjustment and
    // the final move copes with it.
    if (target > capacity) {
      // A source inside the old storage moves with it; one that only partly lies there would
      // be read from storage given back: refused before anything changes.
      const uint64_t source_end = uint64_t{source} + count;
      const uint64_t old_end = uint64_t{old_first} + capacity;
      const bool overlaps =
          old_first != 0 && count != 0 && source < old_end && source_end > old_first;
      const bool inside = overlaps && source >= old_first && source_end <= old_end;
      // With storage 100 to 116, a source of 10 bytes at 110 ends at 120 and is refused; 6 bytes
      // at 110 end at 116 and count as inside.
      if (overlaps && !inside) {
        VDK_LOG_ERROR(foundation::OnlineLog(),
                      "byte vector {:#x}: source {:#x} straddles its storage", object, source);
        return 0;
      }
      const uint32_t grown =
          containers::ContainerGrownCapacity(capacity, target, containers::ContainerMaxCount(1));
      if (!containers::ContainerVectorReserve(vector, grown, 1)) return 0;
      const uint32_t first = At<strings::Vector>(vector).first;
      // Keeps the source's distance from the start: with storage moved from 100 to 300, source 104
      // becomes 304.
      if (inside) source = first + (source - old_first);
    }
    // Read again because the reserve may have moved the storage.
    const uint32_t first = At<strings::Vector>(vector).first;
    // Fills the gap before the copy. With length 4, offset 6 and count 3, bytes 4 to 8 are zeroed,
    // then 6 to 8 are written, leaving 4 and 5 zero.
    vdk::crt::Memset(first + size, 0, target - size);
    At<strings::Vector>(vector).last = first + target;
  }
  if (count != 0) vdk::crt::Memmove(At<strings::Vector>(vector).first + offset, source, count);
  return count;
}

// The name comes from a virtual call that writes its string into a caller-supplied slot, so the
// slot needs a guest address and starts as null.
void TraceObjectName(uint32_t object) {
  vdk::guest::Enter<"TraceObjectName">();
  vdk::guest::StackLocal<vdk::be_u32> name;
  *name = 0;
  const uint32_t code = vdk::guest::MethodAddress(object, kObjectNameSlot);
  vdk::guest::Call<void(uint32_t, uint32_t)>(code, name.address(), object);
  const uint32_t chars = *name;
  foundation::FrameworkTraceText(chars);
  // Released only after the trace, which reads the characters this string owns.
  strings::StringDestroy(name.address());
}

// Builds the text in a temporary builder; a word of 42 gives "number 42".
uint32_t NumberText(uint32_t out, uint32_t object) {
  vdk::guest::Enter<"NumberText">();
  vdk::guest::StackLocal<foundation::TextBuilder> builder;
  foundation::TextBuilderInit(builder.address());
  foundation::TextBuilderAppendString(builder.address(), kLiteral.Address());
  foundation::TextBuilderAppendIntegerAlt(builder.address(),
                                          At<vdk::be_u32>(object + kNumberTextWordOffset));
  // The copy must precede the builder's destruction, because the source text belongs to the
  // builder while `out` outlives it.
  strings::DuplicateString(out, foundation::TextBuilderText(builder.address()));
  foundation::TextBuilderDestroy(builder.address());
  return out;
}

}  // namespace tavo::online::shared_objects
