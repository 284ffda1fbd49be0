// The sprite lines' own field of the effect instance: the key a spawn of the same kind refreshes
// the line by.
#pragma once

#include <vdk/guest/be.h>

#include "effects/classes/classes_records.h"

namespace tavo::effects::classes {

// An effect instance of kind 10 or 13, seen with its key.
struct SpriteLineInstance {
  vdk::Pad<0xC0> instance;  // the EffectInstance fields
  vdk::be_f32 key;          // +0xC0 the set-up's f1; lines match by its truncated value
  vdk::Pad<0x0C> rest;
};
VDK_RECORD_SIZE(SpriteLineInstance, sizeof(EffectInstance));
VDK_RECORD_OFFSET(SpriteLineInstance, key, 0xC0);

}  // namespace tavo::effects::classes
