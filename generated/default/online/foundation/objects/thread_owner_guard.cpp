// The thread-owner guard and the interface bases.
#include "online/foundation/objects/thread_owner_guard.h"

#include <array>
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/threads.h>

#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// After a release, a sleeping waiter may need about one such period before it tries again.
constexpr uint32_t kPollMilliseconds = 10;

std::atomic_ref<uint32_t> OwnerWord(uint32_t guard) {
  // The atomic works on the raw guest memory without any byte swapping, so thread ids have to pass
  // through Raw before they are compared or stored.
  return std::atomic_ref<uint32_t>(
      *reinterpret_cast<uint32_t*>(vdk::mem::Host(vdk::guest::Base(), guard)));
}

// The owner word holds the thread id in guest byte order.
uint32_t Raw(uint32_t value) {
  // On a little-endian host, id 0x12 is stored as 0x12000000. Zero looks the same both ways, so
  // the free mark needs no conversion.
  return vdk::mem::ByteSwap(value);
}

// The five entries take consecutive method numbers, and Index is also the InterfaceBase value, so
// both orders have to stay in step.
template <uint32_t Index>
constexpr vdk::guest::Entry<kObjectMethods.Address(kInterfaceBaseDestructorFirst + Index),
                            DeletingDestructorSignature>
    kBaseDestructor{};

constexpr std::array<std::array<uint32_t, 1>, kInterfaceBaseCount> kBaseSlots{{
    {kBaseDestructor<0>.kAddress},
    {kBaseDestructor<1>.kAddress},
    {kBaseDestructor<2>.kAddress},
    {kBaseDestructor<3>.kAddress},
    {kBaseDestructor<4>.kAddress},
}};
constinit const FrameworkClass kBaseClasses[kInterfaceBaseCount] = {
    FrameworkClass{"InterfaceBase1", kBaseSlots[0]},
    FrameworkClass{"InterfaceBase2", kBaseSlots[1]},
    FrameworkClass{"InterfaceBase3", kBaseSlots[2]},
    FrameworkClass{"InterfaceBase4", kBaseSlots[3]},
    FrameworkClass{"InterfaceBase5", kBaseSlots[4]},
};

// A call through the table passes only the object and flags; the template index supplies which
// base it is.
template <uint32_t Index>
uint32_t BaseDeletingDestructor(uint32_t object, uint32_t flags) {
  return InterfaceBaseDeletingDestructor(object, flags, static_cast<InterfaceBase>(Index));
}
VDK_GUEST_FUNCTION(kBaseDestructor<0>, BaseDeletingDestructor<0>);
VDK_GUEST_FUNCTION(kBaseDestructor<1>, BaseDeletingDestructor<1>);
VDK_GUEST_FUNCTION(kBaseDestructor<2>, BaseDeletingDestructor<2>);
VDK_GUEST_FUNCTION(kBaseDestructor<3>, BaseDeletingDestructor<3>);
VDK_GUEST_FUNCTION(kBaseDestructor<4>, BaseDeletingDestructor<4>);

}  // namespace

void ThreadOwnerGuardInit(uint32_t guard) {
  vdk::guest::Enter<"ThreadOwnerGuardInit">();
  // 0 means nobody owns the guard. It has to be set before the first RunAsOwner, or waiters could
  // wait for an owner that does not exist.
  OwnerWord(guard).store(0, std::memory_order_release);
}

void RunAsOwner(uint32_t guard, uint32_t callback) {
  vdk::guest::Enter<"RunAsOwner">();
  const uint32_t self = vdk::kernel::CurrentThreadId();
  std::atomic_ref<uint32_t> owner = OwnerWord(guard);
  // Only the thread itself stores its own id, so a match cannot be changed by another thread in
  // the meantime.
  if (owner.load(std::memory_order_acquire) == Raw(self)) return;  // nested: already running
  for (;;) {
    // This is set again on each round because a failed exchange overwrites it with the owner it
    // found; keeping that value would let the next exchange replace a foreign owner.
    uint32_t expected = 0;
    if (owner.compare_exchange_strong(expected, Raw(self), std::memory_order_acq_rel)) break;
    vdk::kernel::SleepMilliseconds(kPollMilliseconds);
  }
  // The guard is released also when the callback leaves by a guest exception.
  struct Release {
    std::atomic_ref<uint32_t>& word;
    // The release store pairs with the acquire in the exchange, so the next owner sees everything
    // the callback wrote.
    ~Release() { word.store(0, std::memory_order_release); }
  } release{owner};
  vdk::guest::CallMethod<void(uint32_t)>(kGuardedCallbackSlot, callback);
}

uint32_t InterfaceBaseTable(InterfaceBase base) {
  // The value is used as an index without a range check, so it must be one of the five
  // enumerators.
  return kBaseClasses[static_cast<uint32_t>(base)].Table();
}

void InterfaceBaseReset(uint32_t object, InterfaceBase base) {
  vdk::guest::Enter<"InterfaceBaseReset">();
  At<vdk::be_u32>(object) = InterfaceBaseTable(base);
}

uint32_t InterfaceBaseDeletingDestructor(uint32_t object, uint32_t flags, InterfaceBase base) {
  vdk::guest::Enter<"InterfaceBaseDeletingDestructor">();
  // The first base takes its own path because its storage belongs to the C runtime heap; memory
  // has to go back to the allocator it came from.
  if (base != InterfaceBase::kFirst) {
    return strings::DeleteRestoringTable(object, flags, InterfaceBaseTable(base));
  }
  // The table is restored even when bit 0 is clear and the storage stays, as for an object
  // embedded in another one.
  InterfaceBaseReset(object, base);
  if ((flags & kDeleteStorage) != 0) vdk::crt::Free(object);
  return object;
}

}  // namespace tavo::online::foundation
