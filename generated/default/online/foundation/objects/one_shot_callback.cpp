// The one-shot callback record and the state change that fires it.
#include "online/foundation/objects/one_shot_callback.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"

namespace tavo::online::foundation {

using vdk::guest::At;

// Keeps a four-word callback record that is armed by Init, disarmed by Reset or Fire, and fired
// from SetStateAndNotify when an owner's state word changes. The function word alone decides
// whether a record is armed; the tag and the keep-alive may be zero in an armed one. Clear drops
// nothing it finds, so it suits a record that holds no reference, while Reset gives the reference
// back.
void OneShotCallbackClear(uint32_t record) {
  vdk::guest::Enter<"OneShotCallbackClear">();
  OneShotCallback& callback = At<OneShotCallback>(record);
  callback.tag = 0;
  callback.keep_alive = 0;
  callback.function = 0;
  callback.user_data = 0;
}

void OneShotCallbackInit(uint32_t record, uint32_t keep_alive, uint32_t tag, uint32_t function,
                         uint32_t user_data) {
  vdk::guest::Enter<"OneShotCallbackInit">();
  // What AddRef returns is the address stored and later released. Earlier contents are overwritten
  // without a release, so the record must not hold a reference here.
  const uint32_t kept = keep_alive != 0 ? RefCountedAddRefCall(keep_alive) : 0;
  OneShotCallback& callback = At<OneShotCallback>(record);
  callback.keep_alive = kept;
  callback.tag = tag;
  callback.function = function;
  // The parameter is an address; the word found there is copied, so the caller's variable need not
  // outlive this call.
  callback.user_data = static_cast<uint32_t>(At<vdk::be_u32>(user_data));
}

namespace {

// Releases the kept object and clears the keep-alive, tag and function words (disarmed).
void Disarm(uint32_t record) {
  if (const uint32_t kept = At<OneShotCallback>(record).keep_alive; kept != 0) {
    RefCountedReleaseCall(kept);
  }
  OneShotCallback& callback = At<OneShotCallback>(record);
  callback.keep_alive = 0;
  callback.tag = 0;
  callback.function = 0;
}

}  // namespace

void OneShotCallbackReset(uint32_t record) {
  vdk::guest::Enter<"OneShotCallbackReset">();
  Disarm(record);
}

bool OneShotCallbackIsArmed(uint32_t record) {
  return At<OneShotCallback>(record).function != 0;
}

uint32_t OneShotCallbackGetTag(uint32_t record) {
  return At<OneShotCallback>(record).tag;
}

void OneShotCallbackSetTag(uint32_t record, uint32_t tag) {
  At<OneShotCallback>(record).tag = tag;
}

uint32_t OneShotCallbackGetKeepAlive(uint32_t record) {
  return At<OneShotCallback>(record).keep_alive;
}

void OneShotCallbackFire(uint32_t record, uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"OneShotCallbackFire">();
  const uint32_t function = At<OneShotCallback>(record).function;
  if (function == 0) return;  // a caller error on the console: nothing to call
  // The function word was saved above because disarming zeroes it. Disarming after the call
  // instead would wipe out whatever the function armed anew.
  Disarm(record);
  vdk::guest::StackLocal<FrameworkResult> copy;
  CopyResult(copy.address(), result);
  // The last argument points into the record itself, so a function that arms the record again must
  // read its user word first.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(
      function, owner, copy.address(), record + offsetof(OneShotCallback, user_data));
}

bool SetStateAndNotify(uint32_t owner, uint32_t state_word, uint32_t callback, uint32_t new_state) {
  vdk::guest::Enter<"SetStateAndNotify">();
  vdk::be_u32& state = At<vdk::be_u32>(state_word);
  const uint32_t old_state = state;
  // Stored before firing, so the function already sees the new state, also when the move counts as
  // failed.
  state = new_state;
  if (!OneShotCallbackIsArmed(callback)) return true;
  // Moving 6 to 4 reports success; 6 to 0 is stored just the same but reports
  // kResultTransitionFailed.
  const bool succeeded = (old_state == 1 && new_state == 2) || (old_state == 3 && new_state == 0) ||
                         (old_state == 6 && new_state == 4);
  vdk::guest::StackLocal<FrameworkResult> result;
  StoreResult(result.address(), succeeded ? kResultSuccess : kResultTransitionFailed);
  OneShotCallbackFire(callback, owner, result.address());
  return true;
}

}  // namespace tavo::online::foundation
