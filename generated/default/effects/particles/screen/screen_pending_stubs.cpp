// Stand-ins for the functions without an address that other subsystems own; each stops the
// program so that a call before the owner's code lands cannot pass unnoticed.
#include <cstdio>
#include <cstdlib>

#include "effects/particles/screen/screen_pending.h"

namespace tavo::effects::particles {
namespace {
[[noreturn]] void Missing(const char* name) {
  std::fprintf(stderr, "%s is not built yet\n", name);
  std::abort();
}
}  // namespace

void BeginSpriteInsert(uint32_t) { Missing("BeginSpriteInsert"); }
void EndSpriteInsert(uint32_t) { Missing("EndSpriteInsert"); }
void DrawOverlaySlots(uint32_t, float) { Missing("DrawOverlaySlots"); }
uint32_t IsOverlaySlotHidden(uint32_t) { Missing("IsOverlaySlotHidden"); }

}  // namespace tavo::effects::particles
