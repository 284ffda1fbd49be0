// Pointer vector and slot vector accessors.
#include "online/core_runtime/lists/vector_accessors.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The process-wide null slot, in guest memory (a zeroed word made once per generation).
constinit ProcessLockedRecord g_null_slot{"null slot", 4, 0, 0, 0};

// Guest C strings equal byte for byte (strcmp).
bool SameText(uint32_t a, uint32_t b) {
  // The difference is tested before the terminator, so strings of unequal length part at the
  // shorter one's zero byte and neither is read past its end: "ab" against "abc" stops at i = 2,
  // where 0 differs from 'c'.
  for (uint32_t i = 0;; ++i) {
    const uint8_t x = At<uint8_t>(a + i);
    if (x != At<uint8_t>(b + i)) return false;
    if (x == 0) return true;
  }
}
}  // namespace

uint32_t PointerVectorGetAt(uint32_t vector, uint32_t index) {
  const uint32_t first = At<vdk::be_u32>(vector + 4);
  const uint32_t last = At<vdk::be_u32>(vector + 8);
  if (index >= strings::VectorElementCount(first, last, 4)) return 0;
  return At<vdk::be_u32>(first + 4 * index);
}

uint32_t PointerVectorFindByName(uint32_t vector, uint32_t name) {
  vdk::guest::Enter<"PointerVectorFindByName">();
  // First and count are read once for the whole search, unlike in FindNamedEntry, so the vector's
  // storage must stay in place until it returns.
  const uint32_t first = At<vdk::be_u32>(vector + 4);
  const uint32_t count = strings::VectorElementCount(first, At<vdk::be_u32>(vector + 8), 4);
  if (name == 0) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t element = At<vdk::be_u32>(first + 4 * i);
    if (element == 0) continue;
    const uint32_t element_name = At<vdk::be_u32>(element + 4);
    if (element_name != 0 && SameText(element_name, name)) return element;
  }
  return 0;
}

namespace {
constexpr uint32_t kSlotVectorOffset = 32;  // the owner's words 8 and 9
}  // namespace

uint32_t SlotVectorCount(uint32_t owner) {
  return strings::VectorElementCount(At<vdk::be_u32>(owner + kSlotVectorOffset),
                                     At<vdk::be_u32>(owner + kSlotVectorOffset + 4), 4);
}

uint32_t SlotVectorItemAt(uint32_t owner, uint32_t index) {
  if (index < SlotVectorCount(owner)) {
    // This is the slot's address, not its content: with first at 0x2000, index 3 gives 0x200C. It
    // holds only as long as the vector's storage does not move.
    return At<vdk::be_u32>(owner + kSlotVectorOffset) + 4 * index;
  }
  const uint32_t null_slot = g_null_slot.Address();
  // Callers get a writable address, so an earlier one may have stored something here; zeroing it
  // on each miss makes the slot read 0 again.
  if (null_slot != 0) At<vdk::be_u32>(null_slot) = 0;
  return null_slot;
}

int32_t LastIndexOfList(uint32_t owner) {
  const uint32_t vector = At<vdk::be_u32>(owner + 52);
  if (vector == 0) return 0;
  const uint32_t first = At<vdk::be_u32>(vector);
  const uint32_t last = At<vdk::be_u32>(vector + 4);
  // An empty vector gives -1 but a missing one gives 0, so a result of 0 does not prove that there
  // is an element. Three elements (12 bytes) give 2.
  return static_cast<int32_t>(strings::VectorElementCount(first, last, 4)) - 1;
}

}  // namespace tavo::online::core_runtime
