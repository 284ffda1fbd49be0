// ThreadOwnerGuard (objects_records.h): lets one thread at a time run a callback object
// and ignores a nested call from the thread that already runs it. Waiting threads poll every
// 10 ms, so it suits short callbacks.
//
// The interface bases: five polymorphic base types without data (the network provider and its
// per-socket objects are built on them). Their destructors only put the base's table back; the
// first base's deleting destructor frees with the C runtime, the others' with FrameworkDelete.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

void ThreadOwnerGuardInit(uint32_t guard);
// Runs slot 1 of `callback` (its only argument the object) as the guard's owner: at once when
// the calling thread already owns the guard (then nothing runs), else after waiting for the
// guard to be free.
void RunAsOwner(uint32_t guard, uint32_t callback);
// The same routine under the name its callers in the core runtime use.
inline void RunExclusive(uint32_t owner_word, uint32_t record) {
  RunAsOwner(owner_word, record);
}

enum class InterfaceBase : uint32_t {
  kFirst = 0,  // freed with the C runtime's free
  kSecond = 1,
  kThird = 2,
  kFourth = 3,
  kFifth = 4,
};
inline constexpr uint32_t kInterfaceBaseCount = 5;

// The base's method table: slot 0 its deleting destructor; derived classes add their slots.
uint32_t InterfaceBaseTable(InterfaceBase base);
// The destructor body: the base's table back.
void InterfaceBaseReset(uint32_t object, InterfaceBase base);
// The deleting destructor: the destructor body, then the release on flag bit 0. Returns object.
uint32_t InterfaceBaseDeletingDestructor(uint32_t object, uint32_t flags, InterfaceBase base);

}  // namespace tavo::online::foundation
