// Small framework objects of the foundation: the flag object, the recursive owner, release
// operations and holders, bound callbacks, value words, the byte ratio, fixed-width hexadecimal,
// the lifecycle state tests and the keyed cipher's reset and byte swap.
#include "online/foundation/classes/owners_and_holders.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "online/core_runtime/cipher/cipher_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/classes/classes_methods.h"
#include "online/foundation/classes/classes_records.h"
#include "online/foundation/classes/polymorphic_classes.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/text/hex_base64.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Gives guest objects small behaviours through free functions that take guest addresses and reach
// the fields with At. The close and delete functions go through an object's own method slots, so
// its class decides how it closes and frees itself. DeleterHolderInit stores the guest address of
// one of them for a later call. The recursive owner records which thread holds a lock and how
// deeply, but takes no lock itself. The value words, totals and cipher state are plain guest
// memory, changed without synchronisation.
inline constexpr vdk::guest::Method<kDeletingDestructorSlot, uint32_t(uint32_t, uint32_t)> kDelete;
inline constexpr vdk::guest::Method<kCloseSlot, uint32_t(uint32_t)> kClose;

// The state is compared whole with these values, not tested bit by bit: 48 would be neither
// stopping nor stopped.
constexpr uint32_t kStopping = 16;
constexpr uint32_t kStopPending = 32;
constexpr uint32_t kStopped = 64;

}  // namespace

// --- Flag object ----------------------------------------------------------------------------

uint32_t FlagObjectBaseInit(uint32_t object) {
  vdk::guest::Enter<"FlagObjectBaseInit">();
  SmallClassReset(object, SmallClass::kFlagObjectBase);
  At<FlagObjectRecord>(object).flag = 0;
  return object;
}

uint32_t FlagObjectInit(uint32_t object) {
  vdk::guest::Enter<"FlagObjectInit">();
  FlagObjectBaseInit(object);
  // The derived table overwrites the one the base constructor stored, so the two calls cannot
  // change places.
  SmallClassReset(object, SmallClass::kFlagObject);
  return object;
}

void FlagObjectBaseReset(uint32_t object) {
  vdk::guest::Enter<"FlagObjectBaseReset">();
  SmallClassReset(object, SmallClass::kFlagObjectBase);
}

uint32_t FlagRecordInit(uint32_t object) {
  vdk::guest::Enter<"FlagRecordInit">();
  SmallClassReset(object, SmallClass::kFlagRecord);
  At<FlagObjectRecord>(object).flag = 0;
  return object;
}

// --- Recursive owner ------------------------------------------------------------------------

uint32_t RecursiveOwnerInit(uint32_t owner) {
  vdk::guest::Enter<"RecursiveOwnerInit">();
  SmallClassReset(owner, SmallClass::kRecursiveOwner);
  RecursiveOwnerRecord& record = At<RecursiveOwnerRecord>(owner);
  // Count 0 and owner 0 belong together: a free owner must not name a thread, or
  // RecursiveOwnerIsHeldByCaller would answer true for that thread.
  record.count = 0;
  record.owner = 0;
  record.mode = 1;
  record.aux = 0;
  return owner;
}

void RecursiveOwnerSetMode(uint32_t owner, uint32_t value) {
  At<RecursiveOwnerRecord>(owner).mode = value;
}
void RecursiveOwnerSetAux(uint32_t owner, uint32_t value) {
  At<RecursiveOwnerRecord>(owner).aux = value;
}
void RecursiveOwnerClearAux(uint32_t owner) {
  At<RecursiveOwnerRecord>(owner).aux = 0;
}

void RecursiveOwnerAcquire(uint32_t owner) {
  vdk::guest::Enter<"RecursiveOwnerAcquire">();
  RecursiveOwnerRecord& record = At<RecursiveOwnerRecord>(owner);
  // The outermost acquire names the thread and nested ones leave it, so an acquire from another
  // thread at a count above 0 would be booked to the first holder.
  if (record.count == 0u) record.owner = vdk::kernel::GetCurrentThreadId();
  record.count = record.count + 1u;
}

// After two acquires the count is 2: the first release takes it to 1 and keeps the owner, the
// second clears both.
void RecursiveOwnerRelease(uint32_t owner) {
  vdk::guest::Enter<"RecursiveOwnerRelease">();
  RecursiveOwnerRecord& record = At<RecursiveOwnerRecord>(owner);
  // An unmatched release (count 0) leaves the counter free rather than wrapping it.
  if (record.count <= 1u) {
    record.owner = 0;
    record.count = 0;
    return;
  }
  record.count = record.count - 1u;
}

bool RecursiveOwnerIsHeldByCaller(uint32_t owner) {
  // The count need not be read, because the release that ends the last hold clears the owner with
  // it.
  return At<RecursiveOwnerRecord>(owner).owner == vdk::kernel::GetCurrentThreadId();
}

// --- Release operations and holders ---------------------------------------------------------

void CloseAndDeleteObject(uint32_t /*owner*/, uint32_t pointer) {
  vdk::guest::Enter<"CloseAndDeleteObject">();
  // The argument is the address of the word that holds the object, hence one load before the
  // calls. The word must hold an object, since both slots are looked up through its table.
  const uint32_t object = At<vdk::be_u32>(pointer);
  // Close comes first because the object is gone after the delete; its result is not looked at.
  kClose(object);
  kDelete(object, kDeleteStorage);
}
// Gives the function a guest code address, the one that CloseAndDeleteObjectAddress hands out.
VDK_GUEST_FUNCTION(kCloseAndDeleteObjectEntry, CloseAndDeleteObject);

void CloseIfActiveAndDelete(uint32_t owner, uint32_t pointer) {
  vdk::guest::Enter<"CloseIfActiveAndDelete">();
  const uint32_t object = At<vdk::be_u32>(pointer);
  if (object == 0) return;  // nothing to close or delete, whatever the owner's state
  // The owner's state is read only once there is an object, and it decides about the close alone.
  if (At<vdk::be_u32>(owner + kOwnerStateOffset) == kOwnerStateActive) kClose(object);
  kDelete(object, kDeleteStorage);
}

uint32_t CloseAndDeleteObjectAddress() {
  return kCloseAndDeleteObjectEntry.kAddress;
}

void DeleterHolderInit(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"DeleterHolderInit">();
  DeleterHolderRecord& record = At<DeleterHolderRecord>(holder);
  record.deleter = CloseAndDeleteObjectAddress();
  record.object = object;
}

uint32_t OwningHolderInit(uint32_t holder) {
  vdk::guest::Enter<"OwningHolderInit">();
  SmallClassReset(holder, SmallClass::kOwningHolder);
  At<OwningHolderRecord>(holder).owned = 0;
  return holder;
}

void OwningHolderDestroy(uint32_t holder) {
  vdk::guest::Enter<"OwningHolderDestroy">();
  // Puts this class's own table back before the body runs, as a C++ destructor does, since a
  // derived class's table may still be in place.
  SmallClassReset(holder, SmallClass::kOwningHolder);
  const uint32_t owned = At<OwningHolderRecord>(holder).owned;
  if (owned != 0) kDelete(owned, kDeleteStorage);
}

uint32_t InvokeBoundCallback(uint32_t callback, uint32_t object) {
  vdk::guest::Enter<"InvokeBoundCallback">();
  const BoundCallback& bound = At<BoundCallback>(callback);
  // The sum is taken modulo 2^32, so a negative adjustment works too: -8 becomes 0xFFFFFFF8, and
  // object 0x1008 is passed as 0x1000.
  return vdk::guest::Call<uint32_t(uint32_t)>(bound.function,
                                              object + static_cast<uint32_t>(bound.adjustment));
}

void ReleaseFunctor(uint32_t /*functor*/, uint32_t object) {
  vdk::guest::Enter<"ReleaseFunctor">();
  RefCountedReleaseCall(object);
}

void ReleaseSelf(uint32_t object) {
  vdk::guest::Enter<"ReleaseSelf">();
  // The last reference deletes the object inside this call, so the caller must not touch it
  // afterwards unless it holds another one.
  RefCountedReleaseCall(object);
}

// --- Value word -----------------------------------------------------------------------------

namespace {
vdk::be_u32& Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}
}  // namespace

void ValueWordClear(uint32_t word) {
  Word(word) = 0;
}
void ValueWordSet(uint32_t word, uint32_t value) {
  Word(word) = value;
}
void ValueWordCopy(uint32_t word, uint32_t other) {
  Word(word) = static_cast<uint32_t>(Word(other));
}
uint32_t ValueWordGet(uint32_t word) {
  return Word(word);
}
uint32_t ValueWordAdd(uint32_t word, uint32_t value) {
  // Unsigned arithmetic wraps: 0xFFFFFFFF plus 2 stores and returns 1.
  const uint32_t updated = Word(word) + value;
  Word(word) = updated;
  return updated;
}
uint32_t ValueWordSubtract(uint32_t word, uint32_t value) {
  const uint32_t updated = Word(word) - value;
  Word(word) = updated;
  return updated;
}
void ValueWordSum(uint32_t result, uint32_t a, uint32_t value) {
  // The word at a is read before the result is written, so both may be the same address.
  Word(result) = Word(a) + value;
}
void ValueWordDifference(uint32_t result, uint32_t a, uint32_t value) {
  Word(result) = Word(a) - value;
}
uint32_t ValueWordDistance(uint32_t a, uint32_t b) {
  return Word(a) - Word(b);
}
bool ValueWordEquals(uint32_t a, uint32_t b) {
  return Word(a) == static_cast<uint32_t>(Word(b));
}
bool ValueWordDiffers(uint32_t a, uint32_t b) {
  return Word(a) != static_cast<uint32_t>(Word(b));
}

// --- Byte ratio -----------------------------------------------------------------------------

uint32_t ByteRatioAdd(uint32_t stats, uint32_t first_buffer, uint32_t second_buffer) {
  vdk::guest::Enter<"ByteRatioAdd">();
  ByteRatioStatsRecord& record = At<ByteRatioStatsRecord>(stats);
  record.first_total = record.first_total + PooledBufferSize(first_buffer);
  const uint32_t second = record.second_total + PooledBufferSize(second_buffer);
  record.second_total = second;
  return second;
}

float ByteRatio(uint32_t stats) {
  const ByteRatioStatsRecord& record = At<ByteRatioStatsRecord>(stats);
  const uint32_t first = record.first_total;
  if (first == 0) return kByteRatioNone;
  // Totals of 200 and 50 give 0.25. Totals above 2^24 may be rounded by the conversion to float.
  return static_cast<float>(static_cast<uint32_t>(record.second_total)) / static_cast<float>(first);
}

// --- Hexadecimal, lifecycle tests, keyed cipher ---------------------------------------------

uint32_t FormatHex16(uint32_t bytes, uint32_t out, uint32_t out_size) {
  vdk::guest::Enter<"FormatHex16">();
  // By 2 * 16 + 1, out_size must be at least 33.
  return BytesToHex(bytes, 16, out, out_size);
}

uint32_t FormatHex8(uint32_t bytes, uint32_t out, uint32_t out_size) {
  vdk::guest::Enter<"FormatHex8">();
  return BytesToHex(bytes, 8, out, out_size);
}

bool LifecycleIsStopping(uint32_t object) {
  const uint32_t state = At<LifecycleObjectRecord>(object).state;
  return state == kStopping || state == kStopPending;
}

bool LifecycleIsStopped(uint32_t object) {
  return At<LifecycleObjectRecord>(object).state == kStopped;
}

void KeyedCipherResetState(uint32_t cipher) {
  vdk::guest::Enter<"KeyedCipherResetState">();
  core_runtime::KeyedCipherRecord& record = At<core_runtime::KeyedCipherRecord>(cipher);
  // The saved permutation is only read, so the reset can be repeated. Permutation and indices must
  // go back together, or the cipher would stand in a state that is not its starting one.
  for (uint32_t n = 0; n < 256; ++n) {
    record.working_permutation[n] = static_cast<uint8_t>(record.saved_permutation[n]);
  }
  record.i = 0;
  record.j = 0;
}

void SwapTwoBytes(uint32_t a, uint32_t b) {
  uint8_t& first = At<uint8_t>(a);
  uint8_t& second = At<uint8_t>(b);
  // Holds the first byte while it is overwritten; with a equal to b the byte stays as it was.
  const uint8_t kept = first;
  first = second;
  second = kept;
}

}  // namespace tavo::online::foundation
