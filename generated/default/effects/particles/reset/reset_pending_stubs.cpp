// Stand-ins for other shares' functions the reset calls, until their owners' code is linked:
// each stops the program with its name.
#include <cstdio>
#include <cstdlib>

#include "effects/particles/reset/reset_pending.h"

namespace tavo::effects::particles {

namespace {
[[noreturn]] void Missing(const char* name) {
  std::fprintf(stderr, "effects/particles: %s is not linked yet\n", name);
  std::abort();
}
}  // namespace

void ClearDecals() { Missing("ClearDecals"); }
void ResetScreenGauges() { Missing("ResetScreenGauges"); }
void ReleaseScreenSurfaces() { Missing("ReleaseScreenSurfaces"); }
void DrawOverlaySlots(uint32_t, float) { Missing("DrawOverlaySlots"); }

}  // namespace tavo::effects::particles
