// Locked accessors, the shared singleton and the transform filter's locked entry points.
#include "online/core_runtime/locks/locked_accessors.h"

#include <mutex>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/cipher/cipher_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/service_object.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

uint32_t Word(uint32_t record, uint32_t index) {
  return At<vdk::be_u32>(record + 4 * index);
}

constexpr uint32_t kVectorFirstWord = 1;
constexpr uint32_t kVectorLastWord = 2;
constexpr uint32_t kVectorLockWord = 7;
// A byte offset, unlike the three word indices above, which Word or the callers multiply by 4 (the
// lock in word 7 lies at byte 28).
constexpr uint32_t kElementFlagOffset = 16;

// The shared singleton (forgotten with the framework generation it was set in) and its lock.
struct SharedSingletonState {
  // Guards the two fields below even while framework locking is disabled, when the framework lock
  // around them does nothing.
  std::mutex mutex;
  uint32_t object = 0;
  uint32_t generation = 0;
};

SharedSingletonState& Singleton() {
  static SharedSingletonState state;
  return state;
}

constinit ProcessLockedRecord g_singleton_lock{"shared singleton lock",
                                               sizeof(CriticalSectionObject), 0, 1, 0};

// The singleton's lock, 0 when none could be had.
uint32_t SingletonLock() {
  return g_singleton_lock.Address();
}

// The singleton of the current framework generation (the caller holds the state's mutex).
uint32_t& SingletonObject(SharedSingletonState& state) {
  if (state.generation != foundation::FrameworkGeneration()) {
    state.generation = foundation::FrameworkGeneration();
    // The old address is dropped without a release call, since it belongs to an earlier
    // generation.
    state.object = 0;
  }
  return state.object;
}

// Each buffer's size trimmed to its capacity; returns the size.
uint32_t TrimmedSize(uint32_t buffer) {
  vdk::be_u32& size = At<vdk::be_u32>(buffer + 12);
  const uint32_t capacity = At<vdk::be_u32>(buffer + 16);
  // The trimmed size is written back into the buffer, so its owner sees it too: size 100 with
  // capacity 64 becomes 64.
  if (size > capacity) size = capacity;
  return size;
}

}  // namespace

uint32_t LockedWordGet(uint32_t record) {
  vdk::guest::Enter<"LockedWordGet">();
  // The record's own address serves as the lock, so its first word must be the critical-section
  // word. The value is a snapshot that may change as soon as the lock is left.
  FrameworkScopedLock lock(record);
  return Word(record, 6);
}

uint32_t LockedWordIsZero(uint32_t record) {
  vdk::guest::Enter<"LockedWordIsZero">();
  FrameworkScopedLock lock(record);
  return Word(record, 6) == 0 ? 1 : 0;
}

uint32_t AllElementsFlagged(uint32_t record) {
  vdk::guest::Enter<"AllElementsFlagged">();
  FrameworkScopedLock lock(record + 4 * kVectorLockWord);
  const uint32_t first = Word(record, kVectorFirstWord);
  const uint32_t last = Word(record, kVectorLastWord);
  // The loop below stops only when it meets last exactly, so both cases must be ruled out first:
  // from 0x100 to 0x106 it would step through 0x104 to 0x108 and run on. The result is 1, the same
  // as for an empty vector.
  if (last < first || (last - first) % 4 != 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "element vector of {:#010x} runs from {:#010x} to {:#010x}: taken as empty",
                  record, first, last);
    return 1;
  }
  for (uint32_t element = first; element != last; element += 4) {
    if (At<vdk::be_u8>(At<vdk::be_u32>(element) + kElementFlagOffset) == 0) return 0;
  }
  return 1;
}

void ObjectLockSet(uint32_t record, uint32_t enter) {
  vdk::guest::Enter<"ObjectLockSet">();
  // Only the low byte decides, so 0x100 counts as leave. Enter and leave are separate calls here,
  // and the caller has to pair them on the same thread.
  if ((enter & 0xFF) != 0) {
    FrameworkLock(record + 4 * kVectorLockWord);
  } else {
    FrameworkUnlock(record + 4 * kVectorLockWord);
  }
}

uint32_t GetSharedSingleton() {
  vdk::guest::Enter<"GetSharedSingleton">();
  const uint32_t lock = SingletonLock();
  if (lock == 0) return 0;
  FrameworkScopedLock scoped(lock);
  std::lock_guard guard(Singleton().mutex);
  // No reference is added for the caller, and both locks are left on return, so the object stays
  // valid only as long as something else keeps it.
  return SingletonObject(Singleton());
}

void SetSharedSingleton(uint32_t object) {
  vdk::guest::Enter<"SetSharedSingleton">();
  const uint32_t lock = SingletonLock();
  if (lock == 0) return;
  FrameworkScopedLock scoped(lock);
  std::lock_guard guard(Singleton().mutex);
  // The object stored before is replaced without being released, and no reference is taken on the
  // new one.
  SingletonObject(Singleton()) = object;
}

void ReleaseSharedSingleton() {
  vdk::guest::Enter<"ReleaseSharedSingleton">();
  const uint32_t lock = SingletonLock();
  if (lock == 0) return;
  FrameworkScopedLock scoped(lock);
  uint32_t object = 0;
  {
    // The mutex is held just for this read and not across the guest call below. That method may
    // come back into these functions on the same thread, which the recursive framework lock
    // permits but std::mutex does not.
    std::lock_guard guard(Singleton().mutex);
    object = SingletonObject(Singleton());
  }
  if (object == 0) return;
  // Read before the release, because the object's memory may be gone afterwards. A count of 1
  // means this call gives up the last reference; with a count of 3 the singleton stays set.
  const uint32_t count_before = Word(object, 1);
  vdk::guest::CallMethod<void(uint32_t)>(2, object);  // Release
  if (count_before == 1) {
    std::lock_guard guard(Singleton().mutex);
    // Compared again because the release may have led to another object being set meanwhile, and
    // that one must not be cleared.
    if (uint32_t& current = SingletonObject(Singleton()); current == object) current = 0;
  }
}

uint32_t FilterForward(uint32_t filter, uint32_t input, uint32_t output) {
  vdk::guest::Enter<"FilterForward">();
  // Held across the transform and both additions, so the byte totals stay in step with the calls
  // when several threads share the filter.
  FrameworkScopedLock lock(filter + 16);
  const uint32_t status =
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(1, filter, input, output);
  vdk::be_u32& bytes_in = At<vdk::be_u32>(filter + 8);
  // Sizes are read after the call, so the totals count what the method left in the buffers, cut to
  // their capacity. They grow whatever the status is, and wrap at 32 bits.
  bytes_in = bytes_in + TrimmedSize(input);
  vdk::be_u32& bytes_out = At<vdk::be_u32>(filter + 12);
  bytes_out = bytes_out + TrimmedSize(output);
  return status;
}

uint32_t FilterReverse(uint32_t filter, uint32_t input, uint32_t output) {
  vdk::guest::Enter<"FilterReverse">();
  FrameworkScopedLock lock(filter + 16);
  // Goes through method 2 instead of 1, and neither adds to the byte totals nor trims the buffers.
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(2, filter, input, output);
}

uint32_t KeyLengthInRange(uint32_t object) {
  vdk::guest::Enter<"KeyLengthInRange">();
  const LimitedKeyObjectRecord& keyed = At<LimitedKeyObjectRecord>(object);
  const uint32_t first = keyed.key.first;
  const uint32_t last = keyed.key.last;
  // Without this test the unsigned subtraction below would wrap to a huge length.
  if (last < first) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "key of {:#010x} runs from {:#010x} to {:#010x}", object,
                  first, last);
    return 0;
  }
  const uint32_t length = last - first;
  // Both limits are inclusive: with a minimum of 5 and a maximum of 16, a 16-byte key passes and a
  // 17-byte key does not.
  return keyed.minimum_key_length <= length && length <= keyed.maximum_key_length ? 1 : 0;
}

void RegisterWithAddressRegistry(uint32_t object, uint32_t argument) {
  vdk::guest::Enter<"RegisterWithAddressRegistry">();
  const uint32_t registry = foundation::ServiceObjectOrDefault();
  if (registry == 0) return;
  const uint32_t part = object + kRegistrationPartOffset;
  // A part whose first word is 0 has no section yet. Passing 0 makes the scoped lock skip it,
  // where FrameworkLock would log an error, and the registration goes ahead unlocked.
  const FrameworkScopedLock lock(At<vdk::be_u32>(part) != 0 ? part : 0);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(kAddressRegistryRegisterSlot,
                                                                 registry, part, argument);
}

void SetInnerWord(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"SetInnerWord">();
  // Word 2 of the object points to an inner record, whose word 1 is written. No lock is taken and
  // the pointer is not tested, so the inner record must exist.
  At<vdk::be_u32>(Word(object, 2) + 4) = value;
}

uint32_t GetThirdWord(uint32_t object) {
  vdk::guest::Enter<"GetThirdWord">();
  return Word(object, 2);
}

}  // namespace tavo::online::core_runtime
