// Holder attachments, registration replacement and the disposal of a call message.
#include "online/foundation/objects/holder_attachments.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Forwards a holder's attach, detach and registration changes to the object named in its second
// word, through numbered method slots. The A and B variants share one replacement routine and
// differ only in word offset and slot pair. A call message reaches its held object indirectly: its
// attachment word names an endpoint, and that endpoint's held word names the object called. The
// last two functions work on a bare slot word and touch no holder.
uint32_t HeldOf(uint32_t holder) {
  return At<vdk::be_u32>(holder + kHolderHeldOffset);
}

void ReplaceRegistration(uint32_t holder, uint32_t offset, uint32_t value, uint32_t remove_slot,
                         uint32_t add_slot) {
  vdk::be_u32& word = At<vdk::be_u32>(holder + offset);
  // Without a held object nobody is told and only the word changes.
  if (const uint32_t held = HeldOf(holder); held != 0) {
    // The old value goes first because a held object may have room for one registration. With
    // KindThreeSlotAdd and KindThreeSlotRemove, replacing 3 by 3 in the other order would have the
    // add refused on the occupied slot and the remove then empty it.
    if (const uint32_t old = word; old != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(remove_slot, held, old,
                                                                     holder);
    }
    if (value != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(add_slot, held, value, holder);
    }
  }
  At<vdk::be_u32>(holder + offset) = value;
}

}  // namespace

void AttachToHeld(uint32_t holder) {
  vdk::guest::Enter<"AttachToHeld">();
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kHeldAttachEndpointSlot, HeldOf(holder), holder);
}

void DetachFromHeld(uint32_t holder) {
  vdk::guest::Enter<"DetachFromHeld">();
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kHeldDetachEndpointSlot, HeldOf(holder), holder);
}

void ReplaceRegistrationA(uint32_t holder, uint32_t value) {
  vdk::guest::Enter<"ReplaceRegistrationA">();
  ReplaceRegistration(holder, kHolderRegistrationAOffset, value, kHeldRemoveRegistrationASlot,
                      kHeldAddRegistrationASlot);
}

void ReplaceRegistrationB(uint32_t holder, uint32_t value) {
  vdk::guest::Enter<"ReplaceRegistrationB">();
  ReplaceRegistration(holder, kHolderRegistrationBOffset, value, kHeldRemoveRegistrationBSlot,
                      kHeldAddRegistrationBSlot);
}

void AttachCallEndpoint(uint32_t message, uint32_t endpoint) {
  vdk::guest::Enter<"AttachCallEndpoint">();
  // A zero endpoint leaves an earlier attachment word as it was.
  if (endpoint == 0) return;
  At<CallMessageView>(message).words[kCallMessageAttachmentWord] = endpoint;
  AttachToHeld(endpoint);
}

void DetachAndReleaseHeld(uint32_t message) {
  vdk::guest::Enter<"DetachAndReleaseHeld">();
  if (const uint32_t endpoint = At<CallMessageView>(message).words[kCallMessageAttachmentWord];
      endpoint != 0) {
    DetachFromHeld(endpoint);
  }
  // A message whose buffer was never made (its pools gave none) holds nothing to release.
  if (const uint32_t buffer = At<CallMessageView>(message).buffer; buffer != 0) {
    RefCountedReleaseCall(buffer);
  }
  // The zero keeps a second call from releasing the same reference again.
  At<CallMessageView>(message).buffer = 0;
}

bool KindThreeSlotAdd(uint32_t slot, uint32_t value, uint32_t holder) {
  vdk::guest::Enter<"KindThreeSlotAdd">();
  vdk::be_u32& word = At<vdk::be_u32>(slot);
  // On a free slot, value 3 stores the holder; a second add then returns false and the first
  // holder stays.
  if (value != 3 || word != 0) return false;
  word = holder;
  return true;
}

bool KindThreeSlotRemove(uint32_t slot, uint32_t value) {
  vdk::guest::Enter<"KindThreeSlotRemove">();
  vdk::be_u32& word = At<vdk::be_u32>(slot);
  // The stored holder is not compared: value 3 empties the slot whoever occupies it.
  if (value != 3 || word == 0) return false;
  word = 0;
  return true;
}

}  // namespace tavo::online::foundation
