// The tagged base object, the flagged value, the small table-only classes, the bound member call
// and the second owning holder.
#include "online/foundation/objects/tagged_objects.h"

#include <array>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/trace.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// A class of this file: its table (slot 0 its own deleting destructor), the step its constructors
// and destructor body start with, and that deleting destructor; each step is traced under the
// name of the function it serves.
class OwnTableClass {
 public:
  // class_ is built from slots_, so slots_ has to be initialised first. Members are initialised in
  // declaration order, which makes the order of the two fields below matter.
  constexpr OwnTableClass(std::string_view name, uint32_t deleting_destructor)
      : slots_{deleting_destructor}, class_(name, slots_) {}
  // A copied object would take over a class_ that was built from the slots_ of another object, so
  // copying is ruled out.
  OwnTableClass(const OwnTableClass&) = delete;
  OwnTableClass& operator=(const OwnTableClass&) = delete;

  uint32_t Table() const { return class_.Table(); }

  // The class's table at the object's word 0.
  template <vdk::trace::OwnTraceName kName>
  void StoreTable(uint32_t object) const {
    vdk::guest::Enter<kName>();
    At<vdk::be_u32>(object) = Table();
  }

  // The class's table back, the storage freed on flag bit 0; returns the object.
  template <vdk::trace::OwnTraceName kName>
  uint32_t DeletingDestructor(uint32_t object, uint32_t flags) const {
    // The flags go on unchanged; the table passed is this class's own, whatever derived table the
    // object held until now.
    vdk::guest::Enter<kName>();
    return strings::DeleteRestoringTable(object, flags, Table());
  }

 private:
  // Keep this declared before class_, whose constructor reads it.
  std::array<uint32_t, 1> slots_;
  FrameworkClass class_;
};

// constinit forces each of these class objects to be built at compile time, so their tables do not
// depend on the order in which source files run their initialisers. They differ in their name and
// in the destructor address in slot 0.
constinit const OwnTableClass kTaggedObject{"TaggedObject",
                                            kTaggedObjectDeletingDestructorEntry.kAddress};
constinit const OwnTableClass kFlaggedValue{"FlaggedValue",
                                            kFlaggedValueDeletingDestructorEntry.kAddress};
constinit const OwnTableClass kZeroWordObject{"ZeroWordObject",
                                              kZeroWordObjectDeletingDestructorEntry.kAddress};
constinit const OwnTableClass kTableOnlyObject{"TableOnlyObject",
                                               kTableOnlyObjectDeletingDestructorEntry.kAddress};
constinit const OwnTableClass kBoundCall{"BoundCall", kBoundCallDeletingDestructorEntry.kAddress};
constinit const OwnTableClass kOwningHolderB{"OwningHolderB",
                                             kOwningHolderBDeletingDestructorEntry.kAddress};

// The names of the codes 1 to 8, then the text of every other code.
constinit const FrameworkConstantText kCodeNames[9] = {
    FrameworkConstantText{"code 1"},     FrameworkConstantText{"code 2"},
    FrameworkConstantText{"code 3"},     FrameworkConstantText{"code 4"},
    FrameworkConstantText{"code 5"},     FrameworkConstantText{"code 6"},
    FrameworkConstantText{"code 7"},     FrameworkConstantText{"code 8"},
    FrameworkConstantText{"other code"},
};

// A call by slot number rather than by function: the destructor is looked up in the object's own
// table, so a derived class gets its own destructor run.
inline constexpr vdk::guest::Method<kDeletingDestructorSlot, uint32_t(uint32_t, uint32_t)> kDelete;

}  // namespace

uint32_t TaggedObjectTable() {
  return kTaggedObject.Table();
}
uint32_t FlaggedValueTable() {
  return kFlaggedValue.Table();
}
uint32_t ZeroWordObjectTable() {
  return kZeroWordObject.Table();
}
uint32_t TableOnlyObjectTable() {
  return kTableOnlyObject.Table();
}
uint32_t BoundCallTable() {
  return kBoundCall.Table();
}
uint32_t OwningHolderBTable() {
  return kOwningHolderB.Table();
}

void DeleteFrameworkObject(uint32_t object) {
  // The destructor returns the object's address, which is dropped because the storage is released
  // by then.
  kDelete(object, kDeleteStorage);
}

// --- TaggedObject ---------------------------------------------------------------------------

uint32_t TaggedObjectInit(uint32_t object, uint32_t tag) {
  // This overwrites word 0, so a derived constructor has to store its own table after this call,
  // not before. Returning the object lets constructors be chained.
  kTaggedObject.StoreTable<"TaggedObjectInit">(object);
  At<TaggedObjectRecord>(object).tag = tag;
  return object;
}

void TaggedObjectReset(uint32_t object) {
  // Only word 0 changes and the tag keeps its value. From here on, calls through the table reach
  // the base class and no longer a derived class that has already been torn down.
  kTaggedObject.StoreTable<"TaggedObjectReset">(object);
}

uint32_t TaggedObjectDeletingDestructor(uint32_t object, uint32_t flags) {
  return kTaggedObject.DeletingDestructor<"TaggedObjectDeletingDestructor">(object, flags);
}
// Binds the function to the guest entry whose address stands in slot 0 of the class table, so that
// a call through the table arrives here.
VDK_GUEST_FUNCTION(kTaggedObjectDeletingDestructorEntry, TaggedObjectDeletingDestructor);

uint32_t CodeName(uint32_t code) {
  vdk::guest::Enter<"CodeName">();
  // Code 1 gives index 0 and code 8 gives index 7; 0, 9 and anything larger give index 8, the
  // shared last text. The code is unsigned, so a negative number passed in counts as a large one
  // and cannot index below the array.
  const uint32_t index = code >= 1 && code <= 8 ? code - 1 : 8;
  return kCodeNames[index].Address();
}

// --- FlaggedValue ---------------------------------------------------------------------------

uint32_t FlaggedValueInit(uint32_t record) {
  kFlaggedValue.StoreTable<"FlaggedValueInit">(record);
  FlaggedValueRecord& value = At<FlaggedValueRecord>(record);
  // All three fields are set, so a fresh record can serve as the source of FlaggedValueAssign at
  // once.
  value.flag = 0;
  value.word = 0;
  value.value = 0;
  return record;
}

uint32_t FlaggedValueCopyInit(uint32_t record, uint32_t source) {
  // The table has to be stored here because FlaggedValueAssign leaves word 0 alone. The source's
  // table is not looked at, so copying from a derived record still gives a plain FlaggedValue.
  kFlaggedValue.StoreTable<"FlaggedValueCopyInit">(record);
  return FlaggedValueAssign(record, source);
}

uint32_t FlaggedValueAssign(uint32_t record, uint32_t source) {
  vdk::guest::Enter<"FlaggedValueAssign">();
  const FlaggedValueRecord& from = At<FlaggedValueRecord>(source);
  FlaggedValueRecord& to = At<FlaggedValueRecord>(record);
  // The casts turn each big-endian field into a plain number before it is stored again. Assigning
  // a record to itself leaves it unchanged.
  to.flag = static_cast<uint8_t>(from.flag);
  to.word = static_cast<uint32_t>(from.word);
  to.value = static_cast<uint64_t>(from.value);
  return record;
}

void FlaggedValueReset(uint32_t record) {
  // Flag, word and value stay as they were; the record owns nothing that would need releasing.
  kFlaggedValue.StoreTable<"FlaggedValueReset">(record);
}

uint32_t FlaggedValueDeletingDestructor(uint32_t record, uint32_t flags) {
  return kFlaggedValue.DeletingDestructor<"FlaggedValueDeletingDestructor">(record, flags);
}
VDK_GUEST_FUNCTION(kFlaggedValueDeletingDestructorEntry, FlaggedValueDeletingDestructor);

// --- ZeroWordObject and TableOnlyObject -----------------------------------------------------

uint32_t ZeroWordObjectInit(uint32_t object) {
  kZeroWordObject.StoreTable<"ZeroWordObjectInit">(object);
  // The single data word starts at 0; the matching reset restores the table but does not clear
  // this word again.
  At<ZeroWordObjectRecord>(object).word = 0;
  return object;
}

void ZeroWordObjectReset(uint32_t object) {
  kZeroWordObject.StoreTable<"ZeroWordObjectReset">(object);
}

// Neither the table nor the word is touched, and the argument is not even read.
void ZeroWordObjectNoOp(uint32_t) {}

uint32_t ZeroWordObjectDeletingDestructor(uint32_t object, uint32_t flags) {
  return kZeroWordObject.DeletingDestructor<"ZeroWordObjectDeletingDestructor">(object, flags);
}
VDK_GUEST_FUNCTION(kZeroWordObjectDeletingDestructorEntry, ZeroWordObjectDeletingDestructor);

void TableOnlyObjectInit(uint32_t object) {
  // Does the same store as TableOnlyObjectReset; the two differ only in the name they are traced
  // under.
  kTableOnlyObject.StoreTable<"TableOnlyObjectInit">(object);
}

void TableOnlyObjectReset(uint32_t object) {
  kTableOnlyObject.StoreTable<"TableOnlyObjectReset">(object);
}

uint32_t TableOnlyObjectDeletingDestructor(uint32_t object, uint32_t flags) {
  return kTableOnlyObject.DeletingDestructor<"TableOnlyObjectDeletingDestructor">(object, flags);
}
VDK_GUEST_FUNCTION(kTableOnlyObjectDeletingDestructorEntry, TableOnlyObjectDeletingDestructor);

// --- BoundCall ------------------------------------------------------------------------------

uint32_t BoundCallInit(uint32_t call, uint32_t object, uint32_t function, uint32_t adjustment,
                       uint32_t argument) {
  kBoundCall.StoreTable<"BoundCallInit">(call);
  BoundCallRecord& record = At<BoundCallRecord>(call);
  // Just the address is kept, so the bound object has to stay alive until the last
  // BoundCallInvoke.
  record.object = object;
  // Function and adjustment belong together, as in a pointer to a member function: the adjustment
  // moves the object address to the part the function expects.
  record.callback.function = function;
  record.callback.adjustment = adjustment;
  record.argument = argument;
  return call;
}

uint32_t BoundCallInvoke(uint32_t call) {
  vdk::guest::Enter<"BoundCallInvoke">();
  const BoundCallRecord& record = At<BoundCallRecord>(call);
  // For an object at 0x1000 an adjustment of 8 gives 0x1008, and 0xFFFFFFF8 acts as minus 8 and
  // gives 0xFF8.
  const uint32_t self = record.object + record.callback.adjustment;  // wraps at 32 bits
  // The function is called by its stored address, not through a table slot, so a virtual override
  // is not looked up here. The stored argument goes second, after the adjusted object. The record
  // is not changed, so the same call can be invoked repeatedly.
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(record.callback.function, self,
                                                        static_cast<uint32_t>(record.argument));
}

uint32_t BoundCallDeletingDestructor(uint32_t call, uint32_t flags) {
  // Deletes the call record alone; the bound object is neither deleted nor released.
  return kBoundCall.DeletingDestructor<"BoundCallDeletingDestructor">(call, flags);
}
VDK_GUEST_FUNCTION(kBoundCallDeletingDestructorEntry, BoundCallDeletingDestructor);

// --- OwningHolderB --------------------------------------------------------------------------

uint32_t OwningHolderBInit(uint32_t holder) {
  kOwningHolderB.StoreTable<"OwningHolderBInit">(holder);
  // The 0 is needed before the first OwningHolderBReset or OwningHolderBDestroy, since both treat
  // any non-zero word as an object to delete.
  At<OwningHolderRecord>(holder).owned = 0;
  return holder;
}

void OwningHolderBDestroy(uint32_t holder) {
  // The table goes back before the owned object is deleted, so the holder already counts as the
  // base class while that object's destructor runs.
  kOwningHolderB.StoreTable<"OwningHolderBDestroy">(holder);
  // An empty holder is left alone. As the word still holds the old address afterwards, this step
  // may run only once for an owned object.
  if (const uint32_t owned = At<OwningHolderRecord>(holder).owned; owned != 0) {
    DeleteFrameworkObject(owned);
  }
}

void OwningHolderBReset(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"OwningHolderBReset">();
  // The old object goes first, and until its destructor returns the holder still points to it. The
  // new object must therefore not be the one already held. Passing 0 simply empties the holder.
  if (const uint32_t owned = At<OwningHolderRecord>(holder).owned; owned != 0) {
    DeleteFrameworkObject(owned);
  }
  At<OwningHolderRecord>(holder).owned = object;
}

uint32_t OwningHolderBDeletingDestructor(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter<"OwningHolderBDeletingDestructor">();
  // The shared DeletingDestructor step only restores the table, so this class has its own version:
  // the owned object must be deleted while the holder's storage can still be read.
  OwningHolderBDestroy(holder);
  if ((flags & kDeleteStorage) != 0) core_runtime::FrameworkDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kOwningHolderBDeletingDestructorEntry, OwningHolderBDeletingDestructor);

// --- Held references ------------------------------------------------------------------------

void HeldReferenceRelease(uint32_t pointer) {
  vdk::guest::Enter<"HeldReferenceRelease">();
  // The argument is the address of the word, not of the object, so the object's address is loaded
  // first. The release then goes through that object's own table and may delete it.
  RefCountedReleaseCall(At<vdk::be_u32>(pointer));
}

}  // namespace tavo::online::foundation
