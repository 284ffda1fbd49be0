// The small classes' method tables and the deleting destructors in their slot 0.
#include "online/foundation/classes/class_tables.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/foundation/classes/classes_methods.h"
#include "online/foundation/classes/classes_records.h"
#include "online/foundation/classes/dual_base_object.h"
#include "online/foundation/classes/release_and_holders.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

constexpr uint32_t kClassCount = static_cast<uint32_t>(SmallClass::kCount);
static_assert(kSmallClassDestructorFirst + kClassCount <= kDualBaseCountedDestructorEntry);

template <uint32_t N>
constexpr vdk::guest::Entry<kSmallMemberMethods.Address(kSmallClassDestructorFirst + N),
                            SmallDeletingDestructor>
    kDestructorEntry{};

constexpr vdk::guest::Entry<kSmallMemberMethods.Address(kDualBaseCountedDestructorEntry),
                            SmallDeletingDestructor>
    kDualBaseCountedDestructor{};

template <uint32_t... N>
constexpr std::array<std::array<uint32_t, 1>, kClassCount> MakeSlots(
    std::integer_sequence<uint32_t, N...>) {
  return {std::array<uint32_t, 1>{kDestructorEntry<N>.kAddress}...};
}
constexpr auto kSlots = MakeSlots(std::make_integer_sequence<uint32_t, kClassCount>{});

constexpr const char* kNames[kClassCount] = {
    "FlagObjectBase",   "FlagObject",           "RecursiveOwner",       "OwningHolder",
    "CountedStub",      "CountedStubWithLimit", "CountedStubWithIndex", "CountedStubB",
    "CountedValueCell", "DualBaseInterface",    "FloatSetting",         "FloatSettingA",
    "FloatSettingB",    "InterfaceBaseA",       "InterfaceBaseB",       "InterfaceBaseC",
    "FlagRecord",       "FileClassA",           "FileClassB",           "FileClassC"};

template <uint32_t... N>
constexpr std::array<FrameworkClass, kClassCount> MakeClasses(
    std::integer_sequence<uint32_t, N...>) {
  return {FrameworkClass{kNames[N], kSlots[N]}...};
}
constinit const std::array<FrameworkClass, kClassCount> kClasses =
    MakeClasses(std::make_integer_sequence<uint32_t, kClassCount>{});

constexpr std::array<uint32_t, 3> kDualBaseCountedSlots{kDualBaseCountedDestructor.kAddress,
                                                        kRefCountedAddRefEntry.kAddress,
                                                        kRefCountedReleaseEntry.kAddress};
constinit const FrameworkClass kDualBaseCountedClass{"DualBaseObjectCounted",
                                                     kDualBaseCountedSlots};

const FrameworkClass& ClassOf(SmallClass cls) {
  return kClasses[static_cast<uint32_t>(cls)];
}

// Slot 0 of a table-only class: its table back, the storage freed on flag bit 0. The owning
// holder and the dual-base object run their own destructor bodies first.
template <uint32_t N>
uint32_t SmallClassDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"SmallClassDeletingDestructor">();
  constexpr auto cls = static_cast<SmallClass>(N);
  if constexpr (cls == SmallClass::kOwningHolder) {
    OwningHolderDestroy(object);
  } else if constexpr (cls == SmallClass::kDualBaseInterface) {
    DualBaseObjectDestroy(object);
  }
  return strings::DeleteRestoringTable(object, flags, ClassOf(cls).Table());
}

VDK_GUEST_FUNCTION(kDestructorEntry<0>, SmallClassDeletingDestructor<0>);
VDK_GUEST_FUNCTION(kDestructorEntry<1>, SmallClassDeletingDestructor<1>);
VDK_GUEST_FUNCTION(kDestructorEntry<2>, SmallClassDeletingDestructor<2>);
VDK_GUEST_FUNCTION(kDestructorEntry<3>, SmallClassDeletingDestructor<3>);
VDK_GUEST_FUNCTION(kDestructorEntry<4>, SmallClassDeletingDestructor<4>);
VDK_GUEST_FUNCTION(kDestructorEntry<5>, SmallClassDeletingDestructor<5>);
VDK_GUEST_FUNCTION(kDestructorEntry<6>, SmallClassDeletingDestructor<6>);
VDK_GUEST_FUNCTION(kDestructorEntry<7>, SmallClassDeletingDestructor<7>);
VDK_GUEST_FUNCTION(kDestructorEntry<8>, SmallClassDeletingDestructor<8>);
VDK_GUEST_FUNCTION(kDestructorEntry<9>, SmallClassDeletingDestructor<9>);
VDK_GUEST_FUNCTION(kDestructorEntry<10>, SmallClassDeletingDestructor<10>);
VDK_GUEST_FUNCTION(kDestructorEntry<11>, SmallClassDeletingDestructor<11>);
VDK_GUEST_FUNCTION(kDestructorEntry<12>, SmallClassDeletingDestructor<12>);
VDK_GUEST_FUNCTION(kDestructorEntry<13>, SmallClassDeletingDestructor<13>);
VDK_GUEST_FUNCTION(kDestructorEntry<14>, SmallClassDeletingDestructor<14>);
VDK_GUEST_FUNCTION(kDestructorEntry<15>, SmallClassDeletingDestructor<15>);
VDK_GUEST_FUNCTION(kDestructorEntry<16>, SmallClassDeletingDestructor<16>);
VDK_GUEST_FUNCTION(kDestructorEntry<17>, SmallClassDeletingDestructor<17>);
VDK_GUEST_FUNCTION(kDestructorEntry<18>, SmallClassDeletingDestructor<18>);
VDK_GUEST_FUNCTION(kDestructorEntry<19>, SmallClassDeletingDestructor<19>);
static_assert(kClassCount == 20, "one registration per small class");

// The counted part's slot 0 (reached by a Release on the part): the whole object goes.
uint32_t DualBaseCountedDeletingDestructor(uint32_t part, uint32_t flags) {
  vdk::guest::Enter<"DualBaseCountedDeletingDestructor">();
  const uint32_t object = part - offsetof(DualBaseObjectRecord, counted);
  SmallClassDeletingDestructor<static_cast<uint32_t>(SmallClass::kDualBaseInterface)>(object,
                                                                                      flags);
  return part;
}
VDK_GUEST_FUNCTION(kDualBaseCountedDestructor, DualBaseCountedDeletingDestructor);

}  // namespace

uint32_t SmallClassTable(SmallClass cls) {
  return ClassOf(cls).Table();
}

void SmallClassReset(uint32_t object, SmallClass cls) {
  At<vdk::be_u32>(object) = ClassOf(cls).Table();
}

uint32_t DualBaseObjectCountedTable() {
  return kDualBaseCountedClass.Table();
}

}  // namespace tavo::online::foundation
