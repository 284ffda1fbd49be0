// Records of the foundation's objects, as they lie in guest memory (big-endian, 32-bit guest
// pointers): the reference-counted base, the tagged base and the small classes beside it, the
// thread-owner guard, the registry chain's entries, the one-shot callback, registered values and
// the result-text registrations. The result record is results/results_records.h's.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// --- Reference-counted base -----------------------------------------------------------------

// The base of shared framework objects: slot 0 deleting destructor (object, flags), slot 1
// AddRef, slot 2 Release. Derived classes put their fields after the count.
struct RefCountedRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(RefCountedRecord, 8);

inline constexpr uint32_t kDeletingDestructorSlot = 0;
inline constexpr uint32_t kAddRefSlot = 1;
inline constexpr uint32_t kReleaseSlot = 2;
// Bit 0 of a deleting destructor's flags: also return the storage to the framework allocator.
inline constexpr uint32_t kDeleteStorage = 1;

// --- Tagged base and small classes ----------------------------------------------------------

struct TaggedObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 tag;
};
VDK_RECORD_SIZE(TaggedObjectRecord, 8);

// Laid out as the console's compiler aligns it: the word on 4 bytes, the value on 8.
struct FlaggedValueRecord {
  vdk::be_u32 table;
  vdk::be_u8 flag;
  vdk::Pad<3> pad1;
  vdk::be_u32 word;
  vdk::Pad<4> pad2;
  vdk::be_u64 value;
};
VDK_RECORD_SIZE(FlaggedValueRecord, 24);
VDK_RECORD_OFFSET(FlaggedValueRecord, word, 8);
VDK_RECORD_OFFSET(FlaggedValueRecord, value, 16);

struct ZeroWordObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(ZeroWordObjectRecord, 8);

// A member function and the adjustment added to the object pointer before it is called.
struct BoundCallback {
  vdk::be_u32 function;
  vdk::be_u32 adjustment;
};
VDK_RECORD_SIZE(BoundCallback, 8);

struct BoundCallRecord {
  vdk::be_u32 table;
  vdk::be_u32 object;
  BoundCallback callback;
  vdk::be_u32 argument;
};
VDK_RECORD_SIZE(BoundCallRecord, 20);
VDK_RECORD_OFFSET(BoundCallRecord, argument, 16);

// A holder that deletes the object it owns (its slot 0 with flag 1).
struct OwningHolderRecord {
  vdk::be_u32 table;
  vdk::be_u32 owned;
};
VDK_RECORD_SIZE(OwningHolderRecord, 8);

// The reference-counted byte buffer's fields after its base.
struct PooledBufferView {
  RefCountedRecord base;
  vdk::be_u32 data;
  vdk::be_u32 size;
  vdk::be_u32 capacity;
};
VDK_RECORD_SIZE(PooledBufferView, 20);

// --- Thread-owner guard ---------------------------------------------------------------------

// The id of the thread running through the guard, 0 when none.
struct ThreadOwnerGuard {
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(ThreadOwnerGuard, 4);

// Slot of the callback object that RunAsOwner runs.
inline constexpr uint32_t kGuardedCallbackSlot = 1;

// --- Registry chain -------------------------------------------------------------------------

// The base of the entries of the process-wide registry chain; derived entries put their fields
// after the next pointer. The chain reaches the pointer only through slots 4 and 5.
struct RegistryEntryRecord {
  vdk::be_u32 table;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(RegistryEntryRecord, 8);

inline constexpr uint32_t kOnFrameworkStartSlot = 1;
inline constexpr uint32_t kOnFrameworkStopSlot = 2;
inline constexpr uint32_t kOnInstanceCreatedSlot = 3;
inline constexpr uint32_t kRegistryGetNextSlot = 4;
inline constexpr uint32_t kRegistrySetNextSlot = 5;
// GlobalRegistryIndexOf of an entry that is not linked.
inline constexpr uint32_t kRegistryNotLinked = 0xFFFF;

// --- One-shot callback ----------------------------------------------------------------------

// Armed while function is not 0; keepAlive (a reference-counted object or 0) is referenced while
// armed. The function is called as (owner, FrameworkResult by value, address of userData).
struct OneShotCallback {
  vdk::be_u32 tag;
  vdk::be_u32 keep_alive;
  vdk::be_u32 function;
  vdk::be_u32 user_data;
};
VDK_RECORD_SIZE(OneShotCallback, 16);
VDK_RECORD_OFFSET(OneShotCallback, user_data, 12);

// --- Registered values ----------------------------------------------------------------------

struct RegisteredValue {
  vdk::be_u32 word1;
  vdk::be_u32 word2;
  vdk::be_u32 name;  // FrameworkString: address of the characters, or 0
  vdk::be_u32 stored_value;
  vdk::be_u8 frozen;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(RegisteredValue, 20);
VDK_RECORD_OFFSET(RegisteredValue, stored_value, 12);

// --- Result texts ---------------------------------------------------------------------------

// A facility's texts: an array of C-string addresses indexed by the low 16 bits of a code.
struct ResultTextRegistration {
  vdk::be_u32 facility;
  vdk::be_u32 texts;
};
VDK_RECORD_SIZE(ResultTextRegistration, 8);

inline constexpr uint32_t kResultTextSlots = 6;

}  // namespace tavo::online::foundation
