// The callback records of a voice's sound nodes.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::api {

// A pooled, counted record that calls a function with its user word when the last reference
// goes. A voice's records hang off the previous link of the record embedded in the voice (each
// older one off the previous link of the newer): user data = the sound node's play id, extra =
// the node's target object (its SoundId follows its method table pointer).
struct SoundCallbackRecord {
  vdk::be_u32 table;
  vdk::be_u32 previous;
  vdk::be_u32 next;
  vdk::be_s32 references;
  vdk::be_u32 user_data;
  vdk::be_u32 extra;
  vdk::be_u32 callback;
};
VDK_RECORD_SIZE(SoundCallbackRecord, 28);
VDK_RECORD_OFFSET(SoundCallbackRecord, previous, 4);
VDK_RECORD_OFFSET(SoundCallbackRecord, extra, 20);

}  // namespace tavo::sound::api
