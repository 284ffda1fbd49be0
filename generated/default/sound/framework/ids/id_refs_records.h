// SoundIdRef: the one-word references objects keep to the id registry's records. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "sound/framework/ids/id_registry_records.h"

namespace tavo::sound::framework {

// A counted reference: the address of the id registry's record for the referenced id
// (kSoundNullIdRecord when empty).
struct SoundIdRef {
  vdk::be_ptr<SoundRef> record;
};
VDK_RECORD_SIZE(SoundIdRef, 4);

}  // namespace tavo::sound::framework
