// Data-object registration and usage counts: each framework instance keeps a list of the data
// objects (DataObjectRecord values held in per-instance record variables) its modules use. A
// module registers its object on the calling thread's instance's list; the framework acquires
// every listed object, and an object's first acquisition runs its set-up operation (slot 1, which
// submits the module's data blocks); releasing takes one use back from every listed object and
// empties the list.
//
// The list is singly linked through the objects' `next` words, newest first, from the instance's
// value of the list-head variable; it owns nothing. Its walks stop at a link that repeats (the
// loop guard) or leaves guest memory (both logged). No lock is taken: one thread at a time works
// on an instance's list. Addresses are guest addresses; every access goes to the calling
// thread's instance's value of a per-instance word variable (GetCurrentWordSlot).
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The three per-instance word variables, made in guest memory once per framework generation:
// the list's head (initial 0; also RegisteredBlockSetHead), the set-up value copied on a first
// acquisition of an object whose flag is set (initial 2; also InstanceWordA) and the value that
// receives it (initial 0; also InstanceWordB). 0 (logged) when guest memory refuses one.
inline constexpr uint32_t kInitialSetupValue = 2;
// Exit step: the three variables above, those this generation made, destroyed (out of the
// registry chain, their arrays freed), their blocks freed and forgotten.
void DestroyDataObjectVariables();
uint32_t DataObjectListHeadVariable();
uint32_t SetupValueVariable();
uint32_t AcquiredSetupValueVariable();
// The calling thread's instance's set-up value back to 2.
void ResetInstanceWordA();

// The one-object forms: registered 0 and next 0 / the usage count less 1 (the new count).
void ClearDataObjectLink(uint32_t object);
uint32_t DropDataObjectUse(uint32_t object);

// Puts the object at the head of the current instance's list unless it is registered already.
void RegisterDataObject(uint32_t object);
// Takes every object off the current instance's list (registered 0, next 0; counts untouched).
void UnregisterAllDataObjects();
// One use more; the first runs the object's set-up operation (slot 1), then, when its flag is
// set, copies the set-up value into the acquired value (both the current instance's).
void AcquireDataObject(uint32_t object);
// AcquireDataObject for every listed object, newest first (each object's link read after its
// set-up has run).
void AcquireAllDataObjects();
// One use less for every listed object (nothing else runs at 0), then the list emptied.
void ReleaseAllDataObjects();
// Registers the calling thread's instance's value of the per-instance record variable (the form
// of RegisterCurrentDataObjectA, RegisterCurrentDataObjectB and
// RegisterCurrentEventReportRegistrar); nothing when the instance has no value.
void RegisterCurrentDataObject(uint32_t variable);

}  // namespace tavo::online::protocol_types
