// The core runtime's small classes' method tables and the deleting destructors in their slot 0.
#include "online/core_runtime/members/class_tables.h"

#include <array>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "online/core_runtime/members/empty_bases.h"
#include "online/core_runtime/members/members_methods.h"
#include "online/core_runtime/members/trace_output.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// Builds a one-slot method table for each RuntimeSmallClass value and registers the guest function
// behind that slot. The enum value is the shared index of the entry, slot array, name, table and
// destructor instantiation, so all of them must keep the same order. A call through slot 0 reaches
// the instantiation for its class, which runs that class's own destructor step if it has one, puts
// the table back and frees the storage when the flags ask for it.
constexpr uint32_t kClassCount = static_cast<uint32_t>(RuntimeSmallClass::kCount);

// Entries follow one another from kRuntimeSmallClassDestructorFirst: kTraceChannel is 5, so its
// destructor is method 3 + 5 = 8 of the block.
template <uint32_t N>
constexpr vdk::guest::Entry<kRuntimeSmallMethods.Address(kRuntimeSmallClassDestructorFirst + N),
                            RuntimeDeletingDestructor>
    kDestructorEntry{};

template <uint32_t... N>
constexpr std::array<std::array<uint32_t, 1>, kClassCount> MakeSlots(
    std::integer_sequence<uint32_t, N...>) {
  return {std::array<uint32_t, 1>{kDestructorEntry<N>.kAddress}...};
}
constexpr auto kSlots = MakeSlots(std::make_integer_sequence<uint32_t, kClassCount>{});
// The position is the enum value, so a class inserted in the middle of the enum needs its name at
// the same place here.
constexpr const char* kNames[kClassCount] = {
    "TraceOutput",           "EmptyBaseA",   "EmptyBaseB",         "EmptyBaseC",
    "ReferenceHolderObject", "TraceChannel", "TraceChannelDerived"};

template <uint32_t... N>
constexpr std::array<foundation::FrameworkClass, kClassCount> MakeClasses(
    std::integer_sequence<uint32_t, N...>) {
  return {foundation::FrameworkClass{kNames[N], kSlots[N]}...};
}
constinit const std::array<foundation::FrameworkClass, kClassCount> kClasses =
    MakeClasses(std::make_integer_sequence<uint32_t, kClassCount>{});

// The class is settled at compile time, so each instantiation keeps just its own branch. The
// holder and kEmptyBaseC go to the C runtime heap; sending them down the last branch would hand
// their storage to the wrong allocator.
template <uint32_t N>
uint32_t RuntimeSmallDeletingDestructor(uint32_t object, uint32_t flags) {
  constexpr auto cls = static_cast<RuntimeSmallClass>(N);
  if constexpr (cls == RuntimeSmallClass::kHolder) {
    return HolderDeletingDestroy(object, flags);
  } else if constexpr (cls == RuntimeSmallClass::kEmptyBaseC) {
    return RuntimeSmallClassDeleteToHeap(object, flags, cls);
  } else {
    // The trace channel bodies work on the object, so they have to run before the call below,
    // which may free it.
    if constexpr (cls == RuntimeSmallClass::kTraceChannel) TraceChannelDestroy(object);
    if constexpr (cls == RuntimeSmallClass::kTraceChannelDerived) {
      TraceChannelDerivedDestroy(object);
    }
    return strings::DeleteRestoringTable(object, flags, RuntimeSmallClassTable(cls));
  }
}
// Each instantiation needs its own registration. A new enum value changes kClassCount and trips
// the assertion below until a line is added here and the number raised.
VDK_GUEST_FUNCTION(kDestructorEntry<0>, RuntimeSmallDeletingDestructor<0>);
VDK_GUEST_FUNCTION(kDestructorEntry<1>, RuntimeSmallDeletingDestructor<1>);
VDK_GUEST_FUNCTION(kDestructorEntry<2>, RuntimeSmallDeletingDestructor<2>);
VDK_GUEST_FUNCTION(kDestructorEntry<3>, RuntimeSmallDeletingDestructor<3>);
VDK_GUEST_FUNCTION(kDestructorEntry<4>, RuntimeSmallDeletingDestructor<4>);
VDK_GUEST_FUNCTION(kDestructorEntry<5>, RuntimeSmallDeletingDestructor<5>);
VDK_GUEST_FUNCTION(kDestructorEntry<6>, RuntimeSmallDeletingDestructor<6>);
static_assert(kClassCount == 7, "one registration per small class");

}  // namespace

// The value must be a real class: kCount is the array's length, not an index into it.
uint32_t RuntimeSmallClassTable(RuntimeSmallClass cls) {
  return kClasses[static_cast<uint32_t>(cls)].Table();
}

void RuntimeSmallClassReset(uint32_t object, RuntimeSmallClass cls) {
  At<vdk::be_u32>(object) = RuntimeSmallClassTable(cls);
}

uint32_t RuntimeSmallClassDeleteToHeap(uint32_t object, uint32_t flags, RuntimeSmallClass cls) {
  // The table is written first because the storage may be gone after the next line. With the flag
  // set, the returned address no longer points to a live object.
  RuntimeSmallClassReset(object, cls);
  if ((flags & foundation::kDeleteStorage) != 0) vdk::crt::Free(object);
  return object;
}

}  // namespace tavo::online::core_runtime
