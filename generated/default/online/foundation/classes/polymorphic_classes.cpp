// The foundation's small polymorphic classes and the multi-step members beside them.
#include "online/foundation/classes/polymorphic_classes.h"

#include <array>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/classes/classes_methods.h"
#include "online/foundation/classes/classes_records.h"
#include "online/foundation/classes/owners_and_holders.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/allocation_wrappers.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Builds one method table for each SmallClass value at compile time and stores its address in word
// 0 of an object to make it one of that class. The value is the common index into entries, slots,
// names and classes. Constructors store the table and then fill the fields. A delete enters at
// slot 0, runs SmallClassDeletingDestructor for its class and ends in DeleteRestoringTable. The
// dual-base object has a second table for its counted part, whose slot 0 leads back to the whole
// object. The other members work on fixed offsets or call method slots by number.
constexpr uint32_t kClassCount = static_cast<uint32_t>(SmallClass::kCount);
// The destructors take kClassCount consecutive entry numbers from kSmallClassDestructorFirst on.
// The last must stay below the dual-base entry, or two functions would claim one guest address.
static_assert(kSmallClassDestructorFirst + kClassCount <= kDualBaseCountedDestructorEntry);

// One entry per class, its address a compile-time constant, so the tables can be built before the
// functions are registered further down.
template <uint32_t N>
constexpr vdk::guest::Entry<kSmallMemberMethods.Address(kSmallClassDestructorFirst + N),
                            SmallDeletingDestructor>
    kDestructorEntry{};

constexpr vdk::guest::Entry<kSmallMemberMethods.Address(kDualBaseCountedDestructorEntry),
                            SmallDeletingDestructor>
    kDualBaseCountedDestructor{};

// Expands to one single-slot array per class, holding the address of that class's own destructor
// entry.
template <uint32_t... N>
constexpr std::array<std::array<uint32_t, 1>, kClassCount> MakeSlots(
    std::integer_sequence<uint32_t, N...>) {
  return {std::array<uint32_t, 1>{kDestructorEntry<N>.kAddress}...};
}
constexpr auto kSlots = MakeSlots(std::make_integer_sequence<uint32_t, kClassCount>{});

// Read by SmallClass value, so the order must be that of the enumeration: the first name goes to
// value 0, the last to value 19. A name out of place would label another class's table.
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
// With constinit the array must be initialised at compile time, so ClassOf can be used even from a
// static initialiser in another source file.
constinit const std::array<FrameworkClass, kClassCount> kClasses =
    MakeClasses(std::make_integer_sequence<uint32_t, kClassCount>{});

// AddRef and Release are the RefCounted base's own functions, which work on the address of the
// counted part; just the deletion needs a function that knows the whole object.
constexpr std::array<uint32_t, 3> kDualBaseCountedSlots{kDualBaseCountedDestructor.kAddress,
                                                        kRefCountedAddRefEntry.kAddress,
                                                        kRefCountedReleaseEntry.kAddress};
constinit const FrameworkClass kDualBaseCountedClass{"DualBaseObjectCounted",
                                                     kDualBaseCountedSlots};

const FrameworkClass& ClassOf(SmallClass cls) {
  // The value is not range-checked: kCount is a count, not a class, and would index one past the
  // end.
  return kClasses[static_cast<uint32_t>(cls)];
}

void StoreTable(uint32_t object, SmallClass cls) {
  At<vdk::be_u32>(object) = ClassOf(cls).Table();
}

// Slot 0 of a table-only class: its table back, the storage freed on flag bit 0. The owning
// holder and the dual-base object run their own destructor bodies first.
template <uint32_t N>
uint32_t SmallClassDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"SmallClassDeletingDestructor">();
  constexpr auto cls = static_cast<SmallClass>(N);
  // Decided at compile time for each N, so the instantiations for the other classes contain no
  // destructor body at all.
  if constexpr (cls == SmallClass::kOwningHolder) {
    OwningHolderDestroy(object);
  } else if constexpr (cls == SmallClass::kDualBaseInterface) {
    DualBaseObjectDestroy(object);
  }
  // Has to come last, because the storage is gone afterwards when flag bit 0 is set. The table it
  // is given is the class's own, also for the dual-base object, whose body has just left the base
  // interface table there.
  return strings::DeleteRestoringTable(object, flags, ClassOf(cls).Table());
}

// A class added to SmallClass needs a registration of its own here; the assertion after the list
// stops the build until the count has been changed as well.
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
  // Undoes the offset that DualBaseObjectInit added: with the counted part at +8, a part at 0x1008
  // belongs to the object at 0x1000. The storage must be freed by the object's address, not the
  // part's.
  const uint32_t object = part - offsetof(DualBaseObjectRecord, counted);
  SmallClassDeletingDestructor<static_cast<uint32_t>(SmallClass::kDualBaseInterface)>(object,
                                                                                      flags);
  // The caller gets back the address it passed in, not the object's; after a delete with bit 0 set
  // it must not be read.
  return part;
}
VDK_GUEST_FUNCTION(kDualBaseCountedDestructor, DualBaseCountedDeletingDestructor);

inline constexpr vdk::guest::Method<kDeletingDestructorSlot, uint32_t(uint32_t, uint32_t)> kDelete;

// Calls a method by slot number with the object as first argument. Nothing checks Signature
// against the method behind the slot, so it has to match that method's parameters and result.
template <typename Signature, typename... Args>
auto SlotOf(uint32_t slot, uint32_t object, Args... args) {
  return vdk::guest::CallMethod<Signature>(slot, object, args...);
}

}  // namespace

uint32_t SmallClassTable(SmallClass cls) {
  return ClassOf(cls).Table();
}

// Sets the table word and nothing else: the other fields keep their values, so constructors must
// fill them and destructors can still read them.
void SmallClassReset(uint32_t object, SmallClass cls) {
  StoreTable(object, cls);
}

// --- Counted stubs and the value cell -------------------------------------------------------

uint32_t CountedStubInit(uint32_t object) {
  vdk::guest::Enter<"CountedStubInit">();
  StoreTable(object, SmallClass::kCountedStub);
  At<CountedStubRecord>(object).count = 0;
  return object;
}

uint32_t CountedStubCopyInit(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"CountedStubCopyInit">();
  StoreTable(object, SmallClass::kCountedStub);
  // Reads just the count, so the source may also be the longer index form, as in the call from
  // CountedStubWithIndexCopyInit. This needs the count at the same offset in both records.
  At<CountedStubRecord>(object).count = static_cast<uint32_t>(At<CountedStubRecord>(source).count);
  return object;
}

uint32_t CountedStubWithLimitInit(uint32_t object) {
  vdk::guest::Enter<"CountedStubWithLimitInit">();
  StoreTable(object, SmallClass::kCountedStubWithLimit);
  CountedStubWithLimitRecord& stub = At<CountedStubWithLimitRecord>(object);
  stub.count = 0;
  stub.limit = 100;
  return object;
}

uint32_t CountedStubWithIndexInit(uint32_t object) {
  vdk::guest::Enter<"CountedStubWithIndexInit">();
  StoreTable(object, SmallClass::kCountedStubWithIndex);
  CountedStubWithIndexRecord& stub = At<CountedStubWithIndexRecord>(object);
  stub.count = 0;
  stub.index = kNoIndex;
  stub.word = 0;
  return object;
}

uint32_t CountedStubWithIndexCopyInit(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"CountedStubWithIndexCopyInit">();
  CountedStubCopyInit(object, source);
  // Replaces the table that the base copy stored. The count has arrived with that call, which
  // leaves the index and the word to copy.
  StoreTable(object, SmallClass::kCountedStubWithIndex);
  const CountedStubWithIndexRecord& from = At<CountedStubWithIndexRecord>(source);
  CountedStubWithIndexRecord& to = At<CountedStubWithIndexRecord>(object);
  to.index = static_cast<uint32_t>(from.index);
  to.word = static_cast<uint32_t>(from.word);
  return object;
}

uint32_t CountedStubBInit(uint32_t object) {
  vdk::guest::Enter<"CountedStubBInit">();
  StoreTable(object, SmallClass::kCountedStubB);
  At<CountedStubRecord>(object).count = 0;
  return object;
}

uint32_t CountedValueCellInit(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"CountedValueCellInit">();
  StoreTable(object, SmallClass::kCountedValueCell);
  CountedValueCellRecord& cell = At<CountedValueCellRecord>(object);
  // Unlike the stubs the cell starts at 1, so a single decrement brings it to 0.
  cell.count = 1;
  cell.value = value;
  return object;
}

// --- Dual-base object -----------------------------------------------------------------------

uint32_t DualBaseObjectCountedTable() {
  return kDualBaseCountedClass.Table();
}

uint32_t DualBaseObjectInit(uint32_t object) {
  vdk::guest::Enter<"DualBaseObjectInit">();
  // The base interface table stands only while the counted part is set up; the final table
  // follows, the order in which C++ constructs bases before the object itself.
  StoreTable(object, SmallClass::kInterfaceBaseA);
  const uint32_t part = object + offsetof(DualBaseObjectRecord, counted);
  RefCountedInit(part);
  StoreTable(object, SmallClass::kDualBaseInterface);
  // Has to follow RefCountedInit. With the base's table left here, the last Release would not
  // reach the destructor that steps back from the part to the object.
  At<RefCountedRecord>(part).table = DualBaseObjectCountedTable();
  return object;
}

void DualBaseObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"DualBaseObjectDestroy">();
  const uint32_t part = object + offsetof(DualBaseObjectRecord, counted);
  // Destruction runs the other way: the part gets its own table, then its base destructor runs,
  // and the interface part goes back to its base last.
  At<RefCountedRecord>(part).table = DualBaseObjectCountedTable();
  RefCountedDestroy(part);
  StoreTable(object, SmallClass::kInterfaceBaseA);
}

// --- Float settings -------------------------------------------------------------------------

uint32_t FloatSettingInit(uint32_t object, SmallClass variant) {
  vdk::guest::Enter<"FloatSettingInit">();
  // The variant must be one of the three float setting classes, since the fields below are written
  // in that layout whatever table is chosen.
  StoreTable(object, variant);
  FloatSettingRecord& setting = At<FloatSettingRecord>(object);
  setting.flag = 0;
  setting.word = 0;
  setting.index = kNoIndex;
  setting.words[0] = 0;
  setting.words[1] = 0;
  setting.value = kFloatSettingDefault;
  return object;
}

float FloatSettingGet(uint32_t object) {
  return At<FloatSettingRecord>(object).value;
}

void FloatSettingSet(uint32_t object, float value) {
  At<FloatSettingRecord>(object).value = value;
}

// --- Multi-step members ---------------------------------------------------------------------

void InvalidateId16(uint32_t address) {
  vdk::guest::Enter<"InvalidateId16">();
  for (uint32_t word = 0; word < 4; ++word)
    At<vdk::be_u32>(address + 4 * word) = 0xFFFFFFFFu;
}

namespace {
void CopyKeyBytes(uint32_t object, uint32_t source) {
  // Copies upwards byte by byte, so neither address needs word alignment. A source that overlaps
  // the key field from below would be read after part of it had been overwritten.
  for (uint32_t i = 0; i < kKeyFieldSize; ++i) {
    At<uint8_t>(object + kKeyFieldOffset + i) = At<uint8_t>(source + i);
  }
}
// 4 + 32 = 36: a whole word for CopyKey32WithWord, a single flag byte for CopyKey32IfFlagged.
constexpr uint32_t kKeyTrailerOffset = kKeyFieldOffset + kKeyFieldSize;
}  // namespace

void CopyKey32(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"CopyKey32">();
  CopyKeyBytes(object, source);
}

void CopyKey32WithWord(uint32_t object, uint32_t source, uint32_t word) {
  vdk::guest::Enter<"CopyKey32WithWord">();
  CopyKeyBytes(object, source);
  At<vdk::be_u32>(object + kKeyTrailerOffset) = word;
}

void CopyKey32IfFlagged(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"CopyKey32IfFlagged">();
  if (At<uint8_t>(object + kKeyTrailerOffset) != 0) CopyKeyBytes(object, source);
}

namespace {
vdk::be_u32& CounterWord(uint32_t object) {
  return At<vdk::be_u32>(object + 4);
}
}  // namespace

void CounterWordIncrement(uint32_t object) {
  CounterWord(object) = CounterWord(object) + 1u;
}
void CounterWordDecrement(uint32_t object) {
  // A decrement at 0 gives 0xFFFFFFFF, so increments and decrements must be paired for the zero
  // test to mean anything.
  CounterWord(object) = CounterWord(object) - 1u;
}
bool CounterWordIsZero(uint32_t object) {
  return CounterWord(object) == 0u;
}
bool CounterWordIsNonZero(uint32_t object) {
  return CounterWord(object) != 0u;
}
void SecondCounterWordIncrement(uint32_t object) {
  vdk::be_u32& word = At<vdk::be_u32>(object + 8);
  word = word + 1u;
}

void SequenceIncrement16(uint32_t object) {
  vdk::be_u16& counter = At<vdk::be_u16>(object + 4);
  // The addition is done as int; the cast cuts 65536 to 0 before the store.
  counter = static_cast<uint16_t>(counter + 1);
}
uint16_t SequenceGet16(uint32_t object) {
  return At<vdk::be_u16>(object + 4);
}

bool DeleteOwnedObject(uint32_t object) {
  vdk::guest::Enter<"DeleteOwnedObject">();
  const uint32_t owned = At<vdk::be_u32>(object + 4);
  if (owned != 0) kDelete(owned, kDeleteStorage);
  // True also when there was nothing to delete, so the result does not tell the two cases apart.
  return true;
}

void CloseOnce(uint32_t object) {
  vdk::guest::Enter<"CloseOnce">();
  uint8_t& done = At<uint8_t>(object + 4);
  if (done != 0) return;
  // Set before the slots are called, so that a call back into CloseOnce from one of them returns
  // at once instead of closing a second time.
  done = 1;
  const uint32_t first = At<vdk::be_u32>(object + 8);
  // Only the low byte decides, as for a returned bool, and slot 19 is called just when it is not
  // 0. The first object must exist; the second may be null.
  if ((SlotOf<uint32_t(uint32_t)>(1, first) & 0xFF) != 0) {
    SlotOf<void(uint32_t, uint32_t)>(19, first, 0u);
  }
  const uint32_t second = At<vdk::be_u32>(object + 12);
  if (second != 0) SlotOf<void(uint32_t)>(10, second);
}

namespace {
// Here word 0 holds the address of another object, not a method table. The forwarders call the
// slot on that object and hand its result back.
uint32_t OwnerOf(uint32_t object) {
  return At<vdk::be_u32>(object);
}
uint32_t CountedOf(uint32_t object) {
  return At<vdk::be_u32>(object + 24);
}
}  // namespace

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
  // The reference belongs to the object at +24, not to the forwarding one, so this must match an
  // earlier ForwardAddRef or another reference held there.
  RefCountedReleaseCall(CountedOf(object));
}

void RunWhenRunning(uint32_t object, uint32_t record_pointer) {
  vdk::guest::Enter<"RunWhenRunning">();
  // The argument points to a word with the record's address, and the record holds the target at +4
  // and the value at +8. Both are loaded before the first call, so slot 6 gets the same pair even
  // if slot 7 changes the record.
  const uint32_t record = At<vdk::be_u32>(record_pointer);
  const uint32_t target = At<vdk::be_u32>(record + 4);
  const uint32_t value = At<vdk::be_u32>(record + 8);
  if (At<LifecycleObjectRecord>(object).state == 4u) {  // Running
    SlotOf<void(uint32_t, uint32_t)>(7, target, value);
  }
  // Called in whatever state the object is; while it is running, slot 7 has been called first.
  SlotOf<void(uint32_t, uint32_t)>(6, target, value);
}

bool DeadlineBefore(uint32_t object, uint64_t t) {
  // The test is strict: a deadline of 100 is before 101 but not before 100.
  return static_cast<uint64_t>(At<vdk::be_u64>(object + 8)) < t;
}

uint32_t CallSlot13(uint32_t object) {
  vdk::guest::Enter<"CallSlot13">();
  // Goes through the object's own table, unlike the forwarders, which first load another object.
  return SlotOf<uint32_t(uint32_t)>(13, object);
}

void GetBySlot23(uint32_t out, uint32_t object) {
  vdk::guest::Enter<"GetBySlot23">();
  // A structure returned by value: its address goes first (r3), the object after it (r4), as
  // the console passes them.
  vdk::guest::Call<void(uint32_t, uint32_t)>(vdk::guest::MethodAddress(object, 23), out, object);
}

void StoreTwoWords(uint32_t object, uint32_t a, uint32_t b) {
  At<vdk::be_u32>(object + 4) = a;
  At<vdk::be_u32>(object + 8) = b;
}

}  // namespace tavo::online::foundation
