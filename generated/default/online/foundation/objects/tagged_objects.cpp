// The tagged base object, the flagged value, the small table-only classes, the bound member call
// and the second owning holder.
#include "online/foundation/objects/tagged_objects.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/allocation_wrappers.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kTaggedObjectSlots{kTaggedObjectDeletingDestructorEntry.kAddress};
constexpr std::array<uint32_t, 1> kFlaggedValueSlots{kFlaggedValueDeletingDestructorEntry.kAddress};
constexpr std::array<uint32_t, 1> kZeroWordObjectSlots{
    kZeroWordObjectDeletingDestructorEntry.kAddress};
constexpr std::array<uint32_t, 1> kTableOnlyObjectSlots{
    kTableOnlyObjectDeletingDestructorEntry.kAddress};
constexpr std::array<uint32_t, 1> kBoundCallSlots{kBoundCallDeletingDestructorEntry.kAddress};
constexpr std::array<uint32_t, 1> kOwningHolderBSlots{
    kOwningHolderBDeletingDestructorEntry.kAddress};

constinit const FrameworkClass kTaggedObjectClass{"TaggedObject", kTaggedObjectSlots};
constinit const FrameworkClass kFlaggedValueClass{"FlaggedValue", kFlaggedValueSlots};
constinit const FrameworkClass kZeroWordObjectClass{"ZeroWordObject", kZeroWordObjectSlots};
constinit const FrameworkClass kTableOnlyObjectClass{"TableOnlyObject", kTableOnlyObjectSlots};
constinit const FrameworkClass kBoundCallClass{"BoundCall", kBoundCallSlots};
constinit const FrameworkClass kOwningHolderBClass{"OwningHolderB", kOwningHolderBSlots};

// The names of the codes 1 to 8, then the text of every other code.
constinit const FrameworkConstantText kCodeNames[9] = {
    FrameworkConstantText{"code 1"},     FrameworkConstantText{"code 2"},
    FrameworkConstantText{"code 3"},     FrameworkConstantText{"code 4"},
    FrameworkConstantText{"code 5"},     FrameworkConstantText{"code 6"},
    FrameworkConstantText{"code 7"},     FrameworkConstantText{"code 8"},
    FrameworkConstantText{"other code"},
};

inline constexpr vdk::guest::Method<kDeletingDestructorSlot, uint32_t(uint32_t, uint32_t)> kDelete;

void StoreTable(uint32_t object, const FrameworkClass& cls) {
  At<vdk::be_u32>(object) = cls.Table();
}

// The own-table deleting destructor: the class's table back, the storage freed on flag bit 0.
uint32_t DeleteWithTable(uint32_t object, uint32_t flags, const FrameworkClass& cls) {
  return strings::DeleteRestoringTable(object, flags, cls.Table());
}

}  // namespace

uint32_t TaggedObjectTable() {
  return kTaggedObjectClass.Table();
}
uint32_t FlaggedValueTable() {
  return kFlaggedValueClass.Table();
}
uint32_t ZeroWordObjectTable() {
  return kZeroWordObjectClass.Table();
}
uint32_t TableOnlyObjectTable() {
  return kTableOnlyObjectClass.Table();
}
uint32_t BoundCallTable() {
  return kBoundCallClass.Table();
}
uint32_t OwningHolderBTable() {
  return kOwningHolderBClass.Table();
}

void DeleteFrameworkObject(uint32_t object) {
  kDelete(object, kDeleteStorage);
}

// --- TaggedObject ---------------------------------------------------------------------------

uint32_t TaggedObjectInit(uint32_t object, uint32_t tag) {
  vdk::guest::Enter<"TaggedObjectInit">();
  StoreTable(object, kTaggedObjectClass);
  At<TaggedObjectRecord>(object).tag = tag;
  return object;
}

void TaggedObjectReset(uint32_t object) {
  vdk::guest::Enter<"TaggedObjectReset">();
  StoreTable(object, kTaggedObjectClass);
}

uint32_t TaggedObjectDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"TaggedObjectDeletingDestructor">();
  return DeleteWithTable(object, flags, kTaggedObjectClass);
}
VDK_GUEST_FUNCTION(kTaggedObjectDeletingDestructorEntry, TaggedObjectDeletingDestructor);

uint32_t CodeName(uint32_t code) {
  vdk::guest::Enter<"CodeName">();
  const uint32_t index = code >= 1 && code <= 8 ? code - 1 : 8;
  return kCodeNames[index].Address();
}

// --- FlaggedValue ---------------------------------------------------------------------------

uint32_t FlaggedValueInit(uint32_t record) {
  vdk::guest::Enter<"FlaggedValueInit">();
  StoreTable(record, kFlaggedValueClass);
  FlaggedValueRecord& value = At<FlaggedValueRecord>(record);
  value.flag = 0;
  value.word = 0;
  value.value = 0;
  return record;
}

uint32_t FlaggedValueCopyInit(uint32_t record, uint32_t source) {
  vdk::guest::Enter<"FlaggedValueCopyInit">();
  StoreTable(record, kFlaggedValueClass);
  return FlaggedValueAssign(record, source);
}

uint32_t FlaggedValueAssign(uint32_t record, uint32_t source) {
  vdk::guest::Enter<"FlaggedValueAssign">();
  const FlaggedValueRecord& from = At<FlaggedValueRecord>(source);
  FlaggedValueRecord& to = At<FlaggedValueRecord>(record);
  to.flag = static_cast<uint8_t>(from.flag);
  to.word = static_cast<uint32_t>(from.word);
  to.value = static_cast<uint64_t>(from.value);
  return record;
}

void FlaggedValueReset(uint32_t record) {
  vdk::guest::Enter<"FlaggedValueReset">();
  StoreTable(record, kFlaggedValueClass);
}

uint32_t FlaggedValueDeletingDestructor(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"FlaggedValueDeletingDestructor">();
  return DeleteWithTable(record, flags, kFlaggedValueClass);
}
VDK_GUEST_FUNCTION(kFlaggedValueDeletingDestructorEntry, FlaggedValueDeletingDestructor);

// --- ZeroWordObject and TableOnlyObject -----------------------------------------------------

uint32_t ZeroWordObjectInit(uint32_t object) {
  vdk::guest::Enter<"ZeroWordObjectInit">();
  StoreTable(object, kZeroWordObjectClass);
  At<ZeroWordObjectRecord>(object).word = 0;
  return object;
}

void ZeroWordObjectReset(uint32_t object) {
  vdk::guest::Enter<"ZeroWordObjectReset">();
  StoreTable(object, kZeroWordObjectClass);
}

void ZeroWordObjectNoOp(uint32_t) {}

uint32_t ZeroWordObjectDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"ZeroWordObjectDeletingDestructor">();
  return DeleteWithTable(object, flags, kZeroWordObjectClass);
}
VDK_GUEST_FUNCTION(kZeroWordObjectDeletingDestructorEntry, ZeroWordObjectDeletingDestructor);

void TableOnlyObjectInit(uint32_t object) {
  vdk::guest::Enter<"TableOnlyObjectInit">();
  StoreTable(object, kTableOnlyObjectClass);
}

void TableOnlyObjectReset(uint32_t object) {
  vdk::guest::Enter<"TableOnlyObjectReset">();
  StoreTable(object, kTableOnlyObjectClass);
}

uint32_t TableOnlyObjectDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"TableOnlyObjectDeletingDestructor">();
  return DeleteWithTable(object, flags, kTableOnlyObjectClass);
}
VDK_GUEST_FUNCTION(kTableOnlyObjectDeletingDestructorEntry, TableOnlyObjectDeletingDestructor);

// --- BoundCall ------------------------------------------------------------------------------

uint32_t BoundCallInit(uint32_t call, uint32_t object, uint32_t function, uint32_t adjustment,
                       uint32_t argument) {
  vdk::guest::Enter<"BoundCallInit">();
  StoreTable(call, kBoundCallClass);
  BoundCallRecord& record = At<BoundCallRecord>(call);
  record.object = object;
  record.callback.function = function;
  record.callback.adjustment = adjustment;
  record.argument = argument;
  return call;
}

uint32_t BoundCallInvoke(uint32_t call) {
  vdk::guest::Enter<"BoundCallInvoke">();
  const BoundCallRecord& record = At<BoundCallRecord>(call);
  const uint32_t self = record.object + record.callback.adjustment;  // wraps at 32 bits
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(record.callback.function, self,
                                                        static_cast<uint32_t>(record.argument));
}

uint32_t BoundCallDeletingDestructor(uint32_t call, uint32_t flags) {
  vdk::guest::Enter<"BoundCallDeletingDestructor">();
  return DeleteWithTable(call, flags, kBoundCallClass);
}
VDK_GUEST_FUNCTION(kBoundCallDeletingDestructorEntry, BoundCallDeletingDestructor);

// --- OwningHolderB --------------------------------------------------------------------------

uint32_t OwningHolderBInit(uint32_t holder) {
  vdk::guest::Enter<"OwningHolderBInit">();
  StoreTable(holder, kOwningHolderBClass);
  At<OwningHolderRecord>(holder).owned = 0;
  return holder;
}

void OwningHolderBDestroy(uint32_t holder) {
  vdk::guest::Enter<"OwningHolderBDestroy">();
  StoreTable(holder, kOwningHolderBClass);
  if (const uint32_t owned = At<OwningHolderRecord>(holder).owned; owned != 0) {
    DeleteFrameworkObject(owned);
  }
}

void OwningHolderBReset(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"OwningHolderBReset">();
  if (const uint32_t owned = At<OwningHolderRecord>(holder).owned; owned != 0) {
    DeleteFrameworkObject(owned);
  }
  At<OwningHolderRecord>(holder).owned = object;
}

uint32_t OwningHolderBDeletingDestructor(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter<"OwningHolderBDeletingDestructor">();
  OwningHolderBDestroy(holder);
  if ((flags & kDeleteStorage) != 0) core_runtime::FrameworkDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kOwningHolderBDeletingDestructorEntry, OwningHolderBDeletingDestructor);

// --- Held references ------------------------------------------------------------------------

void HeldReferenceRelease(uint32_t pointer) {
  vdk::guest::Enter<"HeldReferenceRelease">();
  RefCountedReleaseCall(At<vdk::be_u32>(pointer));
}

}  // namespace tavo::online::foundation
