// Holders and their held objects: a holder (an addressed endpoint, a call message) keeps in its
// second word the object that serves it. These routines attach and detach a holder, keep its two
// registration words in step with the held object and dispose of a call message. Every effect
// is a call of a fixed slot of the held object; the held object's class decides what it does.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Held-object slots.
inline constexpr uint32_t kHeldAttachEndpointSlot = 7;
inline constexpr uint32_t kHeldAddRegistrationBSlot = 10;
inline constexpr uint32_t kHeldRemoveRegistrationBSlot = 11;
inline constexpr uint32_t kHeldAddRegistrationASlot = 14;
inline constexpr uint32_t kHeldRemoveRegistrationASlot = 15;
inline constexpr uint32_t kHeldDetachEndpointSlot = 18;

// The addressed endpoint's words these routines use: the held object in its second word, the
// registrations behind its embedded address record (table, held, the 40-byte address, two
// words, registration A, registration B). The connection layer's endpoint record keeps them
// there.
inline constexpr uint32_t kHolderHeldOffset = 4;
inline constexpr uint32_t kHolderRegistrationAOffset = 56;
inline constexpr uint32_t kHolderRegistrationBOffset = 60;

// The held object's AttachEndpoint / DetachEndpoint with the holder (the held word must be set).
void AttachToHeld(uint32_t holder);
void DetachFromHeld(uint32_t holder);

// With a held object: RemoveRegistration(old, holder) when the word is non-zero, then
// AddRegistration(new, holder) when new is non-zero (results not consulted). The word becomes
// new in every case.
void ReplaceRegistrationA(uint32_t holder, uint32_t value);
void ReplaceRegistrationB(uint32_t holder, uint32_t value);

// A non-zero endpoint is stored as the message's attachment and attached to its held object.
void AttachCallEndpoint(uint32_t message, uint32_t endpoint);
// Detaches the attached endpoint when there is one (the word is kept), then releases the
// message's buffer when it has one and clears its word.
void DetachAndReleaseHeld(uint32_t message);

// The held-object class with one registration slot (a word, 0 = free; in the argument order of
// slots 14 and 15): add stores the holder only for value 3 on a free slot; remove clears it only
// for value 3 on an occupied slot. `slot` is the address of the class's slot word.
bool KindThreeSlotAdd(uint32_t slot, uint32_t value, uint32_t holder);
bool KindThreeSlotRemove(uint32_t slot, uint32_t value);

}  // namespace tavo::online::foundation
