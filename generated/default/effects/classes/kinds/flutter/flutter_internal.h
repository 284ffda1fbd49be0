// The placement of one flutter quad, shared by the kind's set-up and its update's respawn.
#pragma once

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"

namespace tavo::effects::classes::flutter {

// The emitter as host floats: position and direction.
struct Emitter {
  float px, py, pz;
  float dx, dy, dz;
};

// Draws the quad's random values, places it in front of the emitter and builds its rest and
// current axes (the set-up's fixed height offset, or the respawn's random one). The flags word
// is left as it is.
void PlaceFlutterQuad(vdk::GuestPtr<FlutterQuad> quad, const Emitter& emitter,
                      bool random_height);

// The emitter as the fountain emitter globals hold it.
Emitter CurrentEmitter();

}  // namespace tavo::effects::classes::flutter
