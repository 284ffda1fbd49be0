// Per-instance variables: the 16-bit value and the 88-byte settings entry classes.
#include "online/strings/instances/per_instance_variables.h"

#include <array>
#include <atomic>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/global_registry.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/online_methods.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::strings {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// Implements two kinds of guest-memory variable, a 16-bit value and an 88-byte settings entry, on
// one pattern. Init fills the record and appends it to the global registry; later allocate,
// release and reset calls arrive through the class's slot table. Both kinds build their arrays
// with AllocateArray and drop them with ReleaseArray, so a zero `values` word means no array in
// either. Readers pass through ReadsElement, which combines the shared mode switch, the instance
// count and the array address, and otherwise use the value kept in the record itself.
inline constexpr vdk::own::Block kInstanceMethods = MethodRun(44, MethodGroup::kAsyncAndInstances);

using DestructorSignature = uint32_t(uint32_t, uint32_t);
// Each index gives one guest address. The slot arrays below store that address and
// VDK_GUEST_FUNCTION binds a host function to it, so the index, the signature and the binding have
// to change together.
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(0), DestructorSignature>
    kPerInstanceU16DestructorEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(1), void(uint32_t)>
    kPerInstanceU16AllocateEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(2), void(uint32_t)>
    kPerInstanceU16ReleaseEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(3), void(uint32_t, uint32_t)>
    kPerInstanceU16ResetEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(4), DestructorSignature>
    kPerInstanceEntryDestructorEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(5), void(uint32_t)>
    kPerInstanceEntryAllocateEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(6), void(uint32_t)>
    kPerInstanceEntryReleaseEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(7), void(uint32_t, uint32_t)>
    kPerInstanceEntryResetEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(8), DestructorSignature>
    kInstanceSettingsMemberDestructorEntry;

// Slots 0 to 5 of a registry entry: destructor, allocate, release, reset, and the chain's own
// GetNext and SetNext.
constexpr std::array<uint32_t, 6> kU16Slots{kPerInstanceU16DestructorEntry.kAddress,
                                            kPerInstanceU16AllocateEntry.kAddress,
                                            kPerInstanceU16ReleaseEntry.kAddress,
                                            kPerInstanceU16ResetEntry.kAddress,
                                            foundation::kRegistryEntryGetNextEntry.kAddress,
                                            foundation::kRegistryEntrySetNextEntry.kAddress};
// Same slot order as the 16-bit kind, since the registry handles both alike. The shared GetNext
// and SetNext fit because both records begin with the table word followed by the link.
constexpr std::array<uint32_t, 6> kEntrySlots{kPerInstanceEntryDestructorEntry.kAddress,
                                              kPerInstanceEntryAllocateEntry.kAddress,
                                              kPerInstanceEntryReleaseEntry.kAddress,
                                              kPerInstanceEntryResetEntry.kAddress,
                                              foundation::kRegistryEntryGetNextEntry.kAddress,
                                              foundation::kRegistryEntrySetNextEntry.kAddress};
// The embedded object is not a registry entry, so its table has a destructor and no chain slots.
constexpr std::array<uint32_t, 1> kMemberSlots{kInstanceSettingsMemberDestructorEntry.kAddress};

// constinit rejects an initializer that would have to run at startup, so the names and slots are
// in place before dynamic initializers run.
constinit const foundation::FrameworkClass kPerInstanceU16Class{"PerInstanceU16", kU16Slots};
constinit const foundation::FrameworkClass kPerInstanceEntryClass{"PerInstanceEntry", kEntrySlots};
constinit const foundation::FrameworkClass kInstanceSettingsMemberClass{"InstanceSettingsMember",
                                                                        kMemberSlots};

// The line the entry array's allocation passes.
constexpr uint32_t kEntryArrayLine = 115;

using instance_mode_detail::g_multi_instance_mode;

// Clears only the switch. Arrays stay allocated, but ReadsElement now fails for every instance, so
// readers fall back to the value in the record.
void ResetMultiInstanceMode() {
  g_multi_instance_mode.store(0);
}
// Initializing this constant is what registers the reset hook; nothing reads the value, hence
// maybe_unused.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetMultiInstanceMode);

uint32_t InstanceCount() {
  return foundation::GlobalRegistryInstanceCount();
}

// An array of `count` elements of `size` bytes (category 10); 0 when the size does not fit in 32
// bits or the allocator refuses it.
uint32_t AllocateArray(uint32_t count, uint32_t size, uint32_t line) {
  // The product is formed in 64 bits so the range check sees the true size. With 48806447 entries
  // of 88 bytes it is 4294967336, which 32 bits would wrap to 40, far less than the fill loop
  // writes.
  const uint64_t bytes = static_cast<uint64_t>(count) * size;
  if (bytes > 0xFFFFFFFFu) return 0;
  return core_runtime::FrameworkAlloc(core_runtime::CurrentFrameworkAllocator(),
                                      static_cast<uint32_t>(bytes), core_runtime::kNoSourceFile,
                                      line, static_cast<uint32_t>(AllocationCategory::kLibrary));
}

// Takes the record's field by reference so that the guest word itself is cleared. A second call
// then finds 0 and returns, which lets allocate, release and destroy call it in any state.
void ReleaseArray(vdk::be_u32& values) {
  const uint32_t array = values;
  if (array == 0) return;
  core_runtime::FrameworkRelease(array, AllocationCategory::kLibrary);
  values = 0;
}

// Whether a reader of instance `instance` reads its element of an array of the instance count.
bool ReadsElement(uint32_t values, uint32_t instance) {
  // Instance 0 is excluded even though the array has an element 0: its value lives in the record's
  // `current`. With the mode on, an array present and a count of 4, instance 3 reads its element,
  // while instances 0 and 4 do not.
  return g_multi_instance_mode.load() != 0 && instance != 0 && values != 0 &&
         instance < InstanceCount();
}

// The fields of the entry's copy constructor and copy assignment: all but the unshared word and
// the embedded object, whose class the copy constructor sets.
void CopyEntryFields(InstanceSettingsEntry& to, const InstanceSettingsEntry& from) {
  // The casts turn each big-endian field into a host value and the assignment stores it big-endian
  // again. Padding bytes are not copied.
  to.flag1 = static_cast<uint8_t>(from.flag1);
  to.value2 = static_cast<uint32_t>(from.value2);
  to.value3 = static_cast<uint32_t>(from.value3);
  to.flag7 = static_cast<uint8_t>(from.flag7);
  to.value8 = static_cast<uint32_t>(from.value8);
  to.value9 = static_cast<uint64_t>(from.value9);
  for (int i = 0; i < 4; ++i)
    to.values10[i] = static_cast<uint32_t>(from.values10[i]);
  for (int i = 0; i < 2; ++i)
    to.floats14[i] = static_cast<float>(from.floats14[i]);
  for (int i = 0; i < 3; ++i)
    to.values16[i] = static_cast<uint32_t>(from.values16[i]);
  for (int i = 0; i < 4; ++i)
    to.flags19[i] = static_cast<uint8_t>(from.flags19[i]);
  for (int i = 0; i < 2; ++i)
    to.values23[i] = static_cast<uint32_t>(from.values23[i]);
}

// The table word comes from this file's class and not from `from`, so a copy has the
// InstanceSettingsMember identity whatever the source's word holds.
void CopyConstructEntry(InstanceSettingsEntry& to, const InstanceSettingsEntry& from) {
  CopyEntryFields(to, from);
  to.member_table = InstanceSettingsMemberTable();
}

// Slot 0 of the entry kind: hands the variable, the caller's flags and this class's table to
// DeleteRestoringTable and returns its result unchanged.
uint32_t PerInstanceEntryDeletingDestructor(uint32_t variable, uint32_t flags) {
  vdk::guest::Enter<"PerInstanceEntryDeletingDestructor">();
  return DeleteRestoringTable(variable, flags, PerInstanceEntryTable());
}
VDK_GUEST_FUNCTION(kPerInstanceEntryDestructorEntry, PerInstanceEntryDeletingDestructor);

uint32_t InstanceSettingsMemberDeletingDestructor(uint32_t member, uint32_t flags) {
  vdk::guest::Enter<"InstanceSettingsMemberDeletingDestructor">();
  return DeleteRestoringTable(member, flags, InstanceSettingsMemberTable());
}
VDK_GUEST_FUNCTION(kInstanceSettingsMemberDestructorEntry,
                   InstanceSettingsMemberDeletingDestructor);

}  // namespace

void SetMultiInstanceMode(uint32_t on) {
  // Any nonzero argument is stored as 1. Switching the mode neither makes nor releases arrays, so
  // instances above 0 get their own values only once an array exists too.
  g_multi_instance_mode.store(on != 0 ? 1 : 0);
}

// --- 16-bit values --------------------------------------------------------------------------

uint32_t PerInstanceU16Table() {
  return kPerInstanceU16Class.Table();
}

void PerInstanceU16Init(uint32_t variable, uint32_t initial_value) {
  vdk::guest::Enter<"PerInstanceU16Init">();
  // Read before the record is written, so the result does not depend on whether `initial_value`
  // points into that record.
  const uint16_t initial = At<vdk::be_u16>(initial_value);
  PerInstanceU16Record& record = At<PerInstanceU16Record>(variable);
  record.table = PerInstanceU16Table();
  record.next = 0;
  // Must be 0 before the allocate step below, which starts by releasing whatever address this word
  // holds.
  record.values = 0;
  record.current = initial;
  record.initial = initial;
  // Added only after all fields are set, because the registry reaches the variable through its
  // table and link words.
  foundation::GlobalRegistryAdd(0, variable);
  // With a count of 0 or 1 no array is needed: `current` serves the single instance.
  if (InstanceCount() >= 2) PerInstanceU16AllocateInstances(variable);
}

void PerInstanceU16AllocateInstances(uint32_t variable) {
  vdk::guest::Enter<"PerInstanceU16AllocateInstances">();
  PerInstanceU16Record& record = At<PerInstanceU16Record>(variable);
  // The old array goes first, so if the new allocation fails the earlier per-instance values are
  // lost and readers return to `current`.
  ReleaseArray(record.values);
  const uint32_t count = InstanceCount();
  const uint32_t values = AllocateArray(count, 2, 0);
  // Stored before the zero check, so a failed allocation is recorded as no array.
  record.values = values;
  if (values == 0) return;
  const uint16_t initial = record.initial;
  // Uses the same `count` the array was sized with. For 3 instances it writes at offsets 0, 2 and
  // 4.
  for (uint32_t i = 0; i < count; ++i)
    At<vdk::be_u16>(values + 2 * i) = initial;
}
VDK_GUEST_FUNCTION(kPerInstanceU16AllocateEntry, PerInstanceU16AllocateInstances);

void PerInstanceU16ReleaseInstances(uint32_t variable) {
  vdk::guest::Enter<"PerInstanceU16ReleaseInstances">();
  ReleaseArray(At<PerInstanceU16Record>(variable).values);
}
VDK_GUEST_FUNCTION(kPerInstanceU16ReleaseEntry, PerInstanceU16ReleaseInstances);

void PerInstanceU16ResetInstance(uint32_t variable, uint32_t index) {
  vdk::guest::Enter<"PerInstanceU16ResetInstance">();
  const PerInstanceU16Record& record = At<PerInstanceU16Record>(variable);
  const uint32_t values = record.values;
  // With a count of 4, index 3 writes at offset 6 and index 4 is ignored. Index 0 writes element 0
  // of the array, not `current`.
  if (values == 0 || index >= InstanceCount()) return;
  At<vdk::be_u16>(values + 2 * index) = static_cast<uint16_t>(record.initial);
}
VDK_GUEST_FUNCTION(kPerInstanceU16ResetEntry, PerInstanceU16ResetInstance);

uint32_t PerInstanceU16Value(uint32_t variable, uint32_t instance) {
  const PerInstanceU16Record& record = At<PerInstanceU16Record>(variable);
  const uint32_t values = record.values;
  if (ReadsElement(values, instance)) return At<vdk::be_u16>(values + 2 * instance);
  return record.current;
}

uint32_t PerInstanceU16Place(uint32_t variable, uint32_t instance) {
  const uint32_t values = At<PerInstanceU16Record>(variable).values;
  if (ReadsElement(values, instance)) return values + 2 * instance;
  // A write for an instance above 0 that has no element must not land in instance 0's value, so it
  // gets 0 here, although PerInstanceU16Value returns `current` in the same state. Callers have to
  // test for 0 before writing.
  if (g_multi_instance_mode.load() != 0 && instance != 0) return 0;
  return variable + static_cast<uint32_t>(offsetof(PerInstanceU16Record, current));
}

void PerInstanceU16Destroy(uint32_t variable) {
  vdk::guest::Enter<"PerInstanceU16Destroy">();
  // Unlinked before the array is released and the table replaced, so a later chain walk cannot
  // reach a half-destroyed variable. The first argument matches the one Init passed to
  // GlobalRegistryAdd.
  foundation::GlobalRegistryRemove(0, variable);
  ReleaseArray(At<PerInstanceU16Record>(variable).values);
  foundation::RegistryEntryReset(variable);
}

uint32_t PerInstanceU16Delete(uint32_t variable, uint32_t flags) {
  vdk::guest::Enter<"PerInstanceU16Delete">();
  PerInstanceU16Destroy(variable);
  // The storage goes last, since the destroy step still uses the record. When the flag is set, the
  // returned address is only a number and must not be dereferenced.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(variable);
  return variable;
}
VDK_GUEST_FUNCTION(kPerInstanceU16DestructorEntry, PerInstanceU16Delete);

// --- 88-byte settings entries ---------------------------------------------------------------

uint32_t PerInstanceEntryTable() {
  return kPerInstanceEntryClass.Table();
}

uint32_t InstanceSettingsMemberTable() {
  return kInstanceSettingsMemberClass.Table();
}

void PerInstanceEntryInit(uint32_t variable, uint32_t default_entry) {
  vdk::guest::Enter<"PerInstanceEntryInit">();
  const InstanceSettingsEntry& from = At<InstanceSettingsEntry>(default_entry);
  PerInstanceEntryRecord& record = At<PerInstanceEntryRecord>(variable);
  record.table = PerInstanceEntryTable();
  record.next = 0;
  record.values = 0;
  CopyConstructEntry(record.current, from);
  // CopyConstructEntry skips this word and the member's data word, so the constructor copies both
  // by hand, here and for `initial`.
  record.current.unshared = static_cast<uint32_t>(from.unshared);
  record.current.member_data = static_cast<uint32_t>(from.member_data);
  CopyConstructEntry(record.initial, from);
  record.initial.unshared = static_cast<uint32_t>(from.unshared);
  record.initial.member_data = static_cast<uint32_t>(from.member_data);
  foundation::GlobalRegistryAdd(0, variable);
  if (InstanceCount() >= 2) CreateInstanceEntries(variable);
}

void CreateInstanceEntries(uint32_t variable) {
  vdk::guest::Enter<"CreateInstanceEntries">();
  PerInstanceEntryRecord& record = At<PerInstanceEntryRecord>(variable);
  ReleaseArray(record.values);
  const uint32_t count = InstanceCount();
  // Four instances take 4 * 88 = 352 bytes.
  const uint32_t entries = AllocateArray(count, sizeof(InstanceSettingsEntry), kEntryArrayLine);
  record.values = entries;
  if (entries == 0) return;
  // The count is read again before each copy, as the console's loop does, but never past the
  // array made for `count`.
  for (uint32_t i = 0; i < count && i < InstanceCount(); ++i) {
    // Unlike the constructor, this adds no copy of `unshared` or `member_data`, so code that needs
    // those words in an element must set them itself.
    CopyConstructEntry(At<InstanceSettingsEntry>(entries + i * sizeof(InstanceSettingsEntry)),
                       record.initial);
  }
}
VDK_GUEST_FUNCTION(kPerInstanceEntryAllocateEntry, CreateInstanceEntries);

void PerInstanceEntryReleaseInstances(uint32_t variable) {
  vdk::guest::Enter<"PerInstanceEntryReleaseInstances">();
  ReleaseArray(At<PerInstanceEntryRecord>(variable).values);
}
VDK_GUEST_FUNCTION(kPerInstanceEntryReleaseEntry, PerInstanceEntryReleaseInstances);

void PerInstanceEntryResetInstance(uint32_t variable, uint32_t index) {
  vdk::guest::Enter<"PerInstanceEntryResetInstance">();
  PerInstanceEntryRecord& record = At<PerInstanceEntryRecord>(variable);
  const uint32_t entries = record.values;
  if (entries == 0 || index >= InstanceCount()) return;
  // Assigns fields instead of copy-constructing: the element already exists, so its member table,
  // member data and `unshared` words stay as they are.
  CopyEntryFields(At<InstanceSettingsEntry>(entries + index * sizeof(InstanceSettingsEntry)),
                  record.initial);
}
VDK_GUEST_FUNCTION(kPerInstanceEntryResetEntry, PerInstanceEntryResetInstance);

// Never returns 0, unlike PerInstanceU16Place: an instance without an element gets the address of
// instance 0's entry, at offset 16 of the variable. With an array, instance 2 gets `values` + 176.
uint32_t PerInstanceEntryFor(uint32_t variable, uint32_t instance) {
  const uint32_t values = At<PerInstanceEntryRecord>(variable).values;
  if (ReadsElement(values, instance)) {
    return values + instance * static_cast<uint32_t>(sizeof(InstanceSettingsEntry));
  }
  return variable + static_cast<uint32_t>(offsetof(PerInstanceEntryRecord, current));
}

}  // namespace tavo::online::strings
