// The members that call on through method slots.
#include "online/foundation/classes/slot_forwarders.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Passes calls on to numbered method slots of related guest objects, which are found by reading
// address words at fixed offsets. Most members load the target's address, then call its slot
// through one shared template; deletion and reference counting use their own typed calls. The
// close and run members add a condition and an order of calls on top. Except for the owned object
// and the second sub-object, the addresses are used without a zero test.
inline constexpr vdk::guest::Method<kDeletingDestructorSlot, uint32_t(uint32_t, uint32_t)> kDelete;

// The signature is given explicitly because the guest call needs exact argument and result types;
// its first parameter is the object itself.
template <typename Signature, typename... Args>
auto SlotOf(uint32_t slot, uint32_t object, Args... args) {
  return vdk::guest::CallMethod<Signature>(slot, object, args...);
}

uint32_t OwnerOf(uint32_t object) {
  return At<vdk::be_u32>(object);
}
uint32_t CountedOf(uint32_t object) {
  return At<vdk::be_u32>(object + 24);
}

}  // namespace

bool DeleteOwnedObject(uint32_t object) {
  vdk::guest::Enter<"DeleteOwnedObject">();
  const uint32_t owned = At<vdk::be_u32>(object + 4);
  if (owned != 0) kDelete(owned, kDeleteStorage);
  return true;
}

void CloseOnce(uint32_t object) {
  vdk::guest::Enter<"CloseOnce">();
  uint8_t& done = At<uint8_t>(object + 4);
  if (done != 0) return;
  // Set before the slot calls, so that a call coming back in from one of them returns at once
  // instead of closing twice.
  done = 1;
  const uint32_t first = At<vdk::be_u32>(object + 8);
  // Only the low byte of the result counts as the boolean: 0x100 is taken as false, 0x101 as true.
  if ((SlotOf<uint32_t(uint32_t)>(1, first) & 0xFF) != 0) {
    SlotOf<void(uint32_t, uint32_t)>(19, first, 0u);
  }
  const uint32_t second = At<vdk::be_u32>(object + 12);
  if (second != 0) SlotOf<void(uint32_t)>(10, second);
}

uint32_t ForwardToOwnerSlot5(uint32_t object) {
  vdk::guest::Enter<"ForwardToOwnerSlot5">();
  return SlotOf<uint32_t(uint32_t)>(5, OwnerOf(object));
}
uint32_t ForwardToOwnerSlot8(uint32_t object) {
  vdk::guest::Enter<"ForwardToOwnerSlot8">();
  return SlotOf<uint32_t(uint32_t)>(8, OwnerOf(object));
}
uint32_t ForwardToOwnerSlot9(uint32_t object) {
  vdk::guest::Enter<"ForwardToOwnerSlot9">();
  return SlotOf<uint32_t(uint32_t)>(9, OwnerOf(object));
}
uint32_t ForwardAddRef(uint32_t object) {
  vdk::guest::Enter<"ForwardAddRef">();
  return RefCountedAddRefCall(CountedOf(object));
}
void ForwardRelease(uint32_t object) {
  vdk::guest::Enter<"ForwardRelease">();
  RefCountedReleaseCall(CountedOf(object));
}

void RunWhenRunning(uint32_t object, uint32_t record_pointer) {
  vdk::guest::Enter<"RunWhenRunning">();
  // Target and value are both read before any slot runs, so slot 6 gets the same pair as slot 7
  // even if slot 7 changes the record.
  const uint32_t record = At<vdk::be_u32>(record_pointer);
  const uint32_t target = At<vdk::be_u32>(record + 4);
  const uint32_t value = At<vdk::be_u32>(record + 8);
  // The state is tested once, before slot 7; a change made by that call does not affect slot 6.
  if (At<LifecycleObjectRecord>(object).state == 4u) {  // Running
    SlotOf<void(uint32_t, uint32_t)>(7, target, value);
  }
  SlotOf<void(uint32_t, uint32_t)>(6, target, value);
}

uint32_t CallSlot13(uint32_t object) {
  vdk::guest::Enter<"CallSlot13">();
  return SlotOf<uint32_t(uint32_t)>(13, object);
}

void GetBySlot23(uint32_t out, uint32_t object) {
  vdk::guest::Enter<"GetBySlot23">();
  // A structure returned by value: its address goes first (r3), the object after it (r4), as
  // the console passes them.
  vdk::guest::Call<void(uint32_t, uint32_t)>(vdk::guest::MethodAddress(object, 23), out, object);
}

}  // namespace tavo::online::foundation
